#pragma once

// The address book windows run on the real local engine, started on a temporary data folder
// from the files a new data folder gets (SQLite database, the search types of AddressBook.ini),
// with the layout a test chooses. Message boxes are answered by the modal driver; the engine's
// own reports are recorded.
#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "support/tempdatafolder.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/support/modaldriver.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

// Fills a criteria row of the advanced selection as the user does: the field, then the search
// type, then the parameter (typed, or chosen from a choice field's list).
inline void SetCriterion(CAdvSelectDlg &dialog, int row, const QString &field,
                         const QString &searchType, const QString &parameter = {})
{
    QComboBox *fieldCombo = dialog.CriterionCombo(row, CAdvSelectDlg::FieldNameCol);
    fieldCombo->setCurrentIndex(fieldCombo->findText(field));
    QComboBox *typeCombo = dialog.CriterionCombo(row, CAdvSelectDlg::SearchTypeCol);
    typeCombo->setCurrentIndex(typeCombo->findText(searchType));
    if (QComboBox *choices = dialog.CriterionCombo(row, CAdvSelectDlg::ParameterCol))
        choices->setCurrentIndex(choices->findText(parameter));
    else
        dialog.findChild<QTableWidget *>(QStringLiteral("criteriaGrid"))
            ->item(row, CAdvSelectDlg::ParameterCol)
            ->setText(parameter);
}

// Which of a page's Add, Delete, Update and Clear buttons can be pressed, e.g. "A--C".
inline QString EditButtonStates(const QWidget &page)
{
    QString state;
    for (const auto &[name, letter] :
         {std::pair{"addButton", 'A'}, std::pair{"deleteButton", 'D'},
          std::pair{"updateButton", 'U'}, std::pair{"clearButton", 'C'}})
        state += page.findChild<QPushButton *>(QLatin1String(name))->isEnabled() ? QChar(letter)
                                                                                 : QChar('-');
    return state;
}

class AddrBkUiTest : public ::testing::Test
{
protected:
    AddrBkUiTest()
    {
        EXPECT_TRUE(platform::DataFolder::Ensure(DefaultDataFiles()));
        platform::Notifier::Install(&notices);
    }
    ~AddrBkUiTest() override
    {
        StopEngine();
        CResourceHandler::Release();
        platform::Notifier::Install(nullptr);
    }

    void SetUp() override { StartEngine(); }

    // A fresh engine with the layout, reading AddressBook.ini as SetAddressBookKey left it.
    void StartEngine(int layout = 20)
    {
        StopEngine();
        m_engine = std::make_unique<CAddressBookManager>();
        m_engine->LayoutNumber = layout;
        ASSERT_EQ(m_engine->Init(), 0);
        CResourceHandler::GetInstance()->SetAddressBookManager(m_engine.get());
    }
    void StopEngine()
    {
        if (!m_engine)
            return;
        m_engine->CleanUp();
        CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
        m_engine.reset();
    }
    // Stops the engine (its clean-up writes its counters), then sets the key.
    void SetAddressBookKey(const QString &key, const QString &value)
    {
        StopEngine();
        platform::IniFile::Write(m_folder.File(QStringLiteral("AddressBook.ini")),
                                 QStringLiteral("General"), key, value);
    }

    CAddressBookManager &Engine() { return *m_engine; }

    long Add(const QString &name, const QString &mobile = {},
             const std::function<void(CUser &)> &fill = {})
    {
        CUser contact;
        contact.ContactInfoStr[0] = name;
        contact.ContactInfoStr[1] = mobile;
        if (fill)
            fill(contact);
        EXPECT_EQ(m_engine->AddContact(contact), 0);
        return contact.UserID;
    }
    long AddGroup(const QString &name, const std::vector<long> &members = {})
    {
        long grpID = 0;
        EXPECT_EQ(m_engine->AddGroup(name, QString(), members, &grpID), 0);
        return grpID;
    }
    CUser Stored(long userID)
    {
        CUser contact;
        contact.UserID = -1;
        m_engine->GetContact(userID, contact);
        return contact;
    }

    TempDataFolder m_folder;
    platform::RecordingNotifier notices;
    ModalDriver m_driver;

private:
    std::unique_ptr<CAddressBookManager> m_engine;
};

} // namespace vexa::test
