#pragma once

#include "tools/mcitem.h"

#include <QDateTime>
#include <QDialog>
#include <memory>

namespace Ui {
class CMCDlg;
}

// Fills in one medical certificate or time chit, saves it under the next reference number and
// prints it ("Save and Print"). The doctor is an appointment book, the patient a contact or a
// typed name.
class CMCDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMCDlg(QWidget *parent = nullptr);
    ~CMCDlg() override;

    // The document as the form stands; Type 255 when no type is chosen.
    CMCItem FormItem() const;

private:
    void OnTypeChanged();
    void RefreshReference();
    void OnPatientChanged();
    void OnSaveAndPrint();

    std::unique_ptr<Ui::CMCDlg> m_ui;
    // The pickers show dates; the time of day stays the moment the dialog was made.
    QDateTime m_date;
    QDateTime m_from;
    QDateTime m_to;
};
