// The address book windows at 100,000 contacts in 200 groups: refreshing the contact page (every
// activation does it), opening the recipient picker (every sending window does it) and a search
// without criteria, which lists the whole address book.
#include "addressbook/addressbookmanager.h"
#include "core/resourcehandler.h"
#include "platform/datafolder.h"
#include "ui/addressbook/advselectdlg.h"
#include "ui/addressbook/recipientdlg.h"
#include "ui/addressbook/userpage.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int ContactCount = 100000;
constexpr int GroupCount = 200;

// A data folder holding the address book, and the engine loaded from it, in the resource
// handler for every benchmark of the run.
class LoadedBook
{
public:
    static LoadedBook &Get()
    {
        static LoadedBook book;
        return book;
    }
    CAddressBookManager &Engine() { return *m_engine; }

private:
    LoadedBook()
    {
        vexa::platform::DataFolder::SetPath(m_dir.path());
        // The search types the advanced selection offers, as a new data folder has them.
        QFile ini(m_dir.filePath(QStringLiteral("AddressBook.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[SearchAlgo]\nNumOfAlgo=2\n[AlgoNames]\nAlgo1=Begin With\n"
                      "Algo2=Includes\n[AlgoTypes]\nAlgo1=0\nAlgo2=1\n");
        ini.close();
        auto builder = std::make_unique<CAddressBookManager>();
        builder->Init();
        std::vector<long> groups;
        for (int g = 0; g < GroupCount; ++g) {
            long grpID = 0;
            builder->AddGroup(QStringLiteral("Group %1").arg(g, 3, 10, QLatin1Char('0')), QString(),
                              {}, &grpID);
            groups.push_back(grpID);
        }
        std::vector<CUser> contacts(ContactCount);
        for (int i = 0; i < ContactCount; ++i) {
            CUser &c = contacts[size_t(i)];
            // Names in no particular order, so the lists really sort.
            c.ContactInfoStr[0] = QStringLiteral("Name %1").arg((qint64(i) * 7919) % ContactCount);
            c.ContactInfoStr[1] = QStringLiteral("+659%1").arg(1000000 + i);
            c.ContactInfoStr[9] = QStringLiteral("person%1@example.com").arg(i);
            c.ContactInfoInt[0] = i % 2;
            c.ContactInfoDate[0] = QDateTime(QDate(1960 + i % 40, 1 + i % 12, 1 + i % 28), {});
            c.GrpIDs = {groups[size_t(i % GroupCount)]};
            if (i % 3 == 0)
                c.GrpIDs.push_back(groups[size_t((i / 3) % GroupCount)]);
        }
        builder->AddContacts(contacts, CBaseAddrBkManager::NoReferral);
        builder->CleanUp();
        m_engine = std::make_unique<CAddressBookManager>();
        if (m_engine->Init() != 0 || m_engine->GetContactCount() != ContactCount)
            qFatal("the address book did not load");
        CResourceHandler::GetInstance()->SetAddressBookManager(m_engine.get());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CAddressBookManager> m_engine;
};

void BM_ContactPageRefresh(benchmark::State &state)
{
    LoadedBook::Get();
    CUserPage page;
    for (auto _ : state)
        page.OnSetActive();
}
BENCHMARK(BM_ContactPageRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenRecipientPicker(benchmark::State &state)
{
    LoadedBook::Get();
    // A sending window hands in what was chosen before: two groups and 1,000 contacts.
    std::vector<CRecipient> chosen{CRecipient(CRecipient::Group, 1),
                                   CRecipient(CRecipient::Group, 2)};
    for (long id = 1; id <= 1000; ++id)
        chosen.emplace_back(CRecipient::Contact, id * 7);
    for (auto _ : state) {
        CRecipientDlg picker;
        picker.SetRecipients(chosen);
        picker.show(); // fills the filter, the groups and the contacts, and ticks them
        picker.hide();
    }
}
BENCHMARK(BM_OpenRecipientPicker)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SearchWithoutCriteria(benchmark::State &state)
{
    LoadedBook::Get();
    CAdvSelectDlg search;
    search.show();
    for (auto _ : state) {
        search.FindContacts();
        if (search.m_results.size() != size_t(ContactCount))
            state.SkipWithError("the search did not find every contact");
    }
}
BENCHMARK(BM_SearchWithoutCriteria)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CResourceHandler::Release();
    return 0;
}
