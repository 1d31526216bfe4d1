#pragma once

#include "addressbook/addressbookmanager.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "support/tempdatafolder.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace vexa::test {

// True when some thread holds the lock: another thread fails to take it. In a single-threaded
// test that thread is the caller.
inline bool LockIsHeld(std::recursive_mutex &lock)
{
    return std::async(std::launch::async,
                      [&] {
                          if (!lock.try_lock())
                              return true;
                          lock.unlock();
                          return false;
                      })
        .get();
}

// A host that records the log and lets a test choose the points per referral.
class RecordingAddrBkHost : public IAddrBkHost
{
public:
    std::recursive_mutex &DatabaseLock() override
    {
        ++lockTakings;
        if (cacheLock && LockIsHeld(*cacheLock))
            ++takenUnderCacheLock;
        return m_lock;
    }
    void Log(int, const QString &text) override
    {
        std::lock_guard lock(m_logLock);
        m_log << text;
    }
    int PointsPerReferral() override { return points; }
    QStringList LogLines() const
    {
        std::lock_guard lock(m_logLock);
        return m_log;
    }

    int points = 0;
    std::atomic<int> lockTakings{0};
    // When set, every request for the database lock checks that this cache lock is free.
    std::recursive_mutex *cacheLock = nullptr;
    std::atomic<int> takenUnderCacheLock{0};

private:
    std::recursive_mutex m_lock;
    mutable std::mutex m_logLock;
    QStringList m_log;
};

// A data folder with the default AddressBook.ini, a fixed clock, a recording notifier and a
// started local engine.
class AddrBkTest : public ::testing::Test
{
protected:
    AddrBkTest();
    ~AddrBkTest() override;

    // Starts a new engine of the given kind on the current folder (the previous one is dropped).
    template <class Engine = CAddressBookManager> std::unique_ptr<Engine> Start(int expected = 0)
    {
        auto engine = std::make_unique<Engine>(&host);
        EXPECT_EQ(engine->Init(), expected);
        return engine;
    }
    static CUser Contact(const QString &name, const QString &mobile);
    // Adds a contact through the engine and returns its UserID.
    static long Add(CBaseAddrBkManager &engine, const QString &name, const QString &mobile,
                    const std::function<void(CUser &)> &fill = {});
    // The [GrpIDList] text of a row, as stored.
    static QString StoredGroups(const QString &dataSource, long userID);

    TempDataFolder folder;
    platform::FixedClock clock{QDateTime(QDate(2013, 3, 15), QTime(10, 30))};
    platform::ScopedClock installedClock{&clock};
    platform::RecordingNotifier notices;
    RecordingAddrBkHost host;
};

} // namespace vexa::test
