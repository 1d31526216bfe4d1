// The simulator must satisfy a client that was written against real modems, not against it:
// Debian's gammu, speaking AT over the simulator's pseudo-terminal, identifies the modem, sends
// SMS in PDU mode (7-bit, Unicode, concatenated) that the simulator records correctly, and reads
// back a message injected from the network.
#include "modemsim/modemsimulator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa::modemsim;

namespace {

// Each test gets its own simulator and a temporary home holding a gammurc that names the
// simulator's device, so gammu reads no configuration of the user's.
class GammuClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_gammu = QStandardPaths::findExecutable(QStringLiteral("gammu"));
        // A machine without gammu skips these tests rather than failing them.
        if (m_gammu.isEmpty())
            GTEST_SKIP() << "gammu is not installed (make test installs it from .ci/packages)";
        QString error;
        ASSERT_TRUE(m_modem.Start(&error)) << error.toStdString();
        QFile config(m_home.filePath(QStringLiteral("gammurc")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The file is written after Start, naming the device the started simulator reports;
        // connection = at has gammu speak plain AT to it.
        config.write("[gammu]\ndevice = " + m_modem.DevicePath().toUtf8() + "\nconnection = at\n");
    }

    // Runs gammu with the arguments; its standard output, and the exit code in code.
    QString Gammu(const QStringList &arguments, int *code)
    {
        QProcess process;
        // HOME points at the temporary folder and LC_ALL fixes a UTF-8 locale, so the output can
        // be matched as UTF-8 text whatever the machine's settings.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        // The config file is passed explicitly with -c, ahead of the test's own arguments.
        process.start(m_gammu,
                      QStringList{QStringLiteral("-c"), m_home.filePath(QStringLiteral("gammurc"))}
                          + arguments);
        // A gammu that has not finished within two minutes is killed and reported with code -1.
        const bool finished = process.waitForFinished(120000);
        if (!finished)
            process.kill();
        *code = finished ? process.exitCode() : -1;
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        // A nonzero exit records a failure carrying both output streams, but the output is still
        // returned so the test can keep checking.
        if (*code != 0)
            ADD_FAILURE() << "gammu " << arguments.join(' ').toStdString() << ": "
                          << output.toStdString() << process.readAllStandardError().toStdString();
        return output;
    }

    QString m_gammu;
    QTemporaryDir m_home;
    ModemSimulator m_modem;
};

} // namespace

TEST_F(GammuClientTest, IdentifiesTheModem)
{
    int code = 0;
    const QString output = Gammu({QStringLiteral("identify")}, &code);
    ASSERT_EQ(code, 0);
    // Model and IMSI are compared with default options, while the IMEI comes from the running
    // simulator, since each simulator has one of its own.
    const ModemOptions defaults;
    EXPECT_TRUE(output.contains(QString::fromLatin1(defaults.model))) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromLatin1(m_modem.Imei()))) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromLatin1(defaults.imsi))) << output.toStdString();
}

TEST_F(GammuClientTest, SendsInPduModeAndTheModemRecordsNumberAndText)
{
    // This text is sent with -unicode, so the simulator must record it with UCS-2 coding.
    const QString unicode = QString::fromUtf8("Grüße aus Köln 日本");
    // 200 digits exceed the 160 septets of one GSM 7-bit message, so this text has to go as two
    // parts.
    const QString longText = QStringLiteral("0123456789").repeated(20);
    int code = 0;
    Gammu({"sendsms", "TEXT", "+4512345678", "-text", "Hello from gammu @ 10:30"}, &code);
    Gammu({"sendsms", "TEXT", "+4512345678", "-unicode", "-text", unicode}, &code);
    Gammu({"sendsms", "TEXT", "+4598765432", "-len", "200", "-text", longText}, &code);

    const QList<SentSms> sent = m_modem.SentMessages();
    // Three sendsms calls give four records, because the long text arrives as two separately sent
    // PDUs.
    ASSERT_EQ(sent.size(), 4);
    for (const SentSms &sms : sent) {
        EXPECT_TRUE(sms.accepted);
        EXPECT_TRUE(sms.pduMode);
    }
    EXPECT_EQ(sent[0].number, "+4512345678");
    EXPECT_EQ(sent[0].text, "Hello from gammu @ 10:30");
    EXPECT_EQ(sent[0].coding, Coding::Gsm7);
    EXPECT_EQ(sent[1].number, "+4512345678");
    EXPECT_EQ(sent[1].text, unicode);
    EXPECT_EQ(sent[1].coding, Coding::Ucs2);
    // The long text went as two parts of one concatenated message.
    EXPECT_EQ(sent[2].number, "+4598765432");
    EXPECT_EQ(sent[2].concatTotal, 2);
    EXPECT_EQ(sent[2].concatSequence, 1);
    EXPECT_EQ(sent[3].concatSequence, 2);
    // The shared reference is what lets a receiver join the two parts back into one text.
    EXPECT_EQ(sent[2].concatReference, sent[3].concatReference);
    EXPECT_EQ(sent[2].text + sent[3].text, longText);
}

TEST_F(GammuClientTest, ReadsAnInjectedMessageFromTheSim)
{
    // The +01:00 offset is what getallsms is expected to print as "10:30:00 2026 +0100" below.
    IncomingSms plain{QStringLiteral("+4587654321"), QStringLiteral("Meeting moved to 11:00"),
                      Coding::Gsm7,
                      QDateTime::fromString("2026-12-12T10:30:00+01:00", Qt::ISODate)};
    IncomingSms unicode{QStringLiteral("+4587654322"), QString::fromUtf8("Tak for sidst, Søren ☺"),
                        Coding::Ucs2,
                        QDateTime::fromString("2026-12-12T10:31:00+01:00", Qt::ISODate)};
    // The test sends no AT+CNMI, so the injected messages are expected to wait on the SIM, where
    // getallsms reads them.
    ASSERT_TRUE(m_modem.InjectSms(plain));
    ASSERT_TRUE(m_modem.InjectSms(unicode));
    int code = 0;
    const QString output = Gammu({QStringLiteral("getallsms")}, &code);
    ASSERT_EQ(code, 0);
    for (const QString &expected :
         {QStringLiteral("\"+4587654321\""), plain.text, QStringLiteral("\"+4587654322\""),
          unicode.text, QStringLiteral("10:30:00 2026 +0100")})
        EXPECT_TRUE(output.contains(expected)) << expected.toStdString() << " in\n"
                                               << output.toStdString();
}
