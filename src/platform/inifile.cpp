#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

std::mutex g_writeLock;

struct ParsedLine
{
    enum Kind { Other, Section, Key } kind = Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed and unquoted
};

ParsedLine ParseLine(const QString &raw)
{
    ParsedLine line;
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        line.kind = ParsedLine::Section;
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return line;
    }
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    line.kind = ParsedLine::Key;
    line.name = text.left(eq).trimmed();
    QString value = text.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

struct FileText
{
    QStringList lines;
    bool crlf = false;
    bool exists = false;
};

FileText Load(const QString &path)
{
    FileText text;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return text;
    text.exists = true;
    const QByteArray bytes = file.readAll();
    QString content;
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decode(*encoding, QStringDecoder::Flag::Stateless);
        content = decode(bytes);
    } else {
        content = QString::fromUtf8(bytes);
    }
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    text.crlf = content.contains(QLatin1String("\r\n"));
    text.lines = content.split(QLatin1Char('\n'));
    for (QString &line : text.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!text.lines.isEmpty() && text.lines.back().isEmpty())
        text.lines.removeLast();
    return text;
}

bool Save(const QString &path, const FileText &text, QString *error)
{
    const QString eol = text.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString content;
    for (const QString &line : text.lines)
        content += line + eol;
    QSaveFile out(path);
    const QByteArray bytes = content.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

// Index range [begin, end) of the first section's body, or begin = -1 when absent.
std::pair<int, int> FindSection(const QStringList &lines, const QString &section)
{
    int begin = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const ParsedLine line = ParseLine(lines[i]);
        if (line.kind != ParsedLine::Section)
            continue;
        if (begin >= 0)
            return {begin, i};
        if (line.name.compare(section, Qt::CaseInsensitive) == 0)
            begin = i + 1;
    }
    return {begin, static_cast<int>(lines.size())};
}

int FindKey(const QStringList &lines, std::pair<int, int> range, const QString &key)
{
    for (int i = range.first; i < range.second; ++i) {
        const ParsedLine line = ParseLine(lines[i]);
        if (line.kind == ParsedLine::Key && line.name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Serialises writers of one folder across threads (mutex) and processes (flock on the folder).
class WriterLock
{
public:
    explicit WriterLock(const QString &path) : m_guard(g_writeLock)
    {
        const QByteArray dir = QFileInfo(path).absolutePath().toLocal8Bit();
        m_fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~WriterLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

private:
    std::lock_guard<std::mutex> m_guard;
    int m_fd = -1;
};

bool HasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

std::optional<QString> IniFile::Read(const QString &path, const QString &section,
                                     const QString &key)
{
    const FileText text = Load(path);
    if (!text.exists)
        return std::nullopt;
    const auto range = FindSection(text.lines, section);
    if (range.first < 0)
        return std::nullopt;
    const int index = FindKey(text.lines, range, key);
    if (index < 0)
        return std::nullopt;
    return ParseLine(text.lines[index]).value;
}

bool IniFile::Write(const QString &path, const QString &section, const QString &key,
                    const QString &value, QString *error)
{
    if (path.isEmpty() || section.trimmed().isEmpty() || key.trimmed().isEmpty()
        || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)
        || section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('='))
        || key.trimmed().startsWith(QLatin1Char('['))) {
        if (error)
            *error = QStringLiteral("Invalid section, key or value");
        return false;
    }
    WriterLock lock(path);
    FileText text = Load(path);
    const QString keyLine = key.trimmed() + QLatin1Char('=') + value;
    const auto range = FindSection(text.lines, section);
    if (range.first < 0) {
        if (!text.lines.isEmpty() && !text.lines.back().trimmed().isEmpty())
            text.lines << QString();
        text.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << keyLine;
        return Save(path, text, error);
    }
    const int index = FindKey(text.lines, range, key);
    if (index >= 0) {
        const QString &old = text.lines[index];
        text.lines[index] = old.left(old.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=')
                            + value;
    } else {
        int insertAt = range.second;
        while (insertAt > range.first && text.lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        text.lines.insert(insertAt, keyLine);
    }
    return Save(path, text, error);
}

bool IniFile::RemoveKey(const QString &path, const QString &section, const QString &key)
{
    WriterLock lock(path);
    FileText text = Load(path);
    const auto range = FindSection(text.lines, section);
    if (range.first < 0)
        return true;
    const int index = FindKey(text.lines, range, key);
    if (index < 0)
        return true;
    text.lines.removeAt(index);
    return Save(path, text, nullptr);
}

QStringList IniFile::Sections(const QString &path)
{
    QStringList names;
    for (const QString &raw : Load(path).lines) {
        const ParsedLine line = ParseLine(raw);
        if (line.kind == ParsedLine::Section
            && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    }
    return names;
}

QStringList IniFile::Keys(const QString &path, const QString &section)
{
    const FileText text = Load(path);
    const auto range = FindSection(text.lines, section);
    QStringList names;
    if (range.first < 0)
        return names;
    for (int i = range.first; i < range.second; ++i) {
        const ParsedLine line = ParseLine(text.lines[i]);
        if (line.kind == ParsedLine::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    }
    return names;
}

int IniFile::ParseInt(const QString &value)
{
    const QString text = value.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 result = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        result = result * 10 + (text[i].unicode() - '0');
        if (result > 0x7FFFFFFFLL + 1)
            result = 0x7FFFFFFFLL + 1; // saturate instead of overflowing
    }
    if (negative)
        result = -result;
    return static_cast<int>(std::clamp<qint64>(result, INT_MIN, INT_MAX));
}

} // namespace vexa::platform
