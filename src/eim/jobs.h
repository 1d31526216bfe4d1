#pragma once

#include "addressbook/recipient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

// Message types (the DCS field): 0 to 2 travel through the modems (or the server, for an agent),
// 3 and 4 through the HTTP gateway.
enum MessageType : quint8
{
    NormalTextViaModem = 0,
    EightBitDataViaModem = 1,
    UnicodeTextViaModem = 2,
    NormalTextViaHTTP = 3,
    UnicodeTextViaHTTP = 4
};

enum Priority : int
{
    NormalPriority = 0,
    HighPriority = 1
};

// What a job asks for; the type also selects the body it carries.
enum JobType : int
{
    RecipientJobType = 1,    // RECIPIENT_JOB: one text to groups and contacts
    DeleteSIMJobType = 2,    // TERMINAL_JOB: delete stored messages from one modem's SIM
    SMSJobType = 3,          // SMS_JOB: one text to a list of numbers
    SignalJobType = 5,       // TERMINAL_JOB: read one modem's signal now
    PersonalisedJobType = 6, // RECIPIENT_JOB: each contact gets its own name and tags
    AgentRouteJobType = 201, // AGENT_ROUTE_JOB: pass an incoming SMS on to an agent
    SendReportJobType = 202  // SEND_REPORT_JOB: an agent's send result
};

// Which part of the system made a job. Carried into the queue items; no interface acts on it.
enum JobOrigin : int
{
    ScheduledEventOrigin = 0,
    DateEventOrigin = 1,
    AppointmentOrigin = 2,
    AutoResponseOrigin = 3,
    ServerRelayOrigin = 4,
    ExternalTableOrigin = 5,
    UserOrigin = 7,
    RemoteRequestOrigin = 7, // the web service's requests count as the user's own sends
    SurveyOrigin = 8
};

// The header of every job handed to CEIManager::SubmitJob. A null SubmitTime is "time 0".
struct JOB_HEADER
{
    QString InterfaceName;
    QDateTime SubmitTime;
    int JobType = 0;
    int IgnoreDNC = 0; // 1: send also to contacts whose SMS subscription is off
    int Origin = 0;
    QString SenderID; // where the channel can show one (the HTTP gateway)
};

struct RECIPIENT_JOB
{
    QString Message;
    quint8 DCS = NormalTextViaModem;
    int Priority = NormalPriority;
    std::vector<CRecipient> Recipients;
};

struct SMS_JOB
{
    int JobID = 0;     // a relayed request: the requesting agent's ID
    QString Requester; // a relayed request: the agent's message ID
    QString Message;
    quint8 DCS = NormalTextViaModem;
    int Priority = NormalPriority;
    QStringList Numbers; // in order, duplicates kept
};

struct TERMINAL_JOB
{
    int TerminalIndex = 0;
    quint8 Mode = 0; // delete jobs: 0 all stored messages, 1 the read ones, 2 read and sent
};

struct AGENT_ROUTE_JOB
{
    long AgentID = 0;
    QString Message;
    QString PhoneNum;
};

struct SEND_REPORT_JOB
{
    long JobID = 0;
    QString Requester;
    int Success = 0;
};

// A job's body travels by value in a variant rather than as an untyped pointer, so an interface
// reads only the body that is there: a body that does not fit its job type is never misread.
using JOB_BODY = std::variant<std::monostate, RECIPIENT_JOB, TERMINAL_JOB, SMS_JOB, AGENT_ROUTE_JOB,
                              SEND_REPORT_JOB>;

// Whether the body is the one the job type takes. Types no interface handles accept any body.
bool BodyFitsJobType(int jobType, const JOB_BODY &body);
