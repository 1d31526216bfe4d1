#pragma once

#include "addressbookui.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class CBaseAddrBkManager;
class CContactCheckList;
class QComboBox;
class QListWidget;

namespace Ui {
class CUserGrpPage;
}

// The "Contact Group" tab of the address book: the groups, the chosen group's name, description
// and member count, and a check list of contacts in which the members are ticked.
class CUserGrpPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DescriptionLimit = 200;

    explicit CUserGrpPage(QWidget *parent = nullptr);
    ~CUserGrpPage() override;

    void FillGroupList();
    // Lists the contacts by the "Show member list" choice, the chosen group's members ticked.
    void FillMemberList();
    void OnClearEntries();
    void OnSelchangeGroupList();
    void OnAddGroup();
    void OnUpdateGroup();
    void OnDeleteGroup();
    void OnSearchContact();
    // Every activation starts a new group.
    Q_INVOKABLE void OnSetActive();
    // The server address book's periodic refresh; skipped while the form has unsaved changes.
    void OnTimer();

    // False with the message for an empty name.
    static bool ValidateGroup(const QString &name, QString &errorText);

    QListWidget *m_groupList;
    CContactCheckList *m_memberList;
    QComboBox *m_showCombo;
    long m_nMemberCount = 0;
    QTimer m_refreshTimer;

    bool HasUnsavedChanges() const { return m_bModified; }

private:
    enum class ButtonState
    {
        NewGroup,
        GroupShown
    };
    vexa::ui::EditButtons EditButtons() const;
    void SetButtonState(ButtonState state);
    long SelectedGrpID() const;
    // The name and description for Add or Update; false (message shown) when refused.
    bool ReadGroup(const QString &errorCaption, QString &name, QString &description);
    CBaseAddrBkManager &AddrBk() const;

    std::unique_ptr<Ui::CUserGrpPage> m_ui;
    bool m_bModified = false;
};
