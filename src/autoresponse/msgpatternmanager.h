#pragma once

#include "kindslots.h"
#include "msgpatterndetail.h"
#include "msgpatternitem.h"

#include <QString>
#include <memory>
#include <vector>

// Owns one pattern object per pattern kind, made at start-up from the kinds' names. Init runs
// before the rule loop starts and CleanUp after it has stopped; in between the table only is read.
class CMsgPatternManager
{
public:
    CMsgPatternManager() = default;
    virtual ~CMsgPatternManager() = default;
    CMsgPatternManager(const CMsgPatternManager &) = delete;
    CMsgPatternManager &operator=(const CMsgPatternManager &) = delete;

    // One slot per detail, in order; a name without a class leaves its slot empty. Always 0.
    int Init(const std::vector<CMsgPatternDetail> &details);
    // "Begins with", "Ends with" or "Contains", case ignored; null for any other name.
    static std::unique_ptr<CMsgPatternItem> CreatePattern(const QString &name);
    // The first object of that kind; null when none.
    CMsgPatternItem *GetPattern(long msgPatternID) const;
    void CleanUp();

private:
    CKindSlots<CMsgPatternItem> m_patterns;
};
