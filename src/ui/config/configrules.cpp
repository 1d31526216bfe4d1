/*
 * Holds the sheet's rules as plain functions of values: page captions and the page list for a
 * mode, parsing and range checks for number fields, the IPv4 check for an edited server address,
 * and the text tables the pages display. None of these functions touches a widget, and only
 * SheetPages reads the resource handler's mode constants.
 */
#include "configrules.h"

#include "core/resourcehandler.h"

#include <QRegularExpression>

namespace vexa::ui::config {

QString PageCaption(PageKind kind)
{
    switch (kind) {
    case PageKind::General:
        return QStringLiteral("Basic::General");
    case PageKind::AddressBook:
        return QStringLiteral("Basic::Address Book");
    case PageKind::Scheduler:
        return QStringLiteral("Basic::Scheduler");
    case PageKind::AutoResponse:
        return QStringLiteral("Basic::Auto Response");
    case PageKind::ApptBook:
        return QStringLiteral("Basic::Appointment Book");
    case PageKind::SMSSubscription:
        return QStringLiteral("Basic::SMS Subscription");
    case PageKind::AccessControl:
        return QStringLiteral("Basic::Access Control");
    case PageKind::GSMTerminal:
        return QStringLiteral("Device::GSM Terminal");
    case PageKind::AgentSettings:
        return QStringLiteral("Enterprise::Agent Settings");
    case PageKind::ServerSettings:
        return QStringLiteral("Enterprise::Server Settings");
    case PageKind::HTTPSMS:
        return QStringLiteral("Device::HTTP SMS");
    }
    // Reached only for a value outside the listed kinds, and the caption is then empty.
    return QString();
}

std::vector<PageKind> SheetPages(int mode, bool hasHTTPSMS)
{
    std::vector<PageKind> pages{PageKind::General,      PageKind::AddressBook,
                                PageKind::Scheduler,    PageKind::AutoResponse,
                                PageKind::ApptBook,     PageKind::SMSSubscription,
                                PageKind::AccessControl};
    // In server mode with the gateway enabled, the list is the seven basic pages, GSM Terminal,
    // Server Settings and HTTP SMS, ten in all.
    pages.push_back(mode == CResourceHandler::Agent ? PageKind::AgentSettings
                                                    : PageKind::GSMTerminal);
    if (mode == CResourceHandler::Server)
        pages.push_back(PageKind::ServerSettings);
    if (hasHTTPSMS)
        pages.push_back(PageKind::HTTPSMS);
    return pages;
}

std::optional<QString> NumberError(const QString &text, qint64 min, qint64 max)
{
    // At most 18 digits keeps the value inside qint64, so toLongLong cannot overflow. For 0 to
    // 255, " 42 " passes, while "300", "" and "4x" get the message.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d{1,18}\\s*$"));
    if (number.match(text).hasMatch()) {
        const qint64 value = text.trimmed().toLongLong();
        if (value >= min && value <= max)
            return std::nullopt;
    }
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
}

qint64 NumberValue(const QString &text)
{
    // toLongLong yields 0 when the trimmed text is not a number.
    return text.trimmed().toLongLong();
}

bool IsDottedIPv4(const QString &text)
{
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(text);
    if (!match.hasMatch())
        return false;
    for (int part = 1; part <= 4; ++part)
        if (match.captured(part).toInt() > 255)
            return false;
    return true;
}

QString AgentStateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Not Connected");
    case 1:
        return QStringLiteral("Connected");
    case 2:
        return QStringLiteral("Connecting...");
    default:
        return QStringLiteral("Unknown");
    }
}

QString StopBitText(int code)
{
    static const QStringList texts{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    // The code is an index into the table: 1 gives "1.5", while 3 or -1 gives empty text.
    return code >= 0 && code < texts.size() ? texts[code] : QString();
}

QString ParityText(int code)
{
    static const QStringList texts{QStringLiteral("No Parity"), QStringLiteral("Odd Parity"),
                                   QStringLiteral("Even Parity"), QStringLiteral("Mark Parity"),
                                   QStringLiteral("Space Parity")};
    return code >= 0 && code < texts.size() ? texts[code] : QString();
}

SchemeControls SchemeEnables(int scheme)
{
    // Scheme 0 enables neither control, and 2, -1 or any other value falls through to the quota
    // controls.
    if (scheme == 0)
        return {false, false};
    if (scheme == 1)
        return {true, false};
    return {false, true};
}

QString CharacterCountText(const QString &message)
{
    // size counts UTF-16 code units, so "Hi" gives "[2 characters]".
    return QStringLiteral("[%1 characters]").arg(message.size());
}

} // namespace vexa::ui::config
