#pragma once

#include <QString>
#include <mutex>

// The daily diagnostic log: one file per local calendar day in the data folder,
// "VexaDebug<yyyy><mm><dd>.txt", one line per entry:
//   dd/mm/yyyy<TAB>hh:mm:ss<TAB>LEVEL: text<CR><LF>
// The file is 8-bit text: ASCII and Latin-1 characters are one byte each; characters outside
// Latin-1 are written as their UTF-8 bytes. Line breaks, tabs and every other control character
// inside a text become blanks, so that an entry is always one line of three fields.
class CDebugTool
{
public:
    enum Level
    {
        Routine = 0,
        Note = 1,
        Attention = 2,
        Critical = 3
    };
    static constexpr int MaxTextLength = 1999;

    CDebugTool() = default;
    virtual ~CDebugTool() = default;

    // Reads General.ini [Debug] DebugOn (default 0).
    void LoadSettings();
    void SetOn(int on) { m_on = on; }
    int IsOn() const { return m_on; }

    void Log(int level, const QString &text);

    static QString FileNameFor(const class QDate &date);
    static QByteArray FormatLine(int level, const class QDateTime &when, const QString &text);

private:
    int m_on = 0;
    std::mutex m_logLock;
};
