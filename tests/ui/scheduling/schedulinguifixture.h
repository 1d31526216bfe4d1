#pragma once

// The scheduling pages run on real engines on a temporary data folder (SQLite): the address
// book, the scheduler with its templates and message tags, the event manager and an external
// interface manager without interfaces, whose EIM.ini gives the default message type. The clock
// stands still at a summer morning; message boxes are answered by the modal driver and the
// engines' own reports are recorded.
#include "ui/addressbook/checklistmodel.h"
#include "ui/addressbook/contactchecklist.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/support/enginesfixture.h"
#include "ui/support/modaldriver.h"
#include "ui/widgets/extedit.h"
#include "ui/widgets/mychecklistbox.h"

#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "eim/eimanager.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "scheduling/eventmanager.h"
#include "scheduling/scheduler.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace vexa::test {

class SchedulingUiTest : public EnginesTest
{
protected:
    static constexpr int DefaultDCS = 1;
    static inline const QDateTime Now{QDate(2026, 6, 12), QTime(9, 30)};

    SchedulingUiTest()
    {
        m_folder.WriteFile("EIM.ini", "[ExtInterface]\nNumOfEI=0\n[General]\nDefaultDCS="
                                          + QByteArray::number(DefaultDCS) + "\n");
        platform::Notifier::Install(&notices);
        CResourceHandler *handler = CResourceHandler::GetInstance();
        EXPECT_EQ(m_eim.Init(), 0);
        handler->SetEIManager(&m_eim);
        EXPECT_EQ(m_events.Start(), 0);
        handler->SetEventManager(&m_events);
    }
    ~SchedulingUiTest() override
    {
        CResourceHandler *handler = CResourceHandler::GetInstance();
        m_events.Stop();
        handler->SetEventManager(nullptr);
        m_eim.CleanUp();
        handler->SetEIManager(nullptr);
        platform::Notifier::Install(nullptr);
    }

    // General.ini [HTTPSMS] as the resource handler reads it at start.
    void SetHTTPSMS(int hasHTTPSMS, int defaultDevice)
    {
        const QString file = m_folder.File(QStringLiteral("General.ini"));
        platform::IniFile::Write(file, QStringLiteral("HTTPSMS"), QStringLiteral("HasHTTPSMS"),
                                 QString::number(hasHTTPSMS));
        platform::IniFile::Write(file, QStringLiteral("HTTPSMS"), QStringLiteral("DefaultDevice"),
                                 QString::number(defaultDevice));
        CResourceHandler::GetInstance()->LoadSettings();
    }

    // Makes the main database refuse every change of the table, as a full or locked disk would.
    static void RefuseWrites(const QString &table)
    {
        for (const char *change : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(platform::Database::Exec(
                platform::Database::MainSource,
                QStringLiteral("CREATE TRIGGER \"refuse_%1_%2\" BEFORE %2 ON \"%1\" BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table, QLatin1String(change))));
    }

    long AddContact(const QString &name)
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        EXPECT_EQ(AddressBook().AddContact(contact), 0);
        return contact.UserID;
    }
    // A contact with a mobile and its SMS subscription as given (nullopt: never set, as an
    // imported contact's is).
    long AddSubscriber(const QString &name, const QString &mobile, std::optional<bool> subscribed)
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        EXPECT_EQ(AddressBook().AddContact(contact), 0);
        if (subscribed) {
            EXPECT_EQ(AddressBook().SetSubscriptionByMobile(mobile, *subscribed), 0);
        }
        return contact.UserID;
    }
    long AddGroup(const QString &name)
    {
        long grpID = 0;
        EXPECT_EQ(AddressBook().AddGroup(name, QString(), {}, &grpID), 0);
        return grpID;
    }

    // "Recipients...": ticks the groups and contacts in the picker and presses OK.
    void PickRecipients(QWidget &page, const QStringList &groups, const std::vector<long> &contacts)
    {
        m_driver.OnNextDialog<CRecipientDlg>([groups, contacts](CRecipientDlg &dialog) {
            for (const QString &group : groups)
                dialog.m_groupList->findItems(group, Qt::MatchExactly)
                    .front()
                    ->setCheckState(Qt::Checked);
            ui::CheckListModel &model = dialog.m_contactList->Model();
            for (const long contact : contacts)
                model.setData(model.index(model.FindItemData(contact)), Qt::Checked,
                              Qt::CheckStateRole);
            dialog.accept();
        });
        ClickOn(page, QStringLiteral("recipientsButton"));
    }

    platform::FixedClock m_clock{Now};
    platform::ScopedClock m_scopedClock{&m_clock};
    platform::RecordingNotifier notices;
    CEIManager m_eim;
    CEventManager m_events;
    ModalDriver m_driver;
};

// Small hands for the pages' named controls.
template <class Control> Control *Find(QWidget &page, const char *name)
{
    auto *control = page.findChild<Control *>(QLatin1String(name));
    EXPECT_TRUE(control) << name;
    return control;
}
inline QString TextOf(QWidget &page, const char *name)
{
    if (auto *line = page.findChild<QLineEdit *>(QLatin1String(name)))
        return line->text();
    if (auto *box = page.findChild<QPlainTextEdit *>(QLatin1String(name)))
        return box->toPlainText();
    ADD_FAILURE() << "no text control " << name;
    return {};
}
// A new page, shown at that size as the main sheet would show it.
template <class Page> std::unique_ptr<Page> Shown(int width, int height)
{
    auto page = std::make_unique<Page>();
    page->resize(width, height);
    page->show();
    return page;
}
// Selects the list's entry with that text, as a click does.
inline void SelectEntry(QWidget &page, const char *list, const QString &text)
{
    auto *entries = Find<QListWidget>(page, list);
    const auto found = entries->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    entries->setCurrentItem(found.front());
}
// The labels of the message box's "Insert Message Tag" pop-up.
inline QStringList OfferedTags(QWidget &page)
{
    const std::unique_ptr<QMenu> menu = Find<CExtEdit>(page, "messageEdit")->CreateContextMenu();
    QStringList tags;
    for (const QAction *item : menu->actions())
        if (item->menu() && item->text() == QLatin1String("Insert Message Tag"))
            for (const QAction *tag : item->menu()->actions())
                tags << tag->text();
    return tags;
}
inline QStringList ComboItems(QWidget &page, const char *name)
{
    QStringList items;
    const QComboBox *list = Find<QComboBox>(page, name);
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace vexa::test
