#pragma once

#include "user.h"

#include <QHash>
#include <vector>

// Positions of the cached contacts by mobile key and by UserID, so that the lookups the whole
// system makes for every number answer without walking the cache. Candidates come in cache
// order and callers confirm each with the full rule, so "the first match in cache order" holds.
class CContactIndex
{
public:
    // Brings the index in step: a full rebuild after Invalidate, otherwise only the contacts
    // appended since the last call are added.
    void Sync(const std::vector<CUser> &contacts);
    void Invalidate() { m_valid = false; }

    // Positions of the contacts that can match the mobile by the last-digits rule.
    const std::vector<int> &MobileCandidates(const QString &mobile) const;
    // Positions of the contacts with the UserID.
    const std::vector<int> &UserIDPositions(long userID) const;

    static QString MobileKey(const QString &mobile);

private:
    void Add(const CUser &contact, int position);

    bool m_valid = false;
    size_t m_indexed = 0;
    QHash<QString, std::vector<int>> m_byMobile;
    QHash<long, std::vector<int>> m_byUserID;
};
