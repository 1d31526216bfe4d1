/*
 * Holds the templates and message tags in memory for an editor window and keeps the Template table
 * in step with them. Init loads both lists and the highest template ID; each change then writes
 * its row first, under the database lock, and touches the list only after the write succeeded. A
 * single cursor index serves browsing (GetCurTemplateID, MoveNextTemplate), and GetTemplate,
 * UpdateTemplate and DeleteTemplate move it too. ReplaceMsgTag fills tags into a message, cut to a
 * length limit.
 */
#include "templateeditor.h"

#include "core/resourcehandler.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "tablehelpers.h"
#include "templatetables.h"

#include <algorithm>

using vexa::platform::Database;
using vexa::platform::Transaction;

namespace {

// A limit of 0 means no cut. Otherwise the value stops at its first space when that space lies
// within the limit, or else at the limit: "Jane Doe Smith" with limit 10 gives "Jane", and
// "Alexandria Smith" with limit 8 gives "Alexandr".
QString CutToLimit(const QString &value, int limit)
{
    if (limit == 0 || value.size() <= limit)
        return value;
    const qsizetype space = value.indexOf(QLatin1Char(' '));
    if (space < 0 || space > limit)
        return value.left(limit);
    return value.left(space);
}

} // namespace

int CTemplateEditor::Init()
{
    QString error;
    // When the connection cannot open, its error text is shown to the user before the failure code
    // is returned.
    if (!Database::Connection(SchedulingSource(), &error).isOpen()) {
        vexa::platform::Notifier::Post(error);
        return DatabaseFailed;
    }
    const CTemplateSet templates(SchedulingSource());
    const CMsgTagSet tags(SchedulingSource());
    std::vector<CTemplate> loaded;
    std::vector<CMsgTag> loadedTags;
    if (!templates.EnsureTable() || !tags.EnsureTable() || !templates.ReadAll(loaded)
        || !tags.ReadAll(loadedTags))
        return DatabaseFailed;
    // The highest loaded ID becomes the lower bound NextTableID numbers new templates above.
    for (const CTemplate &entry : loaded)
        m_highestTemplateID = std::max(m_highestTemplateID, entry.TemplateID);
    m_templates = std::move(loaded);
    m_msgTags = std::move(loadedTags);
    // The cursor starts past the last template; GetTemplate or a change moves it.
    m_cursor = m_templates.size();
    return Ok;
}

void CTemplateEditor::CleanUp()
{
    m_highestTemplateID = 0;
}

int CTemplateEditor::AddTemplate(const QString &name, const QString &text)
{
    const auto change = [&] {
        // The lock is taken inside the change, so it is released before ReportedWrite logs or
        // notifies on a failure.
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        // The row goes first: a failed write leaves the list, the cursor and the ID as they were.
        // It is numbered in the table under its lock, above every ID this run handed out.
        CTemplate added(0, name, text);
        Transaction transaction(SchedulingSource(), QStringLiteral("Template"));
        if (!transaction.IsActive()
            || !NextTableID(QStringLiteral("Template"), QStringLiteral("TemplateID"),
                            m_highestTemplateID, added.TemplateID)
            || !CTemplateSet(SchedulingSource()).Insert(added) || !transaction.Commit())
            return DatabaseFailed;
        m_highestTemplateID = added.TemplateID;
        m_templates.push_back(added);
        // The cursor lands on the added template, which is last in the list.
        m_cursor = m_templates.size() - 1;
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Template Editor"),
                         QStringLiteral("The template could not be saved in the database."),
                         change);
}

int CTemplateEditor::DeleteTemplate(int templateID)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        // The row is deleted before the list is touched; if the delete fails, the list and the
        // cursor stay as they were.
        if (!CTemplateSet(SchedulingSource()).Delete(templateID))
            return DatabaseFailed;
        const auto found
            = std::find_if(m_templates.begin(), m_templates.end(),
                           [&](const CTemplate &entry) { return entry.TemplateID == templateID; });
        // The cursor is left on the template after the deleted one, or past the end.
        m_cursor = found == m_templates.end()
                       ? m_templates.size()
                       : size_t(m_templates.erase(found) - m_templates.begin());
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Template Editor"),
                         QStringLiteral("The template could not be deleted from the database."),
                         change);
}

int CTemplateEditor::UpdateTemplate(int templateID, const QString &name, const QString &text)
{
    const auto change = [&] {
        auto databaseLock = CResourceHandler::GetInstance()->LockDatabase();
        if (!CTemplateSet(SchedulingSource()).Update(CTemplate(templateID, name, text)))
            return DatabaseFailed;
        // The cursor is left on the updated template, or past the end when the ID is not in the
        // list, though the row was still written.
        for (m_cursor = 0; m_cursor < m_templates.size(); ++m_cursor) {
            if (m_templates[m_cursor].TemplateID == templateID) {
                m_templates[m_cursor].TemplateName = name;
                m_templates[m_cursor].TemplateText = text;
                break;
            }
        }
        return Ok;
    };
    return ReportedWrite(QStringLiteral("Template Editor"),
                         QStringLiteral("The template could not be saved in the database."),
                         change);
}

int CTemplateEditor::GetTemplate(int templateID, QString &name, QString &text)
{
    // The cursor moves as it searches: on a hit it rests on that template, on a miss past the end,
    // with 0 returned and name and text unchanged.
    for (m_cursor = 0; m_cursor < m_templates.size(); ++m_cursor) {
        if (m_templates[m_cursor].TemplateID == templateID) {
            name = m_templates[m_cursor].TemplateName;
            text = m_templates[m_cursor].TemplateText;
            return 1;
        }
    }
    return 0;
}

int CTemplateEditor::GetCurTemplateID() const
{
    return IsEndOfTemplates() ? 0 : m_templates[m_cursor].TemplateID;
}

QString CTemplateEditor::GetCurTemplateName() const
{
    return IsEndOfTemplates() ? QString() : m_templates[m_cursor].TemplateName;
}

void CTemplateEditor::MoveNextTemplate()
{
    // The cursor stops one past the last template and never goes further.
    if (m_cursor < m_templates.size())
        ++m_cursor;
}

void CTemplateEditor::GetMsgTag(int msgTagID, QString &tag) const
{
    const auto found = std::find_if(m_msgTags.begin(), m_msgTags.end(), [&](const CMsgTag &entry) {
        return entry.MsgTagID == msgTagID;
    });
    // An unknown ID leaves tag as the caller passed it.
    if (found != m_msgTags.end())
        tag = found->MsgTag;
}

void CTemplateEditor::ReplaceMsgTag(QString &message, const QString &tag, const QString &value,
                                    int limit)
{
    // An empty tag would be found at every position without moving from forward, so the loop would
    // never end.
    if (tag.isEmpty())
        return;
    const QString cut = CutToLimit(value, limit);
    QString out;
    qsizetype from = 0;
    // The search restarts after each replaced tag, in the original message, so a value that
    // contains the tag is not replaced again.
    for (qsizetype at = message.indexOf(tag, from); at >= 0; at = message.indexOf(tag, from)) {
        out += QStringView(message).mid(from, at - from);
        out += cut;
        from = at + tag.size();
    }
    out += QStringView(message).mid(from);
    message = out;
}
