/*
 * Writes the daily debug log. LoadSettings sets the on switch from General.ini, and Log, when it
 * is on, formats one line with FormatLine and appends it to the file that FileNameFor names in the
 * data folder. ToLogBytes flattens the text to the file's 8-bit form. A mutex keeps this process's
 * appends one at a time.
 */
#include "debugtool.h"

#include "configmanager.h"
#include "platform/clock.h"
#include "platform/datafolder.h"

#include <QDateTime>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Control characters (line breaks, tabs that separate the line's fields, the agent link's 0x10
// and 0x1A, C1 controls) and the Unicode line and paragraph separators would split an entry or
// garble it in a viewer.
bool BreaksTheLine(QChar c)
{
    // Other_Control covers the C0 and C1 controls, tab, CR and LF among them; the two separator
    // categories hold U+2028 and U+2029.
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

QByteArray ToLogBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (BreaksTheLine(text[i])) {
            out += ' ';
        } else if (c < 0x100) {
            out += static_cast<char>(c);
        } else {
            // Above U+00FF the character is written as UTF-8. A surrogate pair is taken whole, so
            // an emoji becomes one 4-byte sequence; a lone surrogate is converted by itself.
            qsizetype n = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < text.size()
                && QChar::isLowSurrogate(text[i + 1].unicode()))
                n = 2;
            out += text.mid(i, n).toUtf8();
            i += n - 1;
        }
    }
    return out;
}

const char *LevelWord(int level)
{
    switch (level) {
    case CDebugTool::Routine:
        return "ROUTINE";
    case CDebugTool::Note:
        return "NOTE";
    case CDebugTool::Attention:
        return "ATTENTION";
    case CDebugTool::Critical:
        return "CRITICAL";
    default:
        // An unknown level gives no word, so FormatLine returns an empty line and Log writes no
        // bytes, though the file may still be created.
        return nullptr;
    }
}

} // namespace

void CDebugTool::LoadSettings()
{
    // A missing file or key leaves logging off.
    m_on = CConfigManager(QStringLiteral("General.ini"))
               .Int(QStringLiteral("Debug"), QStringLiteral("DebugOn"), 0);
}

QString CDebugTool::FileNameFor(const QDate &date)
{
    return QString::asprintf("VexaDebug%d%.2d%.2d.txt", date.year(), date.month(), date.day());
}

QByteArray CDebugTool::FormatLine(int level, const QDateTime &when, const QString &text)
{
    const char *word = LevelWord(level);
    if (!word)
        return {};
    const QDate d = when.date();
    const QTime t = when.time();
    char head[64];
    // Fields are zero-padded to fixed widths, so the head is 20 characters before the level word
    // and ": ", well under 64 even for ATTENTION.
    std::snprintf(head, sizeof head, "%02d/%02d/%04d\t%02d:%02d:%02d\t%s: ", d.day(), d.month(),
                  d.year(), t.hour(), t.minute(), t.second(), word);
    QByteArray line(head);
    // The cut counts UTF-16 units before the byte conversion, so a long text outside Latin-1 can
    // give more than 1999 bytes.
    line += ToLogBytes(text.left(MaxTextLength));
    line += "\r\n";
    return line;
}

void CDebugTool::Log(int level, const QString &text)
{
    if (!m_on)
        return;
    const QDateTime now = vexa::platform::Clock::Now();
    const QByteArray line = FormatLine(level, now, text);
    const QString folder = vexa::platform::DataFolder::Path();
    // Without a data folder the entry is dropped without notice.
    if (folder.isEmpty())
        return;
    std::lock_guard lock(m_logLock);
    // The file name is taken per entry, so the first entry after midnight starts a new file.
    const QByteArray path
        = (folder + '/' + FileNameFor(vexa::platform::Clock::Now().date())).toLocal8Bit();
    // O_APPEND makes each line one write at the end, whole even beside another process.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // the entry is lost, as documented: logging never fails its caller
    qsizetype written = 0;
    // A short write resumes where it stopped and an interrupted call retries; any other error or a
    // zero return gives up on the rest of the line.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
}
