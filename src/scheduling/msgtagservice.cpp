/*
 * Fills recipient tags by resolving a contact, replacing the greeting-name and mobile tags through
 * the tag lookup, then handing any remaining "<<" field tags to the contacts interface. The
 * default constructor binds the resource handler's contacts and the scheduler's template editor;
 * the second lets other sources be injected.
 */
#include "msgtagservice.h"

#include "core/resourcehandler.h"
#include "eim/gatewaycontacts.h"
#include "scheduler.h"
#include "template.h"
#include "templateeditor.h"

CMsgTagService::CMsgTagService()
    : CMsgTagService(std::make_shared<CResourceHandlerGatewayContacts>(), ProgramMsgTag)
{
}

CMsgTagService::CMsgTagService(std::shared_ptr<IMsgTagContacts> contacts, TagLookup tags)
    : m_contacts(std::move(contacts)), m_tags(std::move(tags))
{
}

QString CMsgTagService::ProgramMsgTag(int msgTagID)
{
    QString tag;
    if (const CScheduler *scheduler = CResourceHandler::GetInstance()->GetScheduler()) {
        if (const CTemplateEditor *editor = scheduler->GetTemplateEditor())
            editor->GetMsgTag(msgTagID, tag);
    }
    return tag;
}

QString CMsgTagService::GetMsgTag(int msgTagID) const
{
    return m_tags ? m_tags(msgTagID) : QString();
}

void CMsgTagService::ReplaceMsgTag(QString &text, int msgTagID, const QString &value,
                                   int limit) const
{
    CTemplateEditor::ReplaceMsgTag(text, GetMsgTag(msgTagID), value, limit);
}

QString CMsgTagService::GreetingName(long userID) const
{
    QString name;
    if (m_contacts->GetUseFirstName() && m_contacts->GetFirstNameByUserID(userID, name)
        && !name.isEmpty())
        return name;
    // Cleared so anything a failed first-name lookup left behind is not returned when
    // GetNameByUserID finds nothing.
    name.clear();
    m_contacts->GetNameByUserID(userID, name);
    return name;
}

void CMsgTagService::FillContact(QString &text, long userID, const QString *number) const
{
    ReplaceMsgTag(text, MsgTagID::RecipientName, GreetingName(userID), NameLimit);
    if (number)
        ReplaceMsgTag(text, MsgTagID::RecipientMobile, *number, 0);
    // The contact-field pass runs only while a "<<" marker remains, after tags 1 and 2 are filled.
    if (text.contains(QLatin1String("<<")))
        m_contacts->ReplaceContactTags(text, userID);
}

void CMsgTagService::PersonalizeMessage(QString &text, const QString &number) const
{
    // userID is used only when the lookup finds the number; otherwise the text stays as it is.
    long userID = 0;
    if (m_contacts->FindUserIDByMobile(userID, number))
        FillContact(text, userID, &number);
}

void CMsgTagService::PersonalizeMessageByUserID(QString &text, long userID) const
{
    FillContact(text, userID, nullptr);
}
