#pragma once

#include "tools/medicationentity.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CAddMedDlg;
}
class CMedicationManager;

// Adds or modifies one medication or X-ray record: patient, doctor, type, date and time, and up
// to fourteen items in a grid; prints the labels of the record on screen. Save keeps the dialog
// open; after the first Save of a new record the dialog holds that record, so a further Save
// changes it rather than adding another.
class CAddMedDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ItemRows = 14;
    enum Column
    {
        NameColumn,
        QuantityColumn,
        DosageColumn,
        FreqColumn,
        TimingColumn,
        ExpiryColumn,
        ColumnCount
    };

    explicit CAddMedDlg(QWidget *parent = nullptr);
    ~CAddMedDlg() override;

    // Modify mode with a copy of the record; called before the dialog opens.
    void SetRecord(const CMedicationEntity &record);
    bool IsModify() const { return m_modify; }
    qint32 RecordID() const { return m_record.MedicationRecordID; }
    // Whether a Save stored anything.
    bool SavedAny() const { return m_savedAny; }
    // The record as the form stands, as Save and Print Labels take it.
    CMedicationEntity FormRecord() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    CMedicationManager &Engine() const;
    void InitDialog();
    void BuildGrid();
    void FillNameOptions();
    void FillGrid();
    void OnPatientChanged();
    void OnSave();
    void OnPrintLabels();

    std::unique_ptr<Ui::CAddMedDlg> m_ui;
    bool m_initialised = false;
    bool m_modify = false;
    bool m_savedAny = false;
    CMedicationEntity m_record;
    std::vector<CMedDescEntity> m_names;
};
