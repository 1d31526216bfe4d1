#include "vexaagentapi.h"

#include "vexaagent.h"

#include <algorithm>

namespace {

// The library's one agent, created at load and closed at unload.
CVexaAgent &LibraryAgent()
{
    static CVexaAgent agent;
    return agent;
}

// Copies at most size - 1 units and the terminator, never ending on half a surrogate pair.
void CopyOut(const QString &text, char16_t *buffer, qsizetype size)
{
    if (!buffer || size <= 0)
        return;
    qsizetype count = std::min(text.size(), size - 1);
    if (count > 0 && count < text.size() && text[count - 1].isHighSurrogate())
        --count;
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), count, buffer);
    buffer[count] = u'\0';
}

QString FromUtf16(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Created at load, as the library's agent and its recorded directory are.
const bool g_loaded = (LibraryAgent(), true);

} // namespace

extern "C" {

int VexaAgent_Init(void)
{
    CVexaAgent::StoreCurrentDirectory();
    return int(LibraryAgent().Init());
}

void VexaAgent_CleanUp(void)
{
    LibraryAgent().CleanUp();
}

int VexaAgent_SendMsg(const char16_t *text, const char16_t *number, char16_t *messageId,
                      uint8_t dataCoding, int priority)
{
    QString id;
    LibraryAgent().SendTextMsg(FromUtf16(text), FromUtf16(number), id, dataCoding, priority);
    CopyOut(id, messageId, VEXAAGENT_MSGID_SIZE);
    return 0;
}

int VexaAgent_ReceiveMsg(char16_t *first, char16_t *second)
{
    QString firstText;
    QString secondText;
    const unsigned code = LibraryAgent().RcvMsg(firstText, secondText);
    CopyOut(firstText, first, VEXAAGENT_TEXT_SIZE);
    CopyOut(secondText, second, VEXAAGENT_NUMBER_SIZE);
    return int(code);
}

int VexaAgent_SendHeartBeat(void)
{
    return int(LibraryAgent().SendHeartBeatMsg());
}

} // extern "C"
