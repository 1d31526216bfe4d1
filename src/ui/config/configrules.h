#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The rules the configuration sheet and its pages enforce, apart from the widgets.
namespace vexa::ui::config {

// The pages the sheet can show; each has one caption, "node::page".
enum class PageKind
{
    General,
    AddressBook,
    Scheduler,
    AutoResponse,
    ApptBook,
    SMSSubscription,
    AccessControl,
    GSMTerminal,
    AgentSettings,
    ServerSettings,
    HTTPSMS
};

QString PageCaption(PageKind kind);
// The pages of a sheet in the order it shows them: the seven basic pages, then the GSM page
// (standalone and server mode) or the agent page (agent mode), the server page in server mode,
// and the HTTP page only while the gateway is enabled.
std::vector<PageKind> SheetPages(int mode, bool hasHTTPSMS);

// Why the text is no whole number from min to max ("Please enter an integer between 0 and
// 255."), or nothing when it is one. Blanks around the digits are allowed; nothing else is.
std::optional<QString> NumberError(const QString &text, qint64 min, qint64 max);
// The text read as a number of that field (0 when it is not one).
qint64 NumberValue(const QString &text);

// Whether the text is an IPv4 address written as four dotted decimal numbers from 0 to 255.
bool IsDottedIPv4(const QString &text);

// The agent link's state as the agent page shows it.
QString AgentStateText(int state);
// The serial stop-bit and parity codes as the GSM page shows them; empty for a code outside
// the table (the field then keeps what it showed).
QString StopBitText(int code);
QString ParityText(int code);

// Which balance-load controls a scheme enables: the number ranges (scheme 1), or the quota type
// and quota (any scheme other than 0 and 1).
struct SchemeControls
{
    bool numberRange = false;
    bool quota = false;
};
SchemeControls SchemeEnables(int scheme);

// The counter under a reply message: "[%d characters]" with its length.
QString CharacterCountText(const QString &message);

} // namespace vexa::ui::config
