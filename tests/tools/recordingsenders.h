#pragma once

#include "eim/eimanager.h"
#include "recordinginterface.h"

#include <QString>
#include <memory>
#include <vector>

namespace vexa::test {

// One job as an interface received it.
struct SentJob
{
    QString interface;
    JOB_HEADER header;
    SMS_JOB body;
};

// An external interface manager in the resource handler whose three interfaces
// ("GSMTerminalManager", "HTTPSMS", "VexaAgent") record the jobs they take; started only when a
// test says so. Needs the data folder (its EIM.ini) to outlive it.
class RecordingSenders
{
public:
    RecordingSenders();
    ~RecordingSenders();

    void Start();
    void StopInterfaces();
    // Takes the jobs received since the last call, interface by interface in the order above.
    std::vector<SentJob> Sent();
    // The interface of that name (it exists once started).
    RecordingInterface &Interface(const QString &name);

private:
    CallLog m_log;
    RecordingKinds m_kinds{m_log};
    std::unique_ptr<CEIManager> m_eim;
};

} // namespace vexa::test
