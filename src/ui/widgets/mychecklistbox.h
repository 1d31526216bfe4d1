#pragma once

#include <QListWidget>

// A framed list with a check box before each line and a vertical scroll bar when the lines do
// not fit; the contact and group pages list groups in it.
class CMyCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit CMyCheckListBox(QWidget *parent = nullptr);

    // Appends an unticked line; returns its index.
    int AddString(const QString &text, qint64 itemData = 0);
    void SetCheck(int index, int check);
    int GetCheck(int index) const; // 1 ticked, 0 not (or no such line)
    int GetCount() const { return count(); }
    qint64 GetItemData(int index) const;
};
