/* A plain C program using the agent-client library: it changes to the folder holding Agent.ini,
 * connects, sends a text and a heart beat, reads the server's answers and cleans up. It exits 0
 * when every call behaved, printing what went wrong otherwise. */
#include "agentapi/vexaagentapi.h"

#include <stdio.h>
#include <time.h>
#include <unistd.h>

/* True only when both strings end at the same place, so a string that merely starts with the ASCII
   text fails. */
static int Equal(const char16_t *text, const char *ascii)
{
    while (*text && *ascii && *text == (char16_t)*ascii) {
        ++text;
        ++ascii;
    }
    return *text == 0 && *ascii == 0;
}

/* When a ends, the final *a == *b also checks that b ends there too. */
static int Equal16(const char16_t *a, const char16_t *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

/* True once all of ascii has matched, whatever follows in text; this is used for the ID prefix. */
static int StartsWith(const char16_t *text, const char *ascii)
{
    while (*ascii && *text == (char16_t)*ascii) {
        ++text;
        ++ascii;
    }
    return *ascii == 0;
}

int main(int argc, char **argv)
{
    char16_t first[VEXAAGENT_TEXT_SIZE];
    char16_t second[VEXAAGENT_NUMBER_SIZE];
    /* Zeroed so the ID is already a terminated string before the send writes into it. */
    char16_t id[VEXAAGENT_MSGID_SIZE] = {0};
    int result;
    int gotIncoming = 0, gotReport = 0, gotResponse = 0;
    int polls;

    /* Agent.ini is found in the current folder, so the program has to change there before
       VexaAgent_Init. */
    if (argc < 2 || chdir(argv[1]) != 0) {
        printf("usage: capi_program AGENT_INI_FOLDER\n");
        return 2;
    }
    result = VexaAgent_Init();
    if (result != 0) {
        printf("VexaAgent_Init returned %d\n", result);
        return 3;
    }
    if (VexaAgent_SendMsg(u"Hello from C", u"+6591234567", id, 0, 0) != 0
        || !StartsWith(id, "Desk1")) {
        printf("VexaAgent_SendMsg failed\n");
        return 4;
    }
    if (VexaAgent_SendHeartBeat() != 0) {
        printf("VexaAgent_SendHeartBeat failed\n");
        return 5;
    }
    /* Polls up to 1000 times and sleeps 10 ms only when nothing was waiting, so it waits about ten
       seconds at most; it stops once all three answers have arrived. */
    for (polls = 0; polls < 1000 && !(gotIncoming && gotReport && gotResponse); ++polls) {
        const struct timespec pause = {0, 10 * 1000 * 1000};
        result = VexaAgent_ReceiveMsg(first, second);
        if (result == VEXAAGENT_INCOMING_MSG)
            gotIncoming = Equal(first, "Re: Hello from C") && Equal(second, "+6591234567");
        else if (result == VEXAAGENT_SEND_REPORT)
            gotReport = Equal16(first, id) && Equal(second, "OK");
        else if (result == VEXAAGENT_HEARTBEAT_RESPONSE)
            gotResponse = first[0] != 0 && second[0] != 0;
        else if (result == 0)
            nanosleep(&pause, NULL);
    }
    /* Cleans up before the answers are judged, so the connection is closed on failure too. */
    VexaAgent_CleanUp();
    if (!gotIncoming || !gotReport || !gotResponse) {
        printf("answers: incoming %d, report %d, heart beat %d\n", gotIncoming, gotReport,
               gotResponse);
        return 6;
    }
    printf("all five functions worked\n");
    return 0;
}
