#pragma once

#include <QComboBox>

// A drop-down list whose items carry check boxes: a click on an item in the open list ticks or
// unticks it and leaves the list open; the closed box shows the ticked items' texts.
class CCheckComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CCheckComboBox(QWidget *parent = nullptr);

    // Appends an unticked item; returns its index.
    int AddString(const QString &text, const QVariant &data = {});
    void SetCheck(int index, bool checked);
    bool GetCheck(int index) const;
    void CheckAll(bool checked);
    QList<int> CheckedIndexes() const;
    // Ticks exactly the given items.
    void SetCheckedIndexes(const QList<int> &indexes);
    // The ticked items' texts in list order, joined by ", "; what the closed box shows.
    QString CheckedText() const;

Q_SIGNALS:
    void CheckChanged(int index, bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Toggle(int index);
};
