// The text condition decides which rules answer an SMS: a pattern that matches too much sends
// replies nobody asked for, one that matches too little leaves customers unanswered.
#include "autoresponse/msgpatternmanager.h"

#include <gtest/gtest.h>

namespace {

CMsgPatternDetail Detail(long id, const QString &name)
{
    CMsgPatternDetail detail;
    detail.MsgPatternID = id;
    detail.MsgPatternName = name;
    // Each kind is given one required value.
    detail.RequiredParam = 1;
    return detail;
}

CMsgPattern Entry(long id, const QString &words)
{
    CMsgPattern entry;
    entry.MsgPatternID = id;
    // The words go into the first value slot, separated by ";", and the other five slots stay
    // empty.
    entry.PatternParam = {words, "", "", "", "", ""};
    return entry;
}

TEST(MsgPatterns, EachKindMatchesItsWordsCaseIgnored)
{
    CMsgPatternManager patterns;
    // Kind names are recognised whatever their case.
    ASSERT_EQ(
        patterns.Init({Detail(1, "Begins with"), Detail(2, "ENDS WITH"), Detail(3, "contains")}),
        0);
    struct Case
    {
        const char *name;
        long kind;
        QString words;
        QString text;
        bool matches;
    };
    // Begins and ends compare case-insensitively with no trimming, so a leading blank or a
    // trailing full stop stops the match. An empty word between or before ";" matches any text,
    // even an empty one. A trailing ";" adds no word, and an empty list matches nothing.
    const std::vector<Case> cases{
        {"begins: second word, other case", 1, "hi;hello", "HELLO there", true},
        {"begins: a leading blank counts", 1, "hi;hello", " hello", false},
        {"begins: yes;y;ok and OK", 1, "yes;y;ok", "OK", true},
        {"begins: yes;y;ok and y", 1, "yes;y;ok", "y", true},
        {"begins: not in the middle", 1, "yes;y;ok", "Sure yes", false},
        {"begins: word longer than the text", 1, "hello", "hell", false},
        {"ends: other case", 2, "stop", "Please STOP", true},
        {"ends: a full stop after the word", 2, "stop", "stop.", false},
        {"ends: word longer than the text", 2, "stop", "op", false},
        {"contains: other case", 3, "win", "I WANT TO WIN", true},
        {"contains: inside another word", 3, "win", "Twin", true},
        {"contains: in the middle", 3, "yes;y;ok", "Sure yes", true},
        {"contains: absent", 3, "win", "lose", false},
        {"trailing ; gives one word", 1, "yes;", "yes please", true},
        {"trailing ; adds no empty word", 1, "yes;", "no", false},
        {"no ; is one word", 1, "yes", "yes", true},
        {"an empty word inside the list matches everything (begins)", 1, "a;;b", "xyz", true},
        {"an empty first word matches everything (ends)", 2, ";b", "xyz", true},
        {"an empty word matches an empty text (contains)", 3, "a;;b", "", true},
        {"no words: never matches", 1, "", "anything", false},
        {"no words: not even an empty text", 3, "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Kinds are looked up by id; each case reuses the objects Init built.
        const CMsgPatternItem *pattern = patterns.GetPattern(c.kind);
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->Match(Entry(c.kind, c.words), c.text), c.matches);
    }
}

TEST(MsgPatterns, AnEntryWithoutValuesMatchesNothing)
{
    CMsgPatternManager patterns;
    patterns.Init({Detail(1, "Begins with")});
    CMsgPattern bare;
    bare.MsgPatternID = 1;
    // The entry has no value slots filled, so there are no words to match.
    EXPECT_FALSE(patterns.GetPattern(1)->Match(bare, "hello"));
}

TEST(MsgPatterns, KindsWithoutAClassGetNoObjectAndTheFirstOfAnIDWins)
{
    CMsgPatternManager patterns;
    // "Regex" has no class, and id 5 appears twice; only the first entry of an id is kept.
    patterns.Init({Detail(4, "Regex"), Detail(5, "Ends with"), Detail(5, "Begins with")});
    EXPECT_EQ(patterns.GetPattern(4), nullptr);
    ASSERT_NE(patterns.GetPattern(5), nullptr);
    // The "Ends with" object answers: the word ends the text but does not begin it.
    EXPECT_TRUE(patterns.GetPattern(5)->Match(Entry(5, "stop"), "please stop"));
    // An id Init never saw gives null.
    EXPECT_EQ(patterns.GetPattern(6), nullptr);
    // CleanUp drops every object, so an id that was found before is now null.
    patterns.CleanUp();
    EXPECT_EQ(patterns.GetPattern(5), nullptr);
}

} // namespace
