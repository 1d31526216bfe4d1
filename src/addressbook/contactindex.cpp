#include "contactindex.h"

namespace {

const std::vector<int> &Empty()
{
    static const std::vector<int> empty;
    return empty;
}

} // namespace

// The last-digits rule compares the last 8 or more characters when both numbers have 8 or more,
// and whole texts otherwise: so a long number can only match a long number with the same last 8
// characters, and a short one only the same text.
QString CContactIndex::MobileKey(const QString &mobile)
{
    if (mobile.size() >= 8)
        return QLatin1Char('L') + mobile.right(8).toCaseFolded();
    return QLatin1Char('S') + mobile.toCaseFolded();
}

void CContactIndex::Sync(const std::vector<CUser> &contacts)
{
    if (!m_valid || contacts.size() < m_indexed) {
        m_byMobile.clear();
        m_byUserID.clear();
        m_indexed = 0;
        m_valid = true;
    }
    for (; m_indexed < contacts.size(); ++m_indexed)
        Add(contacts[m_indexed], int(m_indexed));
}

void CContactIndex::Add(const CUser &contact, int position)
{
    m_byMobile[MobileKey(contact.ContactInfoStr[1])].push_back(position);
    m_byUserID[contact.UserID].push_back(position);
}

const std::vector<int> &CContactIndex::MobileCandidates(const QString &mobile) const
{
    const auto it = m_byMobile.constFind(MobileKey(mobile));
    return it == m_byMobile.constEnd() ? Empty() : *it;
}

const std::vector<int> &CContactIndex::UserIDPositions(long userID) const
{
    const auto it = m_byUserID.constFind(userID);
    return it == m_byUserID.constEnd() ? Empty() : *it;
}
