/*
 * Drives a started modem simulator from a test through the product's serial port layer. The
 * constructor starts the simulator, writes an EIM.ini that maps COM1 to the simulator's device
 * path, and then opens port 1. Every reader pulls whatever the port holds into m_received and
 * takes bytes off its front, so bytes that are not taken stay there for the next call. Take,
 * TakeThrough and Command poll under WaitUntil, while Leftover empties the buffer without waiting.
 */
#include "simclient.h"

#include "support/waituntil.h"

#include <gtest/gtest.h>

namespace vexa::test {

SimClient::SimClient(modemsim::ModemOptions options) : m_modem(std::move(options))
{
    QString error;
    EXPECT_TRUE(m_modem.Start(&error)) << error.toStdString();
    // The COM1 entry is written before Open, so it already names the simulator's device when port
    // 1 is opened.
    m_data.WriteFile("EIM.ini", "[SerialPorts]\nCOM1=" + m_modem.DevicePath().toUtf8() + "\n");
    EXPECT_TRUE(m_port.Open(1, 115200, 8, 0, 0, true, 1));
}

void SimClient::Send(const QByteArray &bytes)
{
    EXPECT_EQ(m_port.SendData(bytes.constData(), int(bytes.size())), bytes.size());
}

void SimClient::ReadAvailable()
{
    char buffer[4096];
    // Drains the port chunk by chunk until a read gives 0 or less.
    for (int n; (n = m_port.ReadData(buffer, sizeof buffer)) > 0;)
        m_received.append(buffer, n);
}

QByteArray SimClient::Take(int count)
{
    WaitUntil([&] {
        ReadAvailable();
        return m_received.size() >= count;
    });
    const QByteArray taken = m_received.left(count);
    m_received.remove(0, taken.size());
    return taken;
}

QByteArray SimClient::TakeThrough(const QByteArray &text)
{
    WaitUntil([&] {
        ReadAvailable();
        return m_received.contains(text);
    });
    const qsizetype at = m_received.indexOf(text);
    // If the deadline passes without the text, at is -1 and everything received is taken. An empty
    // text matches at 0 and takes nothing.
    const qsizetype end = at < 0 ? m_received.size() : at + text.size();
    const QByteArray taken = m_received.left(end);
    m_received.remove(0, end);
    return taken;
}

QByteArray SimClient::Command(const QByteArray &line)
{
    Send(line + "\r");
    QByteArray answer;
    WaitUntil([&] {
        ReadAvailable();
        // Finals are tried in list order, not by position, so an OK anywhere in the buffer wins
        // over an earlier "> ".
        for (const char *final : {"OK\r\n", "ERROR\r\n", "ERROR: ", "> "}) {
            const qsizetype at = m_received.indexOf(final);
            // "ERROR: " counts only once a CR LF follows it, so its whole line is taken: for
            // "ERROR: 5\r\n", end falls 2 past the CR.
            if (at >= 0
                && (qstrcmp(final, "ERROR: ") != 0 || m_received.indexOf("\r\n", at) > at)) {
                const qsizetype end = qstrcmp(final, "ERROR: ") == 0
                                          ? m_received.indexOf("\r\n", at) + 2
                                          : at + qstrlen(final);
                answer = m_received.left(end);
                m_received.remove(0, end);
                return true;
            }
        }
        return false;
    });
    return answer;
}

QByteArray SimClient::Leftover()
{
    ReadAvailable();
    return std::exchange(m_received, {});
}

QByteArray Visible(const QByteArray &bytes)
{
    QByteArray out;
    for (char c : bytes) {
        switch (c) {
        case '\r':
            out += "<CR>";
            break;
        case '\n':
            out += "<LF>";
            break;
        case 26:
            out += "<CTRL-Z>";
            break;
        case 27:
            out += "<ESC>";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace vexa::test
