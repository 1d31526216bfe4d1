#pragma once

#include "jobs.h"

#include <QLatin1String>
#include <QString>
#include <vector>

// The registered names of the external interfaces: a name in EIM.ini [EINames] chooses the kind
// and is the name jobs and services find it by (case is ignored).
namespace ExtInterfaceName {
inline constexpr QLatin1String GSMTerminalManager("GSMTerminalManager");
inline constexpr QLatin1String VexaAgent("VexaAgent");
inline constexpr QLatin1String VexaServer("VexaServer");
inline constexpr QLatin1String HTTPSMS("HTTPSMS");
} // namespace ExtInterfaceName

// What every external interface (GSM modems, HTTP gateway, agent and server sides) does for the
// manager. Init runs once before any other operation; CleanUp once at shutdown, also after a
// failed Init. SubmitJob and the counts come from any thread, Poll from the manager's receiver.
class CExtInterface
{
public:
    // SubmitJob's answer to a job it does not act on (a type it does not handle, or a body that
    // does not fit its type): the job is not taken.
    static constexpr int JobRefused = 223;
    // SubmitJob's answer when the send queue table cannot be written: the job is not taken.
    static constexpr int QueueNotWritten = 225;

    CExtInterface() = default;
    virtual ~CExtInterface();
    CExtInterface(const CExtInterface &) = delete;
    CExtInterface &operator=(const CExtInterface &) = delete;

    // Stores the EIM file name first, reads its settings, opens its devices and starts its
    // threads. 0 or an error code.
    virtual int Init(const QString &eimFileName) = 0;
    // Stops its threads (joining them) and releases its devices.
    virtual void CleanUp() = 0;
    // Copies what it keeps into its own queues and returns 0 at once, without waiting for the
    // sending; a job type it does not handle is refused (JobRefused), never dropped unseen.
    virtual int SubmitJob(const JOB_HEADER &header, const JOB_BODY &body) = 0;
    // One pass of reading incoming traffic; must not block.
    virtual void Poll() = 0;
    // Whether Poll has anything to do: interfaces that read their traffic in threads of their
    // own (the modems, the HTTP gateway) say no, and the receiver leaves them alone.
    virtual bool NeedsPoll() const { return true; }
    // One pass of the interface's own mailbox thread (agent and server sides).
    virtual void CheckMailBox() = 0;
    // Devices: modems, or the server side's agent capacity; 0 for the others.
    virtual int GetCount() = 0;
    // Messages waiting to be sent; the GSM terminal manager appends one count per modem.
    virtual int GetPendingCount(std::vector<int> &perDevice) = 0;
    // The account balance as text (HTTP gateway); the others leave the text as it was.
    virtual void GetBalance(QString &text) = 0;

protected:
    QString m_eimFileName;
};
