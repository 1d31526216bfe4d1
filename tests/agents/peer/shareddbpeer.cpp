// One program of a shop whose PCs share one database: on its own data folder it adds contacts
// through the address book engine and writes a transaction row for each, while another copy does
// the same. Arguments: data folder, "local" or "server" (server mode with the server address book
// and the server transaction database), a name prefix, a count.
#include "addressbook/addressbookmanager.h"
#include "addressbook/serveraddrbkmanager.h"
#include "agents/transactionmanager.h"
#include "core/resourcehandler.h"
#include "defaultfiles.h"
#include "platform/datafolder.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    vexa::platform::DataFolder::SetPath(args[1]);
    if (!vexa::platform::DataFolder::Ensure(DefaultDataFiles()))
        return 3;
    const bool server = args[2] == QLatin1String("server");
    CResourceHandler *handler = CResourceHandler::GetInstance();
    handler->SetMode(server ? CResourceHandler::Server : CResourceHandler::Standalone);
    handler->SetUseServerAddrBk(server);
    handler->SetUseServerTransDB(server);

    std::unique_ptr<CBaseAddrBkManager> book;
    if (server)
        book = std::make_unique<CServerAddrBkManager>();
    else
        book = std::make_unique<CAddressBookManager>();
    CTransactionManager log;
    int code = book->Init() ? 4 : 0;
    handler->SetAddressBookManager(book.get());
    if (!code && log.Init())
        code = 5;
    handler->SetTransactionManager(&log);
    const int count = args[4].toInt();
    for (int i = 0; i < count && !code; ++i) {
        CUser contact;
        contact.ContactInfoStr[0] = args[3] + QString::number(i);
        contact.ContactInfoStr[1] = args[3] + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        if (book->AddContact(contact) != 0)
            code = 6;
        else if (log.AddRecord(0, CTransactionManager::Outgoing, QStringLiteral("Hello"),
                               contact.ContactInfoStr[1], 1, QString(), QDateTime())
                 != 0)
            code = 7;
    }
    if (code)
        std::fprintf(stderr, "shared database peer %s failed with %d\n", qPrintable(args[3]), code);
    log.CleanUp();
    handler->SetTransactionManager(nullptr);
    handler->SetAddressBookManager(nullptr);
    book->CleanUp();
    CResourceHandler::Release();
    return code;
}
