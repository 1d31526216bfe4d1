#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// The survey engine's settings: the default sample size, the duplicate check and its day limit.
// Save stores all three (each written to CCSurvey.ini at once) and closes; Cancel stores nothing.
class CSurveyConfigDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSurveyConfigDlg(QWidget *parent = nullptr);

    void OnSave();

private:
    QLineEdit *m_sampleSize;
    QCheckBox *m_checkDup;
    QLineEdit *m_dupLimit;
};
