/* The plain functions of the agent-client library, for C and C++ programs that only want to send
 * and receive text messages through a server. All text is UTF-16 (char16_t), NUL-terminated.
 * Agent.ini is read from the working directory current at VexaAgent_Init. */
#ifndef VEXAAGENTAPI_H
#define VEXAAGENTAPI_H

#ifdef __cplusplus
#include <cstdint>
extern "C" {
#else
#include <stdint.h>
#include <uchar.h>
#endif

#define VEXAAGENTAPI_API __attribute__((visibility("default")))

/* Buffer sizes in UTF-16 units, terminator included. Longer texts are cut to fit. */
#define VEXAAGENT_TEXT_SIZE 1024 /* a message text: VexaAgent_ReceiveMsg's first buffer */
#define VEXAAGENT_NUMBER_SIZE 64 /* a phone number: VexaAgent_ReceiveMsg's second buffer */
#define VEXAAGENT_MSGID_SIZE 211 /* a message ID: the agent name (at most 199) and 11 digits */

/* Result codes. */
#define VEXAAGENT_OK 0
#define VEXAAGENT_NO_CONNECTION 212
#define VEXAAGENT_NO_AUTHEN_RESULT 213
#define VEXAAGENT_INCOMING_MSG 216       /* first: message text, second: sender number */
#define VEXAAGENT_SEND_REPORT 217        /* first: message ID, second: "OK" or "ERR" */
#define VEXAAGENT_HEARTBEAT_RESPONSE 218 /* first: the agent's echoed time, second: server time */

/* Connects to the server named in Agent.ini and authenticates: 0, or 212, 213, 601 or a socket
 * library code (10001 to 10013). */
VEXAAGENTAPI_API int VexaAgent_Init(void);
/* Closes the connection if there is one. */
VEXAAGENTAPI_API void VexaAgent_CleanUp(void);
/* Sends one text to one number; writes the message ID the server's report will carry into
 * messageId (VEXAAGENT_MSGID_SIZE units). Always 0: a lost send is not reported. */
VEXAAGENTAPI_API int VexaAgent_SendMsg(const char16_t *text, const char16_t *number,
                                       char16_t *messageId, uint8_t dataCoding, int priority);
/* Takes at most one received frame without waiting. first holds VEXAAGENT_TEXT_SIZE units,
 * second VEXAAGENT_NUMBER_SIZE; both are empty strings when nothing was taken. */
VEXAAGENTAPI_API int VexaAgent_ReceiveMsg(char16_t *first, char16_t *second);
/* Sends one heart beat if connected; 0. */
VEXAAGENTAPI_API int VexaAgent_SendHeartBeat(void);

#ifdef __cplusplus
}
#endif

#endif
