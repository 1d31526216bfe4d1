#pragma once

#include <QString>
#include <functional>
#include <memory>

// What filling a recipient's tags asks of the address book; CBaseAddrBkManager answers all of it.
class IMsgTagContacts
{
public:
    virtual ~IMsgTagContacts() = default;
    virtual bool FindUserIDByMobile(long &userID, const QString &mobile) = 0;
    virtual bool GetUseFirstName() = 0;
    virtual bool GetFirstNameByUserID(long userID, QString &firstName) = 0;
    virtual bool GetNameByUserID(long userID, QString &name) = 0;
    virtual void ReplaceContactTags(QString &message, long userID) = 0;
};

// Fills the recipient's message tags in a text as it goes out to one recipient: tag 1 with the
// contact's greeting name (at most 18 characters), tag 2 with the number, and the contact-field
// tags ("<<field>>"). Every channel that personalises (the HTTP gateway, the agent side, the
// modem drivers) uses this one service, so a text reads the same whichever way it leaves.
//
// The tag texts are the template editor's [MsgTag] rows; a tag the editor does not know (or no
// editor at all) replaces nothing. All operations may run on any thread.
class CMsgTagService
{
public:
    static constexpr int NameLimit = 18;
    using TagLookup = std::function<QString(int msgTagID)>;

    // The program's service: the scheduler's template editor and the resource handler's address
    // book, both looked up at each call.
    CMsgTagService();
    CMsgTagService(std::shared_ptr<IMsgTagContacts> contacts, TagLookup tags);

    // The text of that tag; empty when no tag has the ID.
    QString GetMsgTag(int msgTagID) const;
    // Replaces that tag in the text with the value, cut to limit characters (0: no limit).
    void ReplaceMsgTag(QString &text, int msgTagID, const QString &value, int limit) const;
    // The contact's first name when greetings use first names and it has one, else its name.
    QString GreetingName(long userID) const;
    // For the contact holding the number: tags 1 and 2 and the contact's field tags. A number no
    // contact holds leaves the text as it is, tags included.
    void PersonalizeMessage(QString &text, const QString &number) const;
    // Tag 1 and the contact's field tags (a contact reached by its ID has no number of its own).
    void PersonalizeMessageByUserID(QString &text, long userID) const;

    // The program's tag lookup: the template editor of the resource handler's scheduler.
    static QString ProgramMsgTag(int msgTagID);

private:
    void FillContact(QString &text, long userID, const QString *number) const;

    std::shared_ptr<IMsgTagContacts> m_contacts;
    TagLookup m_tags;
};
