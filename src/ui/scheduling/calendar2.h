#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <vector>

// A small painted day view: one day's hours down the side, each entry a box over its time with
// its title and description. GoToDate shows the day of the date and scrolls its time into view.
class CCalendar2 : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        QDateTime start;
        QDateTime end;
        QString title;
        QString description;
    };

    explicit CCalendar2(QWidget *parent = nullptr);

    void AddEntry(const QDateTime &start, const QDateTime &end, const QString &title,
                  const QString &description);
    void GoToDate(const QDateTime &dateTime);

    const std::vector<Entry> &Entries() const { return m_entries; }
    QDateTime ShownDate() const { return m_shown; }
    int FirstHour() const { return m_firstHour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Entry> m_entries;
    QDateTime m_shown;
    int m_firstHour = 8;
};
