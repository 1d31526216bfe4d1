/*
 * Builds the pattern objects from the list of kinds and finds them again by kind ID. Init fills
 * one slot per detail through CreatePattern, which picks the class from the kind's name.
 * GetPattern returns the first object whose ID matches, and CleanUp releases them all.
 */
#include "msgpatternmanager.h"

#include "msgpatternbeginwith.h"
#include "msgpatterncontain.h"
#include "msgpatternendwith.h"

int CMsgPatternManager::Init(const std::vector<CMsgPatternDetail> &details)
{
    m_patterns.Fill(details, [](const CMsgPatternDetail &detail) {
        return CreatePattern(detail.MsgPatternName);
    });
    return 0;
}

std::unique_ptr<CMsgPatternItem> CMsgPatternManager::CreatePattern(const QString &name)
{
    const auto is = [&](const char *kind) {
        return name.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
    };
    if (is("Begins with"))
        return std::make_unique<CMsgPatternBeginWith>();
    if (is("Ends with"))
        return std::make_unique<CMsgPatternEndWith>();
    if (is("Contains"))
        return std::make_unique<CMsgPatternContain>();
    // A kind with any other name, "Starts with" for example, gets an empty slot, which GetPattern
    // passes over.
    return nullptr;
}

CMsgPatternItem *CMsgPatternManager::GetPattern(long msgPatternID) const
{
    return m_patterns.Find(msgPatternID, &CMsgPatternItem::GetMsgPatternID);
}

void CMsgPatternManager::CleanUp()
{
    m_patterns.CleanUp();
}
