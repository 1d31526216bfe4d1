#pragma once

#include "addressbook/user.h"

#include <QDialog>
#include <vector>

class CImportPreviewModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

// "Import Address Book": the file's rows in a preview whose top row maps each column to a
// contact field or "Contact Group"; "Import" turns every data row into a contact record. The
// file is read when the dialog opens (LoadFile), without changing it; no group is created here.
// A CSV file is read at commas or semicolons as it shows; "Separator: " shows which and reads the
// file again at the other when the user chooses it.
class CImportAddrBookDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CImportAddrBookDlg(QWidget *parent = nullptr);
    ~CImportAddrBookDlg() override;

    void SetFileName(const QString &path) { m_strFileName = path; }
    // Reads the file by the address book's import type and sheet name, with progress. False when
    // it cannot be read or the user cancelled; the reason was shown.
    bool LoadFile();
    int exec() override; // loads the file first; Rejected when it cannot be read

    // The records "Import" made, in row order.
    void GetImportedContacts(std::vector<CUser> &contacts) const { contacts = m_contacts; }
    // The groups the records name that the address book lacks; records refer to the k-th by the
    // placeholder CImportConverter::Placeholder(k).
    const QStringList &NewGroups() const { return m_newGroups; }

    CImportPreviewModel *Preview() const { return m_preview; }
    void accept() override; // "Import"

    bool m_bAutoFirstName = false;
    std::vector<CUser> m_contacts;

private:
    QStringList MappingChoices() const;
    // Reads the file at the separator (empty: as the file shows) into the preview.
    bool Read(const QString &separator, QWidget *progressParent);
    void OnSeparatorChosen();

    QString m_strFileName;
    int m_fileType = 0;
    QString m_readSeparator; // what the preview's rows were cut at
    bool m_loaded = false;
    QStringList m_newGroups;
    CImportPreviewModel *m_preview;
    QTableView *m_view;
    QLabel *m_status;
    QLabel *m_separatorLabel;
    QComboBox *m_separator;
    QCheckBox *m_autoFirstName;
};
