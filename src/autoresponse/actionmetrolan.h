#pragma once

#include "actionitem.h"
#include "traintimetableparser.h"

#include <QDateTime>
#include <QStringList>

// "Metrolan Project": answers "RAIL <start>,<destination>" with the next departures between the
// two stations. Both names are looked up in the station list ("Train Station1.xls" in the data
// folder, sheet "Sheet1", column A sorted, a header row first); a name not listed gets
// neighbouring names as suggestions. Otherwise the journey planner at ARS.ini [TrainTimes] Host
// (a base address "http://host[:port]") is asked for "fullEnquiry.asp" and its page parsed.
// Replies go in message type 0. The station lookup and the planner's page are the action's
// Prepare, the reply its ExecutePrepared.
class CActionMetrolan : public CActionItem
{
public:
    static constexpr const char *StationWorkbook = "Train Station1.xls";

    explicit CActionMetrolan(vexa::platform::HttpClient::Options options
                             = CWebPageReader::DefaultOptions());

    void Execute(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber) override;
    // A message of the keyword and a "," after it.
    bool WaitsOnPeer(const CAction &entry, const SMS_RCV_ITEM &item,
                     const QString &senderNumber) const override;
    std::shared_ptr<const Prepared> Prepare(const CAction &entry, const SMS_RCV_ITEM &item,
                                            const QString &senderNumber,
                                            const vexa::platform::HttpCancel &cancel) const override;
    void ExecutePrepared(const CAction &entry, SMS_RCV_ITEM &item, const QString &senderNumber,
                         const Prepared &prepared) override;
    // The action reply job to the one number, without a sender ID.
    static bool SendReply(const QString &number, const QString &text, int msgType);

    // Where a name stands in the station list (entry 0 the header, the rest sorted).
    struct StationSearch
    {
        bool found = false;
        QStringList suggestions; // when not found: up to three neighbouring entries
    };
    static StationSearch FindStation(const QStringList &stations, const QString &name);

    // The pieces of the journey-planner query.
    static QString TimeText(const QTime &time); // "12%3A10pm"
    static QString LocationValue(const QString &station);
    static QString RequestQuery(const QDateTime &now, const QString &start,
                                const QString &destination);

    const CTrainTimetableParser &Parser() const { return m_parser; }

private:
    // What Prepare made of one message: nothing to send, a reply already worded (a station not
    // listed), or the planner's page for two listed stations.
    struct Plan : Prepared
    {
        QString reply;
        bool asked = false;
        QString start;
        QString destination;
        QString base;
        CWebPageReader::Download page;
    };

    CTrainTimetableParser m_parser;
};
