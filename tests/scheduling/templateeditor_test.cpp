// Every sender fills its message tags with ReplaceMsgTag: a wrong cut puts half a name into a
// customer's SMS, and a replacement that searches its own value loops or mangles the text. The
// templates live in the database: an ID given twice after a restart would merge two templates.
#include "core/resourcehandler.h"
#include "scheduling/templateeditor.h"
#include "support/backend.h"
#include "support/tempdatafolder.h"

#include <gtest/gtest.h>

TEST(ReplaceMsgTag, CutsTheValueOnceAndReplacesEveryOccurrence)
{
    struct Case
    {
        const char *name;
        QString message, tag, value;
        int limit;
        QString expected;
    };
    const std::vector<Case> cases{
        {"empty tag changes nothing", "Hi {N}", "", "Ann", 0, "Hi {N}"},
        {"no limit inserts the whole value", "Hi {N}!", "{N}", "Ann Marie Smith-Jones", 0,
         "Hi Ann Marie Smith-Jones!"},
        {"short name with a space is whole", "{N}", "{N}", "Ann Miller", 18, "Ann Miller"},
        {"long name cut to its first word", "{N}", "{N}", "Alexandra Montgomery-Smyth", 18,
         "Alexandra"},
        {"long name without a space cut to the limit", "{N}", "{N}", "Bartholomewalexanderjones",
         18, "Bartholomewalexand"},
        {"first space beyond the limit cuts to the limit", "{N}", "{N}", "Abcdefghijklmnopqrs t",
         18, "Abcdefghijklmnopqr"},
        {"first word exactly the limit is taken whole", "{N}", "{N}", "Abcdefghijklmnopqr st", 18,
         "Abcdefghijklmnopqr"},
        {"a long value starting with a space becomes empty", "Hi {N}.", "{N}",
         " Abcdefghijklmnopqrstuvw", 18, "Hi ."},
        {"three occurrences, same value", "{N},{N} and {N}", "{N}", "Bo", 0, "Bo,Bo and Bo"},
        {"other letter case is not replaced", "{n} {N}", "{N}", "Bo", 0, "{n} Bo"},
        {"a value holding the tag is not replaced again", "{N}-{N}", "{N}", "x{N}", 0, "x{N}-x{N}"},
        {"message that is only the tag", "{N}", "{N}", "Bo", 0, "Bo"},
        {"empty message stays empty", "", "{N}", "Bo", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString message = c.message;
        CTemplateEditor::ReplaceMsgTag(message, c.tag, c.value, c.limit);
        EXPECT_EQ(message, c.expected);
    }
}

class TemplateEditorFixture : public ::testing::Test
{
protected:
    ~TemplateEditorFixture() override { CResourceHandler::Release(); }

    static QStringList Walk(CTemplateEditor &editor)
    {
        QStringList names;
        for (editor.MoveFirstTemplate(); !editor.IsEndOfTemplates(); editor.MoveNextTemplate())
            names << QString::number(editor.GetCurTemplateID()) + ":" + editor.GetCurTemplateName();
        return names;
    }

    vexa::test::TempDataFolder m_folder;
};
using TemplateEditorTest = vexa::test::OnEachBackend<TemplateEditorFixture>;
VEXA_INSTANTIATE_ON_BACKENDS(TemplateEditorTest);

TEST_P(TemplateEditorTest, TemplatesSurviveARestartAndIDsAreNeverGivenTwice)
{
    {
        CTemplateEditor editor;
        ASSERT_EQ(editor.Init(), 0);
        EXPECT_TRUE(editor.IsEndOfTemplates());
        ASSERT_EQ(editor.AddTemplate("Hello", "Hello {Name}"), 0);
        ASSERT_EQ(editor.AddTemplate("Bye", "Bye"), 0);
        ASSERT_EQ(editor.AddTemplate("Late", "Sorry, late"), 0);
        EXPECT_EQ(editor.GetCurTemplateID(), 3); // the cursor is left on the new template
        ASSERT_EQ(editor.UpdateTemplate(2, "Goodbye", "Goodbye {Name}"), 0);
        ASSERT_EQ(editor.DeleteTemplate(3), 0);
        EXPECT_EQ(editor.UpdateTemplate(42, "None", "None"), 0); // unknown: nothing changes
        EXPECT_EQ(Walk(editor), QStringList({"1:Hello", "2:Goodbye"}));
        editor.CleanUp();
    }
    CTemplateEditor editor;
    ASSERT_EQ(editor.Init(), 0);
    EXPECT_EQ(Walk(editor), QStringList({"1:Hello", "2:Goodbye"}));
    QString name, text = "untouched";
    EXPECT_EQ(editor.GetTemplate(2, name, text), 1);
    EXPECT_EQ(text, "Goodbye {Name}");
    EXPECT_EQ(editor.GetTemplate(9, name, text), 0);
    EXPECT_EQ(text, "Goodbye {Name}");
    // The highest ID is taken from the table: the deleted 3 was never stored, so 3 comes again.
    ASSERT_EQ(editor.AddTemplate("New", "New"), 0);
    EXPECT_EQ(editor.GetCurTemplateID(), 3);
}

TEST_P(TemplateEditorTest, CursorFollowsLookupsAndDeletions)
{
    CTemplateEditor editor;
    ASSERT_EQ(editor.Init(), 0);
    for (const char *name : {"A", "B", "C", "D"})
        ASSERT_EQ(editor.AddTemplate(name, name), 0);

    // A walk interrupted by GetTemplate goes on from the template found.
    editor.MoveFirstTemplate();
    QString name, text;
    ASSERT_EQ(editor.GetTemplate(3, name, text), 1);
    editor.MoveNextTemplate();
    EXPECT_EQ(editor.GetCurTemplateName(), "D");

    // Deleting the template under the cursor leaves it on the next one; the last one, past the end.
    ASSERT_EQ(editor.DeleteTemplate(2), 0);
    EXPECT_EQ(editor.GetCurTemplateName(), "C");
    ASSERT_EQ(editor.DeleteTemplate(4), 0);
    EXPECT_TRUE(editor.IsEndOfTemplates());
}

TEST_P(TemplateEditorTest, AFreshDatabaseHasEveryTagTheSendersUse)
{
    CTemplateEditor editor;
    ASSERT_EQ(editor.Init(), 0);
    std::vector<CMsgTag> tags;
    editor.GetMsgTags(tags);
    ASSERT_EQ(tags.size(), 17u);
    for (int id = 1; id <= 17; ++id) {
        QString tag;
        editor.GetMsgTag(id, tag);
        EXPECT_FALSE(tag.isEmpty()) << id;
    }
    QString untouched = "as it was";
    editor.GetMsgTag(18, untouched);
    EXPECT_EQ(untouched, "as it was");

    // A second start keeps the rows and adds none.
    CTemplateEditor again;
    ASSERT_EQ(again.Init(), 0);
    again.GetMsgTags(tags);
    EXPECT_EQ(tags.size(), 17u);
}
