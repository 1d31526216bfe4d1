// A one-shot program on the agent library, as a shop runs one from a script or a timer: it reads
// Agent.ini in the folder given, sends one text to one number through the plain C functions,
// waits for the server's report and ends. The clock of its message IDs reads the value given
// (microseconds since the epoch), standing still, as two runs a clock cycle apart would read it.
//
//   oneshotagent AGENT_INI_FOLDER CLOCK_MICROSECONDS NUMBER TEXT
//
// Prints "ID RESULT" and exits 0 when the report came, 1 otherwise.
#include "agentapi/vexaagent.h"
#include "agentapi/vexaagentapi.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

qint64 g_clock = 0;

qint64 StandingClock()
{
    return g_clock;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 || chdir(argv[1]) != 0) {
        std::puts("usage: oneshotagent AGENT_INI_FOLDER CLOCK_MICROSECONDS NUMBER TEXT");
        return 2;
    }
    g_clock = std::atoll(argv[2]);
    CVexaAgent::SetIdClock(StandingClock);
    if (const int code = VexaAgent_Init(); code != 0) {
        std::printf("VexaAgent_Init returned %d\n", code);
        return 1;
    }
    const QString number = QString::fromLocal8Bit(argv[3]);
    const QString text = QString::fromLocal8Bit(argv[4]);
    char16_t id[VEXAAGENT_MSGID_SIZE] = {0};
    VexaAgent_SendMsg(reinterpret_cast<const char16_t *>(text.utf16()),
                      reinterpret_cast<const char16_t *>(number.utf16()), id, 0, 0);
    const QString sent = QString::fromUtf16(id);
    char16_t first[VEXAAGENT_TEXT_SIZE];
    char16_t second[VEXAAGENT_NUMBER_SIZE];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const int code = VexaAgent_ReceiveMsg(first, second);
        if (code == VEXAAGENT_SEND_REPORT && QString::fromUtf16(first) == sent) {
            std::printf("%s %s\n", qPrintable(sent), qPrintable(QString::fromUtf16(second)));
            VexaAgent_CleanUp();
            return 0;
        }
        if (code == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("%s no report\n", qPrintable(sent));
    VexaAgent_CleanUp();
    return 1;
}
