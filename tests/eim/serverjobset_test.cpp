// [ServerJob] and [ServerReport] hold the SMS routed to agents and the send results for agents
// that are away, on whichever database the server uses: a row that cannot be told from its twin
// (two equal texts from one sender in one second) would be deleted with it, a lost key would
// leave a delivered SMS to be delivered again, and a read that goes on from the last row it saw
// must find every row written since.
#include "eim/serverjobset.h"
#include "eim/serverreportset.h"
#include "platform/database.h"
#include "platform/schema.h"
#include "support/backend.h"

#include <gtest/gtest.h>

using vexa::platform::Database;

namespace {

using ServerJobSetTest = vexa::test::BackendTest;
VEXA_INSTANTIATE_ON_BACKENDS(ServerJobSetTest);

INCOMING_SMS Routed(qint32 agentID, const QString &text)
{
    INCOMING_SMS sms;
    sms.AgentID = agentID;
    sms.RcvTime = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15));
    sms.ExpiredTime = sms.RcvTime.addDays(1);
    sms.Message = text;
    sms.Sender = QStringLiteral("+6591234567");
    return sms;
}

QStringList Rows(const CServerJobSet &table)
{
    std::vector<INCOMING_SMS> rows;
    EXPECT_TRUE(table.ReadAll(rows));
    QStringList out;
    for (const INCOMING_SMS &sms : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(sms.AgentID)
                   .arg(sms.Message, sms.Sender, sms.RcvTime.toString(Qt::ISODate),
                        sms.ExpiredTime.toString(Qt::ISODate));
    return out;
}

} // namespace

TEST_P(ServerJobSetTest, EachRowHasItsOwnNumberAndLeavesAlone)
{
    const CServerJobSet table(QString::fromLatin1(Database::MainSource));
    QString error;
    ASSERT_TRUE(table.EnsureTable(error)) << error.toStdString();
    ASSERT_TRUE(table.EnsureTable(error)) << "made once, found after";

    INCOMING_SMS first = Routed(3, "Desk1 hello");
    INCOMING_SMS twin = first;
    INCOMING_SMS other = Routed(4, QString(300, QChar(0x263A))); // longer than a text column
    for (INCOMING_SMS *sms : {&first, &twin, &other})
        ASSERT_TRUE(table.Insert(*sms));
    EXPECT_GT(first.ServerJobID, 0);
    EXPECT_GT(twin.ServerJobID, first.ServerJobID);
    EXPECT_GT(other.ServerJobID, twin.ServerJobID);

    const QString day = QStringLiteral("2026-12-12T09:30:15|2026-12-13T09:30:15");
    EXPECT_EQ(Rows(table),
              (QStringList{"3|Desk1 hello|+6591234567|" + day, "3|Desk1 hello|+6591234567|" + day,
                           "4|" + other.Message + "|+6591234567|" + day}));
    ASSERT_TRUE(table.Delete(first.ServerJobID));
    std::vector<INCOMING_SMS> left;
    ASSERT_TRUE(table.ReadAll(left));
    ASSERT_EQ(left.size(), 2u) << "its twin stays";
    EXPECT_EQ(left[0].ServerJobID, twin.ServerJobID);
    EXPECT_EQ(left[1].ServerJobID, other.ServerJobID);
}

TEST_P(ServerJobSetTest, ReportsAreReadOnFromTheLastRowSeenAndLeaveAlone)
{
    const CServerReportSet table(QString::fromLatin1(Database::MainSource));
    QString error;
    ASSERT_TRUE(table.EnsureTable(error)) << error.toStdString();
    HELD_SEND_REPORT sent{3, QStringLiteral("Desk112345670001"), true,
                          QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15)),
                          QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15))};
    HELD_SEND_REPORT failed = sent;
    failed.Success = false;
    failed.Unconfirmed = true;
    ASSERT_TRUE(table.Insert(sent));
    std::vector<HELD_SEND_REPORT> seen;
    ASSERT_TRUE(table.ReadAll(seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].Unconfirmed);
    ASSERT_TRUE(table.Insert(failed));
    EXPECT_GT(failed.ServerReportID, sent.ServerReportID);

    std::vector<HELD_SEND_REPORT> since;
    ASSERT_TRUE(table.ReadAll(since, seen.back().ServerReportID));
    ASSERT_EQ(since.size(), 1u) << "only the row written after";
    EXPECT_EQ(since[0].ServerReportID, failed.ServerReportID);
    EXPECT_EQ(since[0].AgentID, 3);
    EXPECT_EQ(since[0].MsgID, "Desk112345670001");
    EXPECT_FALSE(since[0].Success);
    EXPECT_TRUE(since[0].Unconfirmed);
    EXPECT_EQ(since[0].ReportTime, sent.ReportTime);
    EXPECT_EQ(since[0].ExpiredTime, sent.ExpiredTime);

    ASSERT_TRUE(table.Delete(sent.ServerReportID));
    std::vector<HELD_SEND_REPORT> left;
    ASSERT_TRUE(table.ReadAll(left));
    ASSERT_EQ(left.size(), 1u) << "its twin stays";
    EXPECT_TRUE(left[0].Success == false && left[0].ServerReportID == failed.ServerReportID);
}

// A database of an earlier version holds [ServerReport] without the column "Unconfirmed", and a
// modem settling its queue at start may hold a result before the server side adds it: the row is
// written without it, and the server side's start adds the column, keeping the rows.
TEST_P(ServerJobSetTest, AnEarlierVersionsReportTableTakesRowsAndGainsTheNewColumn)
{
    using vexa::platform::ColumnKind;
    const QString main = QString::fromLatin1(Database::MainSource);
    const vexa::platform::TableSpec earlier{
        QStringLiteral("ServerReport"),
        {{QStringLiteral("ServerReportID"), ColumnKind::AutoKey},
         {QStringLiteral("AgentID"), ColumnKind::Integer},
         {QStringLiteral("MsgID"), ColumnKind::Text, 255},
         {QStringLiteral("Success"), ColumnKind::SmallInteger},
         {QStringLiteral("ReportTime"), ColumnKind::DateTime},
         {QStringLiteral("ExpiredTime"), ColumnKind::DateTime}},
        {}};
    ASSERT_TRUE(Database::Exec(main, vexa::platform::Schema::CreateTable(main, earlier)));
    const CServerReportSet table(main);
    HELD_SEND_REPORT report;
    report.AgentID = 3;
    report.MsgID = QStringLiteral("Desk112345670001");
    report.ReportTime = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15));
    report.ExpiredTime = report.ReportTime.addDays(1);
    report.Unconfirmed = true;
    ASSERT_TRUE(table.Insert(report));

    QString error;
    ASSERT_TRUE(table.EnsureTable(error)) << error.toStdString();
    HELD_SEND_REPORT later = report;
    ASSERT_TRUE(table.Insert(later));
    std::vector<HELD_SEND_REPORT> rows;
    ASSERT_TRUE(table.ReadAll(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].Unconfirmed) << "written before the column was there";
    EXPECT_TRUE(rows[1].Unconfirmed);
}
