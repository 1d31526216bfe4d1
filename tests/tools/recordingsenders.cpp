/*
 * Sets up a test interface manager whose interfaces record the jobs they are given. The
 * constructor writes an EIM.ini naming the three entries of Kinds, builds a CEIManager from the
 * recording kinds and installs it in the resource handler. The destructor cleans it up and
 * uninstalls it. Sent drains what each built interface recorded.
 */
#include "recordingsenders.h"

#include "core/resourcehandler.h"
#include "platform/datafolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vexa::test {

namespace {

const QStringList Kinds{"GSMTerminalManager", "HTTPSMS", "VexaAgent"};

} // namespace

RecordingSenders::RecordingSenders()
{
    // The file lists its interfaces in the same order as Kinds. If it cannot be opened, the
    // manager is still built.
    QFile ini(vexa::platform::DataFolder::FilePath("EIM.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[ExtInterface]\nNumOfEI=3\n[EINames]\nEI1=GSMTerminalManager\n"
                  "EI2=HTTPSMS\nEI3=VexaAgent\n");
    m_eim = std::make_unique<CEIManager>(m_kinds.Registry(Kinds));
    CResourceHandler::GetInstance()->SetEIManager(m_eim.get());
}

RecordingSenders::~RecordingSenders()
{
    m_eim->CleanUp();
    CResourceHandler::GetInstance()->SetEIManager(nullptr);
}

void RecordingSenders::Start()
{
    ASSERT_EQ(m_eim->Init(), 0);
}

void RecordingSenders::StopInterfaces()
{
    m_eim->CleanUp();
}

std::vector<SentJob> RecordingSenders::Sent()
{
    std::vector<SentJob> sent;
    // Each built interface is labelled with the name at its index in Kinds. A job whose body is
    // not an SMS_JOB keeps an empty body.
    for (int i = 0; i < m_kinds.BuiltCount(); ++i)
        for (const SubmittedJob &job : m_kinds.Built(i)->jobs.TakeAll()) {
            SentJob one{Kinds.value(i), job.header, {}};
            if (const auto *sms = std::get_if<SMS_JOB>(&job.body))
                one.body = *sms;
            sent.push_back(one);
        }
    return sent;
}

RecordingInterface &RecordingSenders::Interface(const QString &name)
{
    return *m_kinds.Built(int(Kinds.indexOf(name)));
}

} // namespace vexa::test
