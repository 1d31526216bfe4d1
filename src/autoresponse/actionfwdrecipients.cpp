/*
 * Builds the forwarded text from the rule's header and the SMS, fills in the sender tags, and
 * submits the text with the rule's recipient list as one job. BuildRecipients passes copies of its
 * arguments to ParseSenderList.
 */
#include "actionfwdrecipients.h"

#include "addressbook/baseaddrbkmanager.h"
#include "autoresponsemanager.h"
#include "core/resourcehandler.h"
#include "platform/inifile.h"
#include "replyjob.h"
#include "scheduling/msgtagservice.h"
#include "scheduling/template.h"
#include "scheduling/templateeditor.h"

void CActionFwdRecipients::Execute(const CAction &entry, SMS_RCV_ITEM &item,
                                   const QString &senderNumber)
{
    const QString header = entry.Param(0);
    QString text = header;
    // With an empty header the SMS stands alone, without a leading line break.
    if (!header.isEmpty())
        text += m_lineBreak;
    text += item.Message;

    // A sender who is no contact leaves the name tag in the text.
    CBaseAddrBkManager *addressBook = CResourceHandler::GetInstance()->GetAddressBookManager();
    // Both lookups must succeed, so a known number with no name also leaves the name tag in place.
    long userID = 0;
    QString name;
    if (addressBook && addressBook->FindUserIDByMobile(userID, senderNumber)
        && addressBook->GetNameByUserID(userID, name))
        CTemplateEditor::ReplaceMsgTag(text, CMsgTagService::ProgramMsgTag(MsgTagID::SenderName),
                                       name, SenderNameLimit);
    // Replaced after the name, so a name that itself contains the number tag also gets the number.
    CTemplateEditor::ReplaceMsgTag(text, CMsgTagService::ProgramMsgTag(MsgTagID::SenderMobile),
                                   senderNumber, 0);

    std::vector<CRecipient> recipients;
    // Value 3 holds the groups and value 4 the contacts, parsed in that order.
    BuildRecipients(entry.Param(2), entry.Param(3), recipients);
    SubmitRecipientJob(text, vexa::platform::IniFile::ParseInt(entry.Param(4)), entry.Param(1),
                       recipients);
}

void CActionFwdRecipients::BuildRecipients(const QString &groupIDs, const QString &contactIDs,
                                           std::vector<CRecipient> &recipients)
{
    QString groups = groupIDs, contacts = contactIDs;
    CAutoResponseManager::ParseSenderList(groups, contacts, recipients);
}
