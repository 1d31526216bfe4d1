#pragma once

#include "support/tempdatafolder.h"

#include <gtest/gtest.h>
#include <memory>

class CAddressBookManager;
class CScheduler;

namespace vexa::test {

// The engines a window reads, real and started on a temporary data folder (SQLite files): the
// address book with the general layout (20), and the scheduler with its template editor and
// message tags. Both sit in the resource handler for the test's life.
class EnginesTest : public ::testing::Test
{
protected:
    EnginesTest();
    ~EnginesTest() override;

    CScheduler &Scheduler() { return *m_scheduler; }
    CAddressBookManager &AddressBook() { return *m_addressBook; }

    TempDataFolder m_folder;

private:
    std::unique_ptr<CAddressBookManager> m_addressBook;
    std::unique_ptr<CScheduler> m_scheduler;
};

} // namespace vexa::test
