#pragma once

#include <QString>

// A named, reusable message text.
class CTemplate
{
public:
    CTemplate() = default;
    CTemplate(int id, QString name, QString text)
        : TemplateID(id), TemplateName(std::move(name)), TemplateText(std::move(text))
    {
    }
    virtual ~CTemplate() = default;
    CTemplate(const CTemplate &) = default;
    CTemplate &operator=(const CTemplate &) = default;

    int TemplateID = 0;
    QString TemplateName;
    QString TemplateText;
};

// A numbered placeholder a sender replaces by a value it knows at sending time. Senders know a
// tag only by its ID; its text and label are rows of the [MsgTag] table.
class CMsgTag
{
public:
    CMsgTag() = default;
    CMsgTag(int id, QString tag, QString name)
        : MsgTagID(id), MsgTag(std::move(tag)), MsgTagName(std::move(name))
    {
    }
    virtual ~CMsgTag() = default;
    CMsgTag(const CMsgTag &) = default;
    CMsgTag &operator=(const CMsgTag &) = default;

    int MsgTagID = 0;
    QString MsgTag;     // what users write into a message and ReplaceMsgTag looks for
    QString MsgTagName; // the label of the "Insert Message Tag" menus
};

// The tag IDs the senders fill in.
namespace MsgTagID {
inline constexpr int RecipientName = 1;
inline constexpr int RecipientMobile = 2;
inline constexpr int SenderName = 3;
inline constexpr int SenderMobile = 4;
inline constexpr int ScheduleDate = 5;
inline constexpr int ScheduleTime = 6;
inline constexpr int ApptDate = 7;
inline constexpr int ApptTime = 8;
inline constexpr int ApptName = 9;
inline constexpr int Remarks1 = 10; // to Remarks5 = 14
inline constexpr int VoucherSerial = 15;
inline constexpr int VoucherValidFrom = 16;
inline constexpr int VoucherValidTill = 17;
} // namespace MsgTagID
