#pragma once

#include <QString>
#include <mutex>

// What the address book needs from its owner: the process-wide database lock that every engine
// holds around its database writes, the debug log and the points per referral. The resource
// handler provides them in the program; StandaloneAddrBkHost serves tests and tools.
class IAddrBkHost
{
public:
    virtual ~IAddrBkHost() = default;
    virtual std::recursive_mutex &DatabaseLock() = 0;
    virtual void Log(int level, const QString &text) = 0;
    virtual int PointsPerReferral() = 0;
};

// A host of its own: a private database lock, the daily debug log, General.ini [General]
// PointsPerReferral.
class StandaloneAddrBkHost : public IAddrBkHost
{
public:
    std::recursive_mutex &DatabaseLock() override { return m_lock; }
    void Log(int level, const QString &text) override;
    int PointsPerReferral() override;

private:
    std::recursive_mutex m_lock;
};
