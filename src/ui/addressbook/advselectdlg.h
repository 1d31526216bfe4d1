#pragma once

#include "addressbook/contactfield.h"
#include "addressbook/recipient.h"
#include "addressbook/user.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <vector>

class CBaseAddrBkManager;
class CContactInfo;
class QComboBox;

namespace Ui {
class CAdvSelectDlg;
}
namespace vexa::ui {
class ContactTableModel;
}

// "Advanced Recipient Selection": finds contacts by up to 15 criteria on their fields and hands
// them back as contact recipients. In selection mode (2, the default) "Select All" returns every
// found contact and "Selected Contacts" the selected ones; in search mode (any other, set with
// SetMode) only a double click ends it, giving m_selectedUserID. Both modes take a double click.
class CAdvSelectDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int CriteriaRows = 16; // the header row and 15 criteria
    static constexpr int CriteriaCols = 3;
    enum CriteriaColumn
    {
        FieldNameCol = 0,
        SearchTypeCol = 1,
        ParameterCol = 2
    };

    explicit CAdvSelectDlg(QWidget *parent = nullptr);
    ~CAdvSelectDlg() override;

    void SetMode(quint8 mode) { m_mode = mode; }

    // The found contacts, then what the ending button returned.
    std::vector<CRecipient> m_results;
    // The contact a double click chose; 0 otherwise.
    long m_selectedUserID = 0;
    quint8 m_mode = 2;
    QStringList m_fieldNames;           // the fields offered as criteria
    std::vector<unsigned> m_fieldTypes; // their kinds, in parallel
    int m_nFieldCount = 0;

    // "Search": the criteria's contacts into the result list, then "Search Completed!".
    void RunAdvancedSearch();
    // The search without the closing message.
    void FindContacts();
    void OnClearCriteria();
    void OnClearEntries();
    void OnSelectAll();
    void OnSelectedContacts();
    void OnResultDblClk(const QModelIndex &index);
    // "Export": the found contacts to a workbook the user names.
    void ExportFoundContacts();
    // Writes the contacts to the workbook at path off the UI thread; false with the writer's
    // error when it could not be written (or the user cancelled).
    bool ExportTo(const QString &path, QString &error);

    // A criteria row's texts.
    QString CriterionText(int row, int column) const;
    QComboBox *CriterionCombo(int row, int column) const;

    // The workbook's header row: every field's name, then "Contact Group".
    static QStringList ExportHeaders(const QList<CContactField> &fields);
    // One contact's workbook row: texts as stored, a choice's text, a date as "%d %B %Y", then
    // the names of its groups, each followed by ";".
    static QStringList ExportRow(const QList<CContactField> &fields, const CUser &contact,
                                 const QHash<long, QString> &groupNames);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OnInitDialog();
    void LoadSearchFields();
    void InitCriteriaGrid();
    void InitResultList();
    void OnFieldChosen(int row);
    void SetParameterKind(int row, bool choice, const QStringList &choices);
    CBaseAddrBkManager &AddrBk() const;
    const CContactInfo *Layout() const;

    std::unique_ptr<Ui::CAdvSelectDlg> m_ui;
    std::unique_ptr<vexa::ui::ContactTableModel> m_resultModel;
    bool m_initialised = false;
};
