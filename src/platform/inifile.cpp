/*
 * Reads and edits INI files line by line: Load decodes the bytes into Line records that remember
 * how each line was encoded and ended, ParseLine classifies each line, and Encode turns the
 * records back into bytes so that untouched lines come out as they were read. Readers build a
 * Snapshot from one Load and search its parsed sections. Write and RemoveKey hold a WriterLock
 * across Load, an edit of the line list found through FindSection and FindKey, and Save, so a
 * second writer loads only after the first has saved. The changed flag on a line decides how
 * Encode chooses that line's bytes and its line ending.
 */
#include "inifile.h"

#include "filereplace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// One mutex for every path, so writes in this process are serialised even when they go to files in
// different folders.
std::mutex g_writeLock;

struct ParsedLine
{
    enum Kind
    {
        Other,
        Section,
        Key
    } kind
        = Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed and unquoted
};

// Blank lines, lines starting with ';' or '#', and lines with no '=' are Other. A section header
// with no ']' takes the rest of the line, so "[ Net " gives Net.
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
    // Only one pair of matching quotes is removed: "a b" in double quotes gives a b, and a value
    // that opens with a double quote and closes with a single one is kept whole. A value that is a
    // single quote character stays as it is, because of the size check.
    if (value.size() >= 2
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

enum class Encoding
{
    EightBit, // each line UTF-8 or Latin-1
    Utf8Bom,  // the same, after a UTF-8 byte-order mark that is kept
    Utf16LE,
    Utf16BE
};

struct Line
{
    QString text;
    QByteArray eol;       // "\n", "\r\n", or empty for a last line without one
    bool latin1 = false;  // decoded as Latin-1: its bytes are not valid UTF-8
    bool changed = false; // made or changed by the writer
};

struct FileText
{
    std::vector<Line> lines;
    Encoding encoding = Encoding::EightBit;
    bool latin1 = false;   // some line is Latin-1
    QByteArray eol = "\n"; // for new lines: CR LF when the file uses it
    bool exists = false;
};

// Incremented by each Load that opens the file, for writers as well as readers; a file that cannot
// be opened is not counted.
std::atomic<long> g_parseCount{0};

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// One 8-bit line: UTF-8 when it is valid UTF-8, else Latin-1, in which every byte is a character.
QString DecodeLine(QByteArrayView bytes, bool &latin1)
{
    latin1 = false;
    // Pure ASCII reads the same in UTF-8 and in Latin-1, so such a line is never marked Latin-1.
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                    | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    latin1 = true;
    return QString::fromLatin1(bytes);
}

// A line the writer made: in a Latin-1 file Latin-1 when every character fits and the bytes read
// back as Latin-1 (they must not pass for UTF-8), else UTF-8.
QByteArray EncodeChangedLine(const QString &text, bool latin1File)
{
    // The bytes C3 A9 are the Latin-1 form of "Ã©", but they are also valid UTF-8 and would be
    // read back as "é". Such text is written as UTF-8 instead, so the next Load returns the text
    // that was written.
    if (latin1File
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; })) {
        const QByteArray bytes = text.toLatin1();
        bool readsAsLatin1 = false;
        DecodeLine(bytes, readsAsLatin1);
        if (readsAsLatin1 || IsAscii(bytes))
            return bytes;
    }
    return text.toUtf8();
}

// UTF-16 units taken as they stand, unpaired surrogates included, so that they are written back
// unchanged (a decoder would replace them).
QString Utf16Units(QByteArrayView bytes, bool littleEndian)
{
    // An odd trailing byte is dropped: 5 bytes give 2 units.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto low = uchar(bytes[2 * i + (littleEndian ? 0 : 1)]);
        const auto high = uchar(bytes[2 * i + (littleEndian ? 1 : 0)]);
        text[i] = QChar(char16_t(high << 8 | low));
    }
    return text;
}

// The text as UTF-16 units after a byte-order mark.
QByteArray Utf16Bytes(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    bytes.reserve(2 + 2 * text.size());
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

// Calls onLine(text, eol) for each line of the content; the last line's eol is empty when the
// content does not end with a line break.
template <typename Text, typename OnLine> void SplitLines(const Text &content, OnLine onLine)
{
    // Empty content yields no lines, and a final "\n" ends the last line rather than starting an
    // empty one: "a\r\nb\n" gives "a" ended by CR LF and "b" ended by LF. A CR that is not
    // followed by LF stays in the line text.
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype end = content.indexOf('\n', start);
        if (end < 0) {
            onLine(content.sliced(start), QByteArray());
            return;
        }
        const bool cr = end > start && content.at(end - 1) == '\r';
        onLine(content.sliced(start, end - start - (cr ? 1 : 0)),
               cr ? QByteArray("\r\n") : QByteArray("\n"));
        start = end + 1;
    }
}

FileText Load(const QString &path)
{
    FileText text;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return text;
    text.exists = true;
    // A file that does not open leaves exists false and no lines, and Write treats that as an
    // empty file to create.
    ++g_parseCount;
    QByteArray bytes = file.readAll();
    file.close();
    // The byte-order mark decides the encoding. The UTF-16 mark is dropped here and written again
    // by Utf16Bytes; the UTF-8 mark is removed here and restored by Encode.
    const bool le = bytes.startsWith("\xFF\xFE");
    if (le || bytes.startsWith("\xFE\xFF")) {
        text.encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        const QString content = Utf16Units(QByteArrayView(bytes).sliced(2), le);
        SplitLines(content, [&text](const QString &line, const QByteArray &eol) {
            text.lines.push_back(Line{line, eol});
        });
    } else {
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            text.encoding = Encoding::Utf8Bom;
            bytes.remove(0, 3);
        }
        SplitLines(QByteArrayView(bytes), [&text](QByteArrayView line, const QByteArray &eol) {
            Line decoded;
            decoded.text = DecodeLine(line, decoded.latin1);
            decoded.eol = eol;
            text.latin1 = text.latin1 || decoded.latin1;
            text.lines.push_back(std::move(decoded));
        });
    }
    // A single CR LF anywhere in the file makes CR LF the ending for new lines.
    if (std::any_of(text.lines.begin(), text.lines.end(),
                    [](const Line &line) { return line.eol == "\r\n"; }))
        text.eol = "\r\n";
    return text;
}

// The file's bytes: the lines the writer did not touch exactly as they were read.
QByteArray Encode(const FileText &text)
{
    // A line with its own ending keeps it. A line without one gets the file's ending, unless it is
    // the untouched last line. Appending to a file holding "a=1" with no final break gives "a=1\n"
    // followed by the new lines, each ended with the file's ending, the last one included.
    const auto eolOf = [&text](size_t i) {
        const Line &line = text.lines[i];
        if (!line.eol.isEmpty() || (i + 1 == text.lines.size() && !line.changed))
            return line.eol;
        return text.eol;
    };
    // UTF-16 lines hold the raw units, so writing each unit back gives the original bytes; here
    // the changed flag matters only for the line ending.
    if (text.encoding == Encoding::Utf16LE || text.encoding == Encoding::Utf16BE) {
        QString content;
        for (size_t i = 0; i < text.lines.size(); ++i)
            content += text.lines[i].text + QString::fromLatin1(eolOf(i));
        return Utf16Bytes(content, text.encoding == Encoding::Utf16LE);
    }
    QByteArray bytes
        = text.encoding == Encoding::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    // Untouched lines are encoded the way DecodeLine read them, which reproduces their original
    // bytes.
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const Line &line = text.lines[i];
        if (line.changed)
            bytes += EncodeChangedLine(line.text, text.latin1);
        else
            bytes += line.latin1 ? line.text.toLatin1() : line.text.toUtf8();
        bytes += eolOf(i);
    }
    return bytes;
}

bool Save(const QString &path, const FileText &text, QString *error)
{
    // Settings files may hold passwords: a new one is its owner's alone.
    return ReplaceFileContents(path, Encode(text), {}, error, true);
}

// Index range [begin, end) of the first section's body, or begin = -1 when absent.
std::pair<int, int> FindSection(const std::vector<Line> &lines, const QString &section)
{
    int begin = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        const ParsedLine line = ParseLine(lines[i].text);
        if (line.kind != ParsedLine::Section)
            continue;
        // The search continues past a matching header only to find where its body ends. The next
        // header of any name ends the body, so a later section of the same name is never searched.
        // The body of the last section runs to the end of the file.
        if (begin >= 0)
            return {begin, i};
        if (line.name.compare(section, Qt::CaseInsensitive) == 0)
            begin = i + 1;
    }
    return {begin, int(lines.size())};
}

// The first key of that name in the range wins. Keys above the first header are never found,
// because a range always starts after a header.
int FindKey(const std::vector<Line> &lines, std::pair<int, int> range, const QString &key)
{
    for (int i = range.first; i < range.second; ++i) {
        const ParsedLine line = ParseLine(lines[i].text);
        if (line.kind == ParsedLine::Key && line.name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Line NewLine(const QString &text)
{
    Line line;
    line.text = text;
    line.changed = true;
    return line;
}

// Serialises writers of one folder across threads (mutex) and processes (flock on the folder).
class WriterLock
{
public:
    // The mutex is taken first, since m_guard is initialised before the body runs. When the folder
    // cannot be opened, only the mutex serialises writers. A flock interrupted by a signal is
    // retried.
    explicit WriterLock(const QString &path) : m_guard(g_writeLock)
    {
        const QByteArray dir = QFileInfo(path).absolutePath().toLocal8Bit();
        m_fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // The folder lock is let go here, in the body, before m_guard's destructor releases the mutex.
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

// Keeps the first spelling of a name that appears again in another case: Net followed by NET gives
// only Net.
void AddUnique(QStringList &names, const QString &name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names << name;
}

} // namespace

// Keys above the first header have no section to join and are dropped. Duplicate sections and keys
// are all kept, and Find and Value return the first one, the same choice the writer makes.
IniFile::Snapshot::Snapshot(const QString &path)
{
    const FileText text = Load(path);
    m_exists = text.exists;
    for (const Line &raw : text.lines) {
        ParsedLine line = ParseLine(raw.text);
        if (line.kind == ParsedLine::Section)
            m_sections.push_back(Section{std::move(line.name), {}});
        else if (line.kind == ParsedLine::Key && !m_sections.empty())
            m_sections.back().keys.emplace_back(std::move(line.name), std::move(line.value));
    }
}

const IniFile::Snapshot::Section *IniFile::Snapshot::Find(const QString &section) const
{
    for (const Section &candidate : m_sections)
        if (candidate.name.compare(section, Qt::CaseInsensitive) == 0)
            return &candidate;
    return nullptr;
}

// Only the first section of that name is searched, as in FindSection, so a key that appears only
// in a later duplicate section reads as absent.
std::optional<QString> IniFile::Snapshot::Value(const QString &section, const QString &key) const
{
    if (const Section *found = Find(section))
        for (const auto &[name, value] : found->keys)
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                return value;
    return std::nullopt;
}

QStringList IniFile::Snapshot::Sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        AddUnique(names, section.name);
    return names;
}

QStringList IniFile::Snapshot::Keys(const QString &section) const
{
    QStringList names;
    if (const Section *found = Find(section))
        for (const auto &entry : found->keys)
            AddUnique(names, entry.first);
    return names;
}

std::optional<QString> IniFile::Read(const QString &path, const QString &section,
                                     const QString &key)
{
    return Snapshot(path).Value(section, key);
}

bool IniFile::Write(const QString &path, const QString &section, const QString &key,
                    const QString &value, QString *error)
{
    // Each refused input would change the file's structure. A line break would split the line, ']'
    // would end the header early, '=' would move where the key ends, and a key starting with '['
    // would read back as a header. Names that are blank after trimming are refused too.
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
    // The value is written untrimmed, but readers trim and unquote it: x in double quotes, with
    // spaces around it, reads back as x.
    const QString keyLine = key.trimmed() + QLatin1Char('=') + value;
    const auto range = FindSection(text.lines, section);
    // A missing section, or a file that does not exist, gets the header and the key appended at
    // the end, after one blank line when the last line is not already blank.
    if (range.first < 0) {
        if (!text.lines.empty() && !text.lines.back().text.trimmed().isEmpty())
            text.lines.push_back(NewLine(QString()));
        text.lines.push_back(NewLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
        text.lines.push_back(NewLine(keyLine));
        return Save(path, text, error);
    }
    const int index = FindKey(text.lines, range, key);
    // The key keeps its spelling from the file, only the part after '=' is replaced, and the line
    // keeps its own ending.
    if (index >= 0) {
        Line &line = text.lines[index];
        line.text = line.text.left(line.text.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=')
                    + value;
        line.changed = true;
    } else {
        // A new key goes before the blank lines that close the section, so they still separate it
        // from the next header. With [S], a=1, a blank line and [T], the range is 1 to 3, and the
        // key goes in at index 2.
        int insertAt = range.second;
        while (insertAt > range.first && text.lines[insertAt - 1].text.trimmed().isEmpty())
            --insertAt;
        text.lines.insert(text.lines.begin() + insertAt, NewLine(keyLine));
    }
    return Save(path, text, error);
}

// Finding no such section or key, including when there is no file at all, counts as success and
// writes nothing. Only the first matching key line is removed, so a later duplicate in the same
// section becomes the one that reads.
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
    text.lines.erase(text.lines.begin() + index);
    return Save(path, text, nullptr);
}

QStringList IniFile::Sections(const QString &path)
{
    return Snapshot(path).Sections();
}

QStringList IniFile::Keys(const QString &path, const QString &section)
{
    return Snapshot(path).Keys(section);
}

long IniFile::ParseCount()
{
    return g_parseCount.load();
}

// The sign may be '+' or '-'. Digits are limited to ASCII because isDigit also accepts digits of
// other scripts. The magnitude is capped at 2147483648, so "-2147483648" gives INT_MIN,
// "99999999999" clamps to INT_MAX, and a text with no digits gives 0.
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
