// A time or date field takes what is typed after a click into the section clicked: someone who
// clicks the hour of "09:30" and types "14:00" means 14:00. Without it the click only placed the
// cursor, the digits did not fit the section, and the field kept its old time, which was then
// stored as if typed.
#include "ui/support/fieldtyping.h"
#include "ui/widgets/sectionclick.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

TEST(SectionClick, WhatIsTypedAfterAClickReplacesTheSectionClicked)
{
    const struct
    {
        const char *name;
        QString format;
        int clickAt; // character of the shown text
        QString typed;
        QTime expected;
    } cases[] = {
        // A field without seconds keeps the ones it was given.
        {"the hour, then past the colon the minutes", "HH:mm", 1, "14:00", QTime(14, 0, 45)},
        {"the colon after a full hour is not the next one", "HH:mm:ss", 0, "14:05",
         QTime(14, 5, 45)},
        {"the minutes only", "HH:mm", 4, "45", QTime(9, 45, 45)},
        {"a single digit hour", "HH:mm:ss", 1, "7:15", QTime(7, 15, 45)},
        {"every section", "HH:mm:ss", 0, "07:15:20", QTime(7, 15, 20)},
    };
    for (const auto &c : cases) {
        QWidget window;
        auto *field = new QTimeEdit(&window);
        field->setDisplayFormat(c.format);
        field->setTime(QTime(9, 30, 45));
        field->resize(120, 28);
        vexa::ui::SelectSectionOnClick(field);
        window.show();
        vexa::test::ClickAndType(*field, c.clickAt, c.typed);
        EXPECT_EQ(field->time().toString("HH:mm:ss").toStdString(),
                  c.expected.toString("HH:mm:ss").toStdString())
            << c.name;
    }

    QWidget window;
    auto *date = new QDateEdit(QDate(2026, 6, 12), &window);
    date->setDisplayFormat("dd/MM/yyyy");
    date->resize(140, 28);
    vexa::ui::SelectSectionOnClick(date);
    window.show();
    vexa::test::ClickAndType(*date, 4, "09");
    EXPECT_EQ(date->date().toString("dd/MM/yyyy").toStdString(), "12/09/2026") << "the month";
}

// A keyboard sends the keys that only change what the next key types (Shift for ":", AltGr, a
// lock, a compose key, a fifth-level shift Qt names no key) as presses and releases of their
// own. Between "23" and ":" they used to end the step that drops the ":", so the field moved on
// to the seconds. Every field of the program is set up as it is first shown, with no call of
// its window's own.
TEST(SectionClick, KeysThatTypeNothingDoNotMakeTheSeparatorASecondStep)
{
    const int keys[] = {Qt::Key_Shift,     Qt::Key_AltGr,   Qt::Key_CapsLock,    Qt::Key_NumLock,
                        Qt::Key_Multi_key, Qt::Key_Super_L, Qt::Key_Mode_switch, 0};
    for (const int key : keys) {
        QWidget window;
        auto *field = new QTimeEdit(QTime(9, 15, 40), &window);
        field->setDisplayFormat("HH:mm:ss");
        field->resize(120, 28);
        window.show();
        vexa::test::ClickAndType(*field, 1, "23");
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
        }
        QTest::keyClicks(field, ":45");
        EXPECT_EQ(field->time(), QTime(23, 45, 40)) << "key 0x" << std::hex << key;
    }
}
