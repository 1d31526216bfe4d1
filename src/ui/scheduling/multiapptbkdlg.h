#pragma once

#include <QDialog>

class CShadeButton;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// "Multiple Appointment Book Configuration": the list of appointment books, and a form that
// adds, renames or re-describes and deletes one. "Default" (book 0) cannot be deleted.
class CMultiApptBkDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxTextChars = 255;

    explicit CMultiApptBkDlg(QWidget *parent = nullptr);

    void FillBookList();
    void OnSelectBook();
    void OnClearEntries();
    void OnAddBook();
    void OnUpdateBook();
    void OnDeleteBook();

private:
    int SelectedBookID() const; // -1 when none is selected
    bool ReadForm(QString &name, QString &description) const;
    void SetEditing(bool editing);

    QListWidget *m_list;
    QLineEdit *m_name;
    QPlainTextEdit *m_description;
    CShadeButton *m_add;
    CShadeButton *m_delete;
    CShadeButton *m_update;
    CShadeButton *m_clear;
};
