#pragma once

#include "actionitem.h"
#include "platform/httpclient.h"

#include <QByteArray>

// "Live SMS Forum": passes each received message to the forum service named by ARS.ini
// [SMSForum] Host (a base address "http://host[:port]") as a GET of "insertlivesmsforum.aspx"
// with the code number (value 1), the sender, the receive time and the text. Every value is
// percent-encoded, so "&", "#" or "=" in an SMS stay inside its own field. The answer is read
// (up to a small limit) and dropped; a failure or an answer other than 2xx is logged. The whole
// request is the action's Prepare: nothing is left to do in the write its rule's actions run in.
class CActionSMSForum : public CActionItem
{
public:
    // The program's client: 15 s for a whole request, the system's proxy settings.
    static vexa::platform::HttpClient::Options DefaultOptions();
    explicit CActionSMSForum(vexa::platform::HttpClient::Options options = DefaultOptions());

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
    bool WaitsOnPeer(const CAction &entry, const SMS_RCV_ITEM &item,
                     const QString &senderNumber) const override;
    std::shared_ptr<const Prepared> Prepare(const CAction &entry, const SMS_RCV_ITEM &item,
                                            const QString &senderNumber,
                                            const vexa::platform::HttpCancel &cancel) const override;
    void ExecutePrepared(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber,
                         const Prepared &prepared) override;

    // The request address, encoded; empty when the base is not an "http://host[:port]" address.
    static QByteArray RequestUrl(const QString &base, const QString &codeNum, const QString &sender,
                                 const QString &receiveTime, const QString &message);

private:
    vexa::platform::HttpClient m_client;
};
