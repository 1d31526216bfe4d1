#pragma once

#include "checklistmodel.h"

#include <QListView>

// A sorted check list of contacts (or groups) over a model, for lists as long as the address
// book: the contact list of the contact page, the member list of the group page and the
// picker's contact list. With extended selection, ticking a selected line gives every selected
// line the same tick, as the framework's check list box does.
class CContactCheckList : public QListView
{
    Q_OBJECT
public:
    explicit CContactCheckList(QWidget *parent = nullptr);

    vexa::ui::CheckListModel &Model() { return m_model; }
    const vexa::ui::CheckListModel &Model() const { return m_model; }

    void Fill(std::vector<vexa::ui::CheckListEntry> entries) { m_model.Fill(std::move(entries)); }
    int GetCount() const { return m_model.Count(); }
    long GetItemData(int row) const { return m_model.ItemData(row); }
    QString GetText(int row) const { return m_model.Text(row); }
    int GetCheck(int row) const { return m_model.Checked(row) ? 1 : 0; }
    void SetCheck(int row, int check) { m_model.SetChecked(row, check != 0); }
    // The line with the caret (the selected line of a single-selection list), -1 when none.
    int GetCurSel() const;
    // Selects the one line (-1: none) without telling the selection-change listeners.
    void SetCurSel(int row);

Q_SIGNALS:
    // The user moved the selection to another line.
    void SelectionChanged();

private:
    void OnCheckToggled(int row, bool checked);

    vexa::ui::CheckListModel m_model;
    bool m_spreading = false;
};
