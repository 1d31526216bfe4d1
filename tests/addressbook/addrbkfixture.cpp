#include "addrbkfixture.h"

#include "defaultfiles.h"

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

} // namespace vexa::test
