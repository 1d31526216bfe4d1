// Programs outside Vexa drive one library-wide agent through five plain C functions and their
// own fixed-size buffers: the functions must work from C and never write past those buffers.
#include "agentapi/vexaagent.h"
#include "agentapi/vexaagentapi.h"
#include "scriptedserver.h"
#include "support/tempdatafolder.h"
#include "support/waituntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using agenttest::ScriptedServer;
using vexa::test::WaitUntil;

namespace {

// VexaAgent_Init with Agent.ini from the folder, as a program that changes to it first.
void InitFrom(const QString &folder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    ASSERT_EQ(VexaAgent_Init(), 0);
    QDir::setCurrent(previous);
}

} // namespace

TEST(CApi, BeforeInitNothingIsSentAndOutsAreEmptied)
{
    char16_t first[VEXAAGENT_TEXT_SIZE] = u"old";
    char16_t second[VEXAAGENT_NUMBER_SIZE] = u"old";
    EXPECT_EQ(VexaAgent_ReceiveMsg(first, second), 0);
    EXPECT_EQ(first[0], u'\0');
    EXPECT_EQ(second[0], u'\0');
    char16_t id[VEXAAGENT_MSGID_SIZE] = u"";
    EXPECT_EQ(VexaAgent_SendMsg(u"text", u"+651", id, 0, 0), 0);
    EXPECT_NE(id[0], u'\0');
    EXPECT_EQ(VexaAgent_SendHeartBeat(), 0);
    VexaAgent_CleanUp();
}

TEST(CApi, LongIncomingTextsAreCutToTheBuffers)
{
    vexa::test::TempDataFolder folder;
    ScriptedServer server({});
    server.WriteAgentIni(folder.Path(), QString());
    ASSERT_NO_FATAL_FAILURE(InitFrom(folder.Path()));

    const QChar sep(0x10);
    server.SendToAgent({"IncomingMsg" + QString(sep) + "1" + sep + QString(3000, QChar('x')) + sep
                        + QString(200, QChar('9'))});
    struct
    {
        char16_t first[VEXAAGENT_TEXT_SIZE];
        char16_t firstCanary[8];
        char16_t second[VEXAAGENT_NUMBER_SIZE];
        char16_t secondCanary[8];
    } buffers;
    std::fill(std::begin(buffers.firstCanary), std::end(buffers.firstCanary), u'#');
    std::fill(std::begin(buffers.secondCanary), std::end(buffers.secondCanary), u'#');
    int code = 0;
    ASSERT_TRUE(WaitUntil(
        [&] { return (code = VexaAgent_ReceiveMsg(buffers.first, buffers.second)) != 0; }));
    EXPECT_EQ(code, VEXAAGENT_INCOMING_MSG);
    EXPECT_EQ(QString::fromUtf16(buffers.first), QString(VEXAAGENT_TEXT_SIZE - 1, QChar('x')));
    EXPECT_EQ(QString::fromUtf16(buffers.second), QString(VEXAAGENT_NUMBER_SIZE - 1, QChar('9')));
    EXPECT_EQ(buffers.firstCanary[0], u'#');
    EXPECT_EQ(buffers.secondCanary[0], u'#');
    VexaAgent_CleanUp();
}

// A server may say more about a failure after "ERR" (that the SMS may have gone out): a program
// on the C functions or on SendTextMsg reads "OK" or "ERR" alone, as it always did; the class
// gives the rest to a caller that asks for it.
TEST(CApi, AReportsResultIsOKOrERRWhateverTheServerSaysAfterIt)
{
    vexa::test::TempDataFolder folder;
    ScriptedServer server({});
    server.WriteAgentIni(folder.Path(), QString());
    ASSERT_NO_FATAL_FAILURE(InitFrom(folder.Path()));
    const QString sep(QChar(0x10));
    const QString report = "SMSSendReport" + sep + "Desk1" + sep + "Desk100000000042" + sep;
    server.SendToAgent({report + "ERR" + sep + "unconfirmed", report + "OK"});
    char16_t first[VEXAAGENT_TEXT_SIZE];
    char16_t second[VEXAAGENT_NUMBER_SIZE];
    QStringList results;
    ASSERT_TRUE(WaitUntil([&] {
        if (VexaAgent_ReceiveMsg(first, second) == VEXAAGENT_SEND_REPORT)
            results << QString::fromUtf16(first) + "|" + QString::fromUtf16(second);
        return results.size() == 2;
    }));
    EXPECT_EQ(results, QStringList({"Desk100000000042|ERR", "Desk100000000042|OK"}));
    VexaAgent_CleanUp();

    vexa::test::TempDataFolder classFolder;
    ScriptedServer classServer({});
    classServer.WriteAgentIni(classFolder.Path(), QString());
    CVexaAgent agent;
    agent.SetSettingsFolder(classFolder.Path());
    ASSERT_EQ(agent.Init(), 0u);
    classServer.SendToAgent({report + "ERR" + sep + "unconfirmed", report + "ERR"});
    QStringList details;
    ASSERT_TRUE(WaitUntil([&] {
        QString id, result, detail = "old";
        if (agent.RcvMsg(id, result, detail) == VEXAAGENT_SEND_REPORT)
            details << result + "|" + detail;
        return details.size() == 2;
    }));
    EXPECT_EQ(details, QStringList({"ERR|unconfirmed", "ERR|"}));
    agent.CleanUp();
}

// The C program starts in another folder and changes to Agent.ini's folder before VexaAgent_Init.
TEST(CApi, ACProgramCallsAllFiveFunctions)
{
    vexa::test::TempDataFolder folder;
    ScriptedServer server(
        {.answerAuthentication = true, .answerSends = true, .answerHeartBeats = true});
    server.WriteAgentIni(folder.Path(), QString());
    QProcess program;
    program.setWorkingDirectory(QCoreApplication::applicationDirPath());
    program.start(QStringLiteral(CAPI_PROGRAM), {folder.Path()});
    ASSERT_TRUE(program.waitForFinished(30000));
    const QByteArray output = program.readAllStandardOutput() + program.readAllStandardError();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("all five functions worked")) << output.toStdString();
    EXPECT_EQ(server.CountFrames("SendTextMsg"), 1);
    EXPECT_EQ(server.CountFrames("HeartBeatMsg"), 1);
}
