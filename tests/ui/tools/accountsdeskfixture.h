#pragma once

#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/notifier.h"
#include "scheduling/apptbkmanager.h"
#include "support/tempdatafolder.h"
#include "tools/toolsmanager.h"
#include "ui/support/modaldriver.h"

#include <gtest/gtest.h>

// The accounts windows as the program runs them: a started tools manager in the resource
// handler, General.ini read, a fixed clock (12 March 2026, 14:30) and a driver that answers
// their message boxes. Tests write General.ini with WriteSettings before they open a window.
class AccountsDeskTest : public ::testing::Test
{
protected:
    AccountsDeskTest() { vexa::platform::Notifier::Install(&m_notices); }
    ~AccountsDeskTest() override
    {
        if (m_books)
            m_books->Stop();
        CResourceHandler::GetInstance()->SetApptBkManager(nullptr);
        CResourceHandler::GetInstance()->SetAddressBookManager(nullptr);
        CResourceHandler::GetInstance()->SetToolsManager(nullptr);
        CResourceHandler::Release();
        vexa::platform::Notifier::Install(nullptr);
    }
    void SetUp() override { Start(); }

    void Start()
    {
        m_tools = std::make_unique<CToolsManager>();
        ASSERT_EQ(m_tools->Init(), 0);
        CResourceHandler::GetInstance()->SetToolsManager(m_tools.get());
        CResourceHandler::GetInstance()->LoadSettings();
    }
    // Replaces General.ini and reads it again, as a start of the program would.
    void WriteSettings(const QByteArray &ini)
    {
        m_folder.WriteFile("General.ini", ini);
        CResourceHandler::GetInstance()->LoadSettings();
    }
    CToolsManager &Tools() { return *m_tools; }
    // Account types 1 "Consultation", 2 "Scaling", 3 "X-ray"; payment types 1 "Cash", 2 "NETS".
    void AddTypesAndPayments()
    {
        for (const char *type : {"Consultation", "Scaling", "X-ray"})
            ASSERT_EQ(Tools().AddAccountsType(type), 0);
        for (const char *payment : {"Cash", "NETS"})
            ASSERT_EQ(Tools().AddPaymentType(payment), 0);
    }

    // The appointment book manager with "Default" and the given books, as start-up leaves it
    // (its reminder worker stopped: these windows only read the books).
    void StartBooks(const QStringList &names)
    {
        m_books = std::make_unique<CApptBkManager>();
        ASSERT_EQ(m_books->Start(), 0);
        m_books->Stop();
        for (const QString &name : names) {
            CApptBookItem book;
            book.ApptBookName = name;
            ASSERT_EQ(m_books->AddApptBook(book), 0);
        }
        CResourceHandler::GetInstance()->SetApptBkManager(m_books.get());
    }
    // The address book with the given contacts' names.
    void StartAddressBook(const QStringList &names)
    {
        m_addressBook = std::make_unique<CAddressBookManager>();
        ASSERT_EQ(m_addressBook->Init(), 0);
        int mobile = 91234500;
        for (const QString &name : names) {
            CUser contact;
            contact.ContactInfoStr[0] = name;
            contact.ContactInfoStr[1] = QString::number(mobile++);
            ASSERT_EQ(m_addressBook->AddContact(contact), 0);
        }
        CResourceHandler::GetInstance()->SetAddressBookManager(m_addressBook.get());
    }

    // The address book in the dental layout, whose contacts have an "NRIC" field, with the
    // given patients' names and NRICs.
    void StartPatients(const std::vector<std::pair<QString, QString>> &patients)
    {
        m_addressBook = std::make_unique<CAddressBookManager>();
        m_addressBook->LayoutNumber = 1;
        ASSERT_EQ(m_addressBook->Init(), 0);
        const int nric = m_addressBook->ContactInfo->FindFieldIndex("NRIC");
        ASSERT_GE(nric, 0);
        const unsigned column = unsigned(m_addressBook->ContactInfo->Fields[nric].Column);
        int mobile = 91234500;
        for (const auto &[name, number] : patients) {
            CUser contact;
            contact.ContactInfoStr[0] = name;
            contact.ContactInfoStr[1] = QString::number(mobile++);
            contact.SetStrColumn(number, column);
            ASSERT_EQ(m_addressBook->AddContact(contact), 0);
        }
        CResourceHandler::GetInstance()->SetAddressBookManager(m_addressBook.get());
    }

    // Renames a table away so that every statement on it fails, as a database fault would.
    static void BreakTable(const QString &table)
    {
        ASSERT_TRUE(vexa::platform::Database::Exec(
            vexa::platform::Database::MainSource,
            QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%1Gone\"").arg(table)));
    }

    vexa::test::TempDataFolder m_folder;
    vexa::platform::RecordingNotifier m_notices;
    vexa::platform::FixedClock m_clock{QDateTime(QDate(2026, 3, 12), QTime(14, 30))};
    vexa::platform::ScopedClock m_useClock{&m_clock};
    std::unique_ptr<CToolsManager> m_tools;
    std::unique_ptr<CApptBkManager> m_books;
    std::unique_ptr<CAddressBookManager> m_addressBook;
    vexa::test::ModalDriver m_driver;
};
