#pragma once

#include <QDateTime>
#include <QString>
#include <array>

// One call-centre survey definition: which calls of the exchange's call log earn a survey SMS,
// how many per window, the text and when it goes out. One [CCSurvey] row.
struct CCCSurveyInfo
{
    static constexpr int Windows = 7;

    // Status
    enum : quint8
    {
        Active = 0,
        Suspend = 1
    };
    // SentOutMode
    enum : quint8
    {
        Immediately = 0,
        AfterSelectedTiming = 1
    };

    // The smallest date-time of the original date type; every date-time of a new record holds it.
    static QDateTime SmallestDate() { return QDateTime(QDate(100, 1, 1), QTime(0, 0)); }

    qint32 CCSurveyID = 0;
    QString CCSurveyName;
    QString CCSurveyMsg;
    qint32 CallDuration = 0; // seconds, the least a call must last
    quint8 Status = Active;
    QString AgentID; // agent IDs separated by commas; empty: every agent
    QString SplitID; // split IDs separated by commas; empty: every split
    qint32 SampleSize = 0;
    quint8 SentOutMode = Immediately;
    QDateTime SendOutTime = SmallestDate(); // hour and minute used
    bool SetStartEndDate = false;
    QDateTime StartDate = SmallestDate();
    QDateTime EndDate = SmallestDate();
    // Window n is index n - 1. TimeMode: 0 none, 1 Sunday ... 7 Saturday; -1 in a new record.
    std::array<qint32, Windows> TimeMode{-1, -1, -1, -1, -1, -1, -1};
    std::array<QDateTime, Windows> TimeFrom{SmallestDate(), SmallestDate(), SmallestDate(),
                                            SmallestDate(), SmallestDate(), SmallestDate(),
                                            SmallestDate()};
    std::array<QDateTime, Windows> TimeTo = TimeFrom;
    QDateTime LastRetrieveDate = SmallestDate(); // mode 1: the day whose window has been read
};
