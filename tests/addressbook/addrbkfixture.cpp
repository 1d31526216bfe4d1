/*
 * Builds the fixture that every address-book test starts from, plus its contact helpers.
 * Construction fills the data folder with the default files and installs the recording notifier,
 * and destruction uninstalls it again. Contact and Add put the name in the first text field and
 * the mobile in the second; Add stores the contact through the given engine. StoredGroups reads a
 * row's group text directly from the database, bypassing the engine.
 */
#include "addrbkfixture.h"

#include "defaultfiles.h"
#include "platform/database.h"

#include <QSqlQuery>

namespace vexa::test {

AddrBkTest::AddrBkTest()
{
    EXPECT_TRUE(platform::DataFolder::Ensure(DefaultDataFiles()));
    platform::Notifier::Install(&notices);
}

AddrBkTest::~AddrBkTest()
{
    platform::Notifier::Install(nullptr);
}

CUser AddrBkTest::Contact(const QString &name, const QString &mobile)
{
    CUser contact;
    contact.ContactInfoStr[0] = name;
    contact.ContactInfoStr[1] = mobile;
    return contact;
}

long AddrBkTest::Add(CBaseAddrBkManager &engine, const QString &name, const QString &mobile,
                     const std::function<void(CUser &)> &fill)
{
    CUser contact = Contact(name, mobile);
    // fill runs before AddContact, so the extra fields it sets are stored with the contact.
    if (fill)
        fill(contact);
    EXPECT_EQ(engine.AddContact(contact), 0);
    // AddContact writes the new UserID into contact, so the local copy holds the ID the engine
    // assigned.
    return contact.UserID;
}

QString AddrBkTest::StoredGroups(const QString &dataSource, long userID)
{
    QString text;
    platform::Database::Select(dataSource,
                               "SELECT \"GrpIDList\" FROM \"User\" WHERE \"UserID\" = ?",
                               {qlonglong(userID)}, [&](const QSqlQuery &row) {
                                   text = row.value(0).toString();
                                   return false;
                               });
    return text;
}

} // namespace vexa::test
