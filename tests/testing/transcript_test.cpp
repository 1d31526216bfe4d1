// The simulator is the stand-in for every modem the drivers will meet, so it must print what a
// modem following 3GPP TS 27.005 prints, byte for byte: CR LF framing, the "> " prompt, the
// +CMT/+CMTI/+CMGL/+CMGR layouts and the +CMS ERROR codes. Each transcript is a session written
// from the standard's examples and replayed here through the product's serial port layer.
#include "modemsim/controlcommand.h"
#include "simclient.h"

#include <QFile>
#include <gtest/gtest.h>

using vexa::test::SimClient;
using vexa::test::Visible;

namespace {

QByteArray Bytes(QByteArray text)
{
    text.replace("<CR>", "\r").replace("<LF>", "\n").replace("<SP>", " ");
    text.replace("<CTRL-Z>", "\x1a").replace("<ESC>", "\x1b");
    return text;
}

class TranscriptTest : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(TranscriptTest, ModemAnswersByteForByte)
{
    QFile file(QStringLiteral(TRANSCRIPT_DIR "/") + QLatin1String(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    SimClient client;
    QStringList expectedSent;
    int lineNumber = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++lineNumber;
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        ASSERT_GE(line.size(), 2) << "line " << lineNumber;
        const QByteArray body = line.mid(2);
        switch (line[0]) {
        case '>':
            client.Send(Bytes(body));
            break;
        case '<': {
            const QByteArray expected = Bytes(body);
            const QByteArray got = client.Take(int(expected.size()));
            ASSERT_EQ(Visible(got).toStdString(), Visible(expected).toStdString())
                << GetParam() << " line " << lineNumber;
            break;
        }
        case '!':
            ASSERT_TRUE(
                vexa::modemsim::ControlCommand::Execute(client.Modem(), QString::fromUtf8(body))
                    .startsWith(QLatin1String("OK")))
                << "line " << lineNumber;
            break;
        case '=':
            expectedSent << QString::fromUtf8(body);
            break;
        default:
            FAIL() << "unknown line " << lineNumber;
        }
    }
    // A last round trip shows that nothing more was said than the transcript holds.
    EXPECT_EQ(Visible(client.Command("AT")).toStdString(), Visible("\r\nOK\r\n").toStdString());
    EXPECT_TRUE(client.Leftover().isEmpty());
    const QString sent
        = vexa::modemsim::ControlCommand::Execute(client.Modem(), QStringLiteral("sent"));
    EXPECT_EQ(sent.toStdString(),
              QString(expectedSent.join(QLatin1Char('\n')) + QStringLiteral("\nOK")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, TranscriptTest, ::testing::Values("textmode.txt", "pdumode.txt"),
    [](const auto &info) {
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });
