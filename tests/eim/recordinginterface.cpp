/*
 * Records each call into a shared call log, so a test can check the order of calls across several
 * interfaces. A submit can be held, refused by code or callback, and only accepted jobs are kept.
 * A poll is counted and flagged if it comes after CleanUp began. Registry builds interfaces
 * labelled per kind.
 */
#include "recordinginterface.h"

#include <thread>

namespace vexa::test {

QStringList CallLog::Entries() const
{
    QStringList entries;
    for (int i = 0; i < m_entries.GetCount(); ++i)
        entries.append(*m_entries.GetAt(i));
    return entries;
}

int RecordingInterface::Init(const QString &eimFileName)
{
    m_eimFileName = eimFileName;
    m_log.Add("Init " + m_label);
    return m_initCode;
}

void RecordingInterface::CleanUp()
{
    m_cleanedUp = true;
    m_log.Add("CleanUp " + m_label + (inPoll ? " during a poll" : ""));
    if (onCleanUp)
        onCleanUp();
}

int RecordingInterface::SubmitJob(const JOB_HEADER &header, const JOB_BODY &body)
{
    inSubmit = true;
    // inSubmit stays true while the caller is held, so a test can wait until it knows the caller
    // is inside.
    while (holdSubmit)
        std::this_thread::yield();
    inSubmit = false;
    int code = submitCode;
    // onSubmit runs only when submitCode accepts, and the job is kept only if the final code is 0.
    if (code == 0 && onSubmit)
        code = onSubmit();
    if (code == 0)
        jobs.Add(SubmittedJob{header, body});
    return code;
}

void RecordingInterface::Poll()
{
    inPoll = true;
    if (m_cleanedUp)
        polledAfterCleanUp = true;
    ++polls;
    while (holdPoll)
        std::this_thread::yield();
    inPoll = false;
}

int RecordingInterface::GetPendingCount(std::vector<int> &perDevice)
{
    // The per-device counts 3 and 4 sum to the returned total of 7.
    perDevice.push_back(3);
    perDevice.push_back(4);
    return 7;
}

CInterfaceRegistry RecordingKinds::Registry(const QStringList &kinds,
                                            std::map<QString, int> initCodes)
{
    CInterfaceRegistry registry;
    for (const QString &kind : kinds) {
        const int initCode = initCodes.count(kind) ? initCodes[kind] : 0;
        registry.Register(kind, [this, kind, initCode] {
            const int number = ++m_counts[kind];
            // The first of a kind gets the bare name and the second gets "HTTPSMS#2". The lambda
            // captures this, so RecordingKinds must outlive the registry's builds.
            const QString label = number == 1 ? kind : QString("%1#%2").arg(kind).arg(number);
            auto built = std::make_unique<RecordingInterface>(label, m_log, initCode);
            m_built.push_back(built.get());
            return built;
        });
    }
    return registry;
}

} // namespace vexa::test
