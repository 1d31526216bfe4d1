#pragma once

#include "actionitem.h"
#include "platform/httpcancel.h"
#include "platform/httpclient.h"
#include "platform/workerthread.h"

#include <QByteArray>
#include <chrono>
#include <memory>

// "Live SMS Forum": passes each received message to the forum service named by ARS.ini
// [SMSForum] Host (a base address "http://host[:port]") as a GET of "insertlivesmsforum.aspx"
// with the code number (value 1), the sender, the receive time and the text. Every value is
// percent-encoded, so "&", "#" or "=" in an SMS stay inside its own field.
//
// The forum gets each SMS at most once. Execute only queues the request (CForumOutbox), in the
// write that records the SMS's rules done; the action's own thread sends it once that write has
// committed, taking it out of the queue first. A rules' write that fails, and runs again at the
// next start, so queues nothing twice; a kill during a request loses it. The answer is read (up
// to a small limit) and dropped; a failure or an answer other than 2xx is logged.
class CActionSMSForum : public CActionItem
{
public:
    // The program's client: 15 s for a whole request, the system's proxy settings.
    static vexa::platform::HttpClient::Options DefaultOptions();
    // After a failed read of the queue the thread tries again after this long.
    static constexpr std::chrono::seconds QueueRetry{30};

    explicit CActionSMSForum(vexa::platform::HttpClient::Options options = DefaultOptions());
    ~CActionSMSForum() override; // stops the thread

    // Creates the queue when missing and starts the thread, which first sends what a stop left.
    int Init(const CActionDetail &detail) override;
    // Stops the thread, ending a request in progress; what waits is sent after the next start.
    void CleanUp() override;
    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
    // One pass of the thread: sends every queued request in order; how long to wait after it.
    std::chrono::milliseconds SendQueued();

    // The request address, encoded; empty when the base is not an "http://host[:port]" address.
    static QByteArray RequestUrl(const QString &base, const QString &codeNum, const QString &sender,
                                 const QString &receiveTime, const QString &message);

private:
    vexa::platform::HttpClient m_client;
    // Cancelled by CleanUp; made anew by Init (a cancel stays cancelled).
    std::unique_ptr<vexa::platform::HttpCancel> m_stop
        = std::make_unique<vexa::platform::HttpCancel>();
    vexa::platform::WorkerThread m_sender; // last: stopped before the members it uses go
};
