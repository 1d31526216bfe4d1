#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The records that wait in the interfaces' mailboxes. All are plain values: a copy is
// independent of its source, so an item moved to another thread shares nothing with the sender.

// One outgoing message in an interface's outbox.
struct SMS_ITEM
{
    QString Requester;    // from an SMS_JOB, else empty
    QString Message;      // one part when the text was cut; personalised for type 6
    QDateTime SubmitTime; // the header's time
    int JobID = 0;        // from an SMS_JOB, else 0
    quint8 DCS = 0;
    int Priority = 0;
    int IgnoreDNC = 0;
    int Origin = 0;
    QString SenderID;
    QStringList Numbers;
    // The item's entry in the send queue table (one number then); 0 for an item kept in memory
    // only.
    qint64 QueueID = 0;
    // A text cut into parts that a stop caught part-way (a part refused for now, say): the parts
    // that went out already, and the reference of the concatenated group they began (-1: none
    // begun). The rest goes out as the same message; the parts sent never go again.
    int PartsSent = 0;
    int ConcatReference = -1;
    // How often the part due next was refused for now before the stop: its tries go on from there.
    int Refusals = 0;
    // A text begun from a SIM that then refused the rest, started again whole from another SIM:
    // the IMSI of the SIM that gave it up (it is started again only once); empty otherwise.
    QString StartedAgainFrom;
};

// One received message (or incoming call) in a modem's inbox or the auto-response inbox.
struct SMS_RCV_ITEM
{
    QString Message;
    QDateTime ReceivedTime;
    int AgentID = 0; // the agent named by the first word; 0 all agents; -1 local
    QString Sender;
};

// One message the agent side read from its server.
struct INCOMING_JOB
{
    qint32 ResultCode = 0; // 216 incoming message, 217 send report, 218 heart-beat response
    QString Param1;
    QString Param2;
    QDateTime RcvTime;
    QString Detail; // a send report's word after its result: "unconfirmed", or empty
};

// One text for one number on the agent side's outbox.
struct OUTGOING_JOB
{
    QString Message;
    QString Mobile;
    quint8 DCS = 0;
    qint32 Priority = 0;
    qint32 IgnoreDNC = 0;
    qint32 Origin = 0;
    qint64 QueueID = 0; // its entry in the send queue table
    // The ID it was first offered to the server with, kept with its entry; empty until then.
    // Once offered, the text is the personalised one that went, and goes again as it is.
    QString MsgID;
};

// One routed SMS the server side holds for one agent.
struct INCOMING_SMS
{
    qint32 AgentID = 0;
    QDateTime RcvTime;
    QDateTime ExpiredTime; // dropped after this
    QString Message;
    QString Sender;
    qint64 ServerJobID = 0; // its [ServerJob] row; 0 while it has none
};
