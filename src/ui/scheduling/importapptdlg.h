#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <vector>

class CColorPickerCB;
class CExtEdit;
class CShadeButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QTableView;
class QTimeEdit;

namespace vexa::ui {

// The import grid: row 0 holds the column meanings the user picks (one of the seven names, or
// empty), the rows below the file's fields, line by line.
class ImportGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetLines(const QStringList &lines);
    const std::vector<QStringList> &Rows() const { return m_rows; }
    void SetHeader(int column, const QString &name);
    QString Header(int column) const;
    // Each column's meaning as a column number of the seven (-1 none); names compare ignoring
    // case, and of two columns with one name the later wins.
    std::vector<int> Mapping() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<QStringList> m_rows;
    QStringList m_header;
    int m_columns = 0;
};

} // namespace vexa::ui

// "Import Appointment": the appointments of one day from a comma-separated file. The user says
// what each column holds in the grid's first row; the settings on the left apply to every
// appointment. Import creates the books and contacts the rows name, stores every appointment in
// one call off the window's thread (with progress and Cancel) and writes a report when asked.
class CImportApptDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxMessageChars = 255;

    explicit CImportApptDlg(QWidget *parent = nullptr);
    ~CImportApptDlg() override;

    void SetFilePath(const QString &path) { m_filePath = path; }
    void LoadDefaults();
    bool ReadFile();
    void OnImport();
    void OnBrowseLogPath();
    void OnSaveDefaultPath();

    // After the dialog was accepted: the appointments stored and the rows with text skipped.
    int ImportedCount() const { return m_importedCount; }
    int SkippedCount() const { return m_skippedCount; }

    vexa::ui::ImportGridModel &Grid() { return m_grid; }
    QTableView *GridView() const { return m_gridView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_filePath;
    bool m_initialised = false;
    int m_importedCount = 0;
    int m_skippedCount = 0;
    vexa::ui::ImportGridModel m_grid;
    QDateEdit *m_date;
    CColorPickerCB *m_priority;
    QLineEdit *m_duration;
    QTimeEdit *m_prefer;
    QSpinBox *m_reminderNum;
    QComboBox *m_unit;
    QComboBox *m_messageType;
    CExtEdit *m_message;
    QLineEdit *m_logPath;
    QCheckBox *m_saveReport;
    QTableView *m_gridView;
    CShadeButton *m_import;
    CShadeButton *m_cancel;
};
