/*
 * Helpers shared by the scheduling engines: the name of the data source, table creation, reporting
 * failed writes to the log and the user, numbering new rows, and the take-then-submit transaction.
 * SubmitAndRecord runs the caller's take() and submit() inside SerialisedWrite::Run, so marking a
 * time and submitting its job commit or fail together.
 */
#include "tablehelpers.h"

#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "platform/schema.h"
#include "platform/serialisedwrite.h"

using vexa::platform::Database;

QString SchedulingSource()
{
    return QString::fromLatin1(Database::MainSource);
}

bool EnsureTableSchema(const QString &dataSource, const QStringList &statements, QString *error)
{
    const auto result = Database::EnsureSchema(dataSource, statements);
    // The error text is written whenever error is given, so on success it is overwritten with the
    // result's text.
    if (error)
        *error = result.error;
    return result.ok;
}

int ReportedWrite(const QString &caption, const QString &text, const std::function<int()> &change)
{
    // The change runs to completion first, so any lock it holds in its own scope is released
    // before the log line and the notice.
    const int result = change();
    if (result != 0) {
        CResourceHandler::GetInstance()->Log(CDebugTool::Critical,
                                             QStringLiteral("%1: %2").arg(caption, text));
        vexa::platform::Notifier::Post(text, caption, vexa::platform::NoticeKind::Error);
    }
    return result;
}

bool NextTableID(const QString &table, const QString &column, int atLeast, int &next)
{
    qint64 value = 0;
    // On failure next keeps its old value; the 64-bit ID is cut to int.
    if (!vexa::platform::SerialisedWrite::NextId(SchedulingSource(), table, column, value, atLeast))
        return false;
    next = int(value);
    return true;
}

QString InsertionOrderClause()
{
    return QStringLiteral(" ORDER BY ")
           + vexa::platform::Schema::InsertionOrder(SchedulingSource());
}

bool RefusedForGood(int code)
{
    return code == CEIManager::InterfaceNotFound;
}

int SubmitAndRecord(const QString &lockName, const std::function<int()> &submit,
                    const std::function<vexa::platform::SqlResult()> &take, int failedCode,
                    QString *error, RefusalForGood forGood)
{
    // True only for RefusalForGood::Done with a code that RefusedForGood accepts; every other
    // refusal undoes the mark.
    const auto kept
        = [forGood](int code) { return forGood == RefusalForGood::Done && RefusedForGood(code); };
    int code = 0;
    const vexa::platform::SqlResult done
        = vexa::platform::SerialisedWrite::Run(SchedulingSource(), lockName, [&] {
              // Reset at the start of the body so code never carries a value from before the take.
              code = 0;
              const vexa::platform::SqlResult taken = take();
              if (!taken || taken.rowsAffected == 0)
                  return taken; // taken before: nothing is sent
              // The job is submitted only after this write changed the row, which keeps a time
              // from being sent twice.
              code = submit();
              if (code != 0 && !kept(code))
                  return vexa::platform::SqlResult{false, QStringLiteral("The job was refused")};
              return taken;
          });
    // A kept refusal also ends here, so with Done a job refused for good returns the manager's
    // code although its mark is committed.
    if (done)
        return code;
    if (error)
        *error = done.error;
    // A refusal kept with its mark failed only in the write: the time is not done.
    return code != 0 && !kept(code) ? code : failedCode;
}

void TellRefusedForGood(const QString &caption, const std::vector<RefusedJob> &refused)
{
    // Each job gets its own log line and its own notice.
    for (const RefusedJob &job : refused) {
        const QString text = QStringLiteral("%1 was not sent: no interface \"%2\" is running. Its "
                                            "recipients are recorded as failed in the "
                                            "transaction log.")
                                 .arg(job.what, job.interfaceName);
        CResourceHandler::GetInstance()->Log(CDebugTool::Attention,
                                             QStringLiteral("%1: %2").arg(caption, text));
        vexa::platform::Notifier::Post(text, caption, vexa::platform::NoticeKind::Warning);
    }
}
