// In the program the address book runs on the resource handler's database lock, debug log and
// referral setting: an engine on its own lock would write beside the other engines' passes.
#include "addrbkfixture.h"
#include "addressbook/resourcehandlerhost.h"
#include "core/resourcehandler.h"

class ResourceHandlerHost : public vexa::test::AddrBkTest
{
protected:
    ~ResourceHandlerHost() override { CResourceHandler::Release(); }
};

TEST_F(ResourceHandlerHost, UsesTheHandlersLockLogAndPoints)
{
    CResourceHandler &handler = *CResourceHandler::GetInstance();
    handler.SetPointsPerReferral(5);
    ResourceHandlerAddrBkHost host;
    EXPECT_EQ(&host.DatabaseLock(), &handler.GetDatabaseLock());
    EXPECT_EQ(host.PointsPerReferral(), 5);

    CAddressBookManager engine(&host);
    ASSERT_EQ(engine.Init(), 0);
    const long referrer
        = Add(engine, "R", "91234567", [](CUser &c) { c.ContactInfoStr[5] = "R-1"; });
    Add(engine, "New", "82222222", [](CUser &c) { c.ContactInfoStr[15] = "r-1"; });
    CUser stored;
    ASSERT_TRUE(engine.GetContact(referrer, stored));
    EXPECT_EQ(stored.ContactInfoStr[12], "5");
    engine.CleanUp();
}
