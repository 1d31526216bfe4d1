#pragma once

#include "platform/database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The data source every scheduling table lives in.
QString SchedulingSource();

// Runs one CREATE TABLE IF NOT EXISTS (and any fixed rows) on the data source; the driver's text
// goes to *error when it fails.
bool EnsureTableSchema(const QString &dataSource, const QStringList &statements, QString *error);

// Runs a change of an engine's rows and, when it fails, logs it and tells the user (caption,
// text) once the change has released every lock it took: the caller's window shows no success
// and keeps the user's work. The change's result is returned either way.
int ReportedWrite(const QString &caption, const QString &text, const std::function<int()> &change);

// A step that did all it had to.
inline vexa::platform::SqlResult Succeeded()
{
    vexa::platform::SqlResult result;
    result.ok = true;
    return result;
}

// Runs the steps in order until one fails: the result of the failing step, or success.
template <class... Steps> vexa::platform::SqlResult InOrder(Steps &&...steps)
{
    vexa::platform::SqlResult result = Succeeded();
    ((result = steps(), result.ok) && ...);
    return result;
}

// Runs the step for each item in order until one fails: the result of the failing step, or success.
template <class Range, class Step>
vexa::platform::SqlResult ForEach(const Range &items, Step &&step)
{
    for (const auto &item : items)
        if (vexa::platform::SqlResult result = step(item); !result)
            return result;
    return Succeeded();
}

// Inside a write transaction that holds the table's lock: the column's highest value in the
// table plus one, and above atLeast (the highest this program handed out).
bool NextTableID(const QString &table, const QString &column, int atLeast, int &next);

// Whether a retry cannot change the external interface manager's refusal of a scheduling
// engine's job: no interface of the job's name runs in this program. Its other codes pass: the
// manager not started yet, a send queue that could not be written (a busy database), and 223,
// which these engines' jobs get only from an agent whose send queue is full for now (their job
// kinds are ones every sending interface takes).
bool RefusedForGood(int code);

// What SubmitAndRecord does with a job refused for good.
enum class RefusalForGood
{
    Retried, // as every refusal: the mark is undone, and the job's writes with it
    Done     // the mark is kept, in the write that keeps the manager's failed rows of the job
};

// Takes a send time and hands its job to the external interface manager in one write
// transaction on the scheduling data source, under the lock: take() marks the time taken with a
// conditional update (only while it is not taken yet), submit() gives the manager's code. The job
// is submitted only when this write took the time, and a refused job undoes the mark; so a send
// time is taken once whatever runs, and it is done if and only if its job is. With
// RefusalForGood::Done a job refused for good is the exception: its time is done all the same,
// committed together with the transaction log's failed rows of the job, so it is not tried again.
// 0 when the time is taken: by this write, with its job, or before it (nothing sent then); the
// manager's code when it refused the job; otherwise failedCode, with the driver's text in *error.
int SubmitAndRecord(const QString &lockName, const std::function<int()> &submit,
                    const std::function<vexa::platform::SqlResult()> &record, int failedCode,
                    QString *error = nullptr, RefusalForGood forGood = RefusalForGood::Retried);

// A job a pass took as done though no interface took it, to be told once the pass holds no lock.
struct RefusedJob
{
    QString what;          // what was not sent: `Event "Summer sale"`
    QString interfaceName; // the interface the job was routed to
};

// Tells the shop of each job: an ATTENTION line and a notice under the caption, which say what
// was not sent, the interface the program lacks and that the recipients' failed rows are in the
// transaction log (the debug log is off as shipped). Call it holding no lock.
void TellRefusedForGood(const QString &caption, const std::vector<RefusedJob> &refused);

// The ORDER BY clause that reads a scheduling table in the order its rows were written.
QString InsertionOrderClause();
