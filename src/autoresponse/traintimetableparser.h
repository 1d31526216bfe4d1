#pragma once

#include "webpagereader.h"

#include <QStringList>

// Reads the departures out of a journey planner's answer page: for each option block in order
// ("<div class="optionTitle"><h2>Option k :"), the text between "<b>Dep:" and "</b>", whose part
// before "&nbsp;" is the time and whose part from "Platform" on is the platform; then words the
// reply to the sender.
class CTrainTimetableParser : public CWebPageReader
{
public:
    using CWebPageReader::CWebPageReader;

    // Parses the page and makes the reply for the two station names. Returns 1.
    int Parse(const QString &start, const QString &destination);

    const QStringList &GetOptions() const { return m_options; }
    const QString &GetDepartures() const { return m_departures; }
    const QString &GetReply() const { return m_reply; }

private:
    QString m_departures;
    QString m_reply;
    QStringList m_options;
};
