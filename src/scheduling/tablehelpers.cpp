#include "tablehelpers.h"

#include "core/resourcehandler.h"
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
    if (error)
        *error = result.error;
    return result.ok;
}

int ReportedWrite(const QString &caption, const QString &text, const std::function<int()> &change)
{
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

int SubmitAndRecord(const QString &lockName, const std::function<int()> &submit,
                    const std::function<vexa::platform::SqlResult()> &take, int failedCode,
                    QString *error)
{
    int code = 0;
    const vexa::platform::SqlResult done
        = vexa::platform::SerialisedWrite::Run(SchedulingSource(), lockName, [&] {
              const vexa::platform::SqlResult taken = take();
              if (!taken || taken.rowsAffected == 0)
                  return taken; // taken before: nothing is sent
              code = submit();
              if (code != 0)
                  return vexa::platform::SqlResult{false, QStringLiteral("The job was refused")};
              return taken;
          });
    if (done)
        return 0;
    if (error)
        *error = done.error;
    return code != 0 ? code : failedCode;
}
