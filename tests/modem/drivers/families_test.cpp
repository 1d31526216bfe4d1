// The iWOW, Telton and text-mode families run the one send loop and decoder with their profiles:
// each must say exactly its own dialogue to a modem (checked on the simulator's transcript, with
// the pauses shortened in proportion), keep its confirmation waits, and keep the faults of the old
// drivers mended: text mode writing numbers and texts raw, reading text lines as responses, and
// Telton ignoring the pause and the forbidden period.
#include "modem/iwow3800gsmterminal.h"
#include "modem/teltonterminal.h"
#include "modem/wcgsmterminal.h"
#include "modemsim/smspdu.h"
#include "platform/clock.h"
#include "support/waituntil.h"
#include "terminalfixture.h"

using namespace std::chrono_literals;
using vexa::modemsim::TranscriptEntry;
using vexa::test::WaitUntil;

namespace {

class FamilyTest : public vexa::test::TerminalTest
{
public:
    // The driver of a family, its profile's pauses divided by divisor.
    template <class Driver>
    void Use(ModemProfile profile, const QString &modelName, int divisor = 10)
    {
        profile.Shorten(divisor);
        m_profile = profile;
        model = modelName;
        make = [this](const GSMTerminalServices &s) -> std::unique_ptr<CWcPDUGSMTerminal> {
            return std::make_unique<Driver>(s, m_profile);
        };
    }

protected:
    const ModemProfile &Profile() const { return m_profile; }
    QStringList Commands() const
    {
        QStringList out;
        for (const QByteArray &line : modem.CommandLines())
            out << QString::fromLatin1(line);
        return out;
    }
    // The first write of the terminal at or after `from` that holds the bytes.
    std::optional<TranscriptEntry> Written(const QByteArray &bytes, qsizetype from = 0) const
    {
        const auto transcript = modem.Transcript();
        for (qsizetype i = from; i < transcript.size(); ++i)
            if (!transcript[i].fromModem && transcript[i].bytes.contains(bytes))
                return transcript[i];
        return std::nullopt;
    }
    QByteArray Pdu(const QString &sender, const QString &text, bool concat = false) const
    {
        vexa::modemsim::IncomingSms sms;
        sms.sender = sender;
        sms.text = concat ? QString(200, 'c') : text;
        sms.concatenated = concat;
        return vexa::modemsim::SmsPdu::EncodeDeliver(sms, "+4591000000", 1).first();
    }

private:
    ModemProfile m_profile;
};

QStringList Expected(const ModemProfile &profile)
{
    QStringList out{"AT"};
    for (const auto &step : profile.opening)
        out << QString::fromLatin1(step.command.trimmed());
    return out;
}

} // namespace

// One case per family: its driver, its model, what its part's two writes hold.
struct FamilyCase
{
    const char *name;
    std::function<void(FamilyTest &)> use;
    QByteArray head, body;
};

const FamilyCase Families[] = {
    {"iWOW",
     [](FamilyTest &t) { t.Use<CIWow3800GSMTerminal>(ModemProfile::IWow3800(), "iWOW"); },
     "AT+CMGS=", "\x1a"},
    {"Telton",
     [](FamilyTest &t) { t.Use<CTeltonTerminal>(ModemProfile::Telton(), "Undefined"); },
     "AT+CMGS=", "\x1a"},
    {"TextMode",
     [](FamilyTest &t) {
         t.Use<CWcGSMTerminal>(ModemProfile::TextMode(true), "WAVECOM WIRELESS CPU");
     },
     "AT+CMGS=+4587654321\r", "Hello there\x1a"},
};

class FamilyDialogueTest : public FamilyTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FamilyDialogueTest, OpensSendsAPartInTwoWritesAndCloses)
{
    const FamilyCase &c = Families[GetParam()];
    c.use(*this);
    Open();
    const qsizetype opened = Commands().size();
    EXPECT_EQ(Commands(), Expected(Profile()));
    terminal->PutOutBox(Item("Hello there", {"+4587654321"}));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; }, 10s));
    EXPECT_EQ(Rows()[0].Success, 1);
    ASSERT_EQ(modem.SentMessages().size(), 1);
    EXPECT_EQ(modem.SentMessages()[0].number, "+4587654321");
    EXPECT_EQ(modem.SentMessages()[0].text, "Hello there");
    // The part's two writes, the second once the part pause has passed.
    const auto head = Written(c.head);
    ASSERT_TRUE(head) << modem.TranscriptText().toStdString();
    const auto body = Written(c.body);
    ASSERT_TRUE(body);
    // Arrival times carry the simulator's reading delay: a tenth of the pause is allowed.
    EXPECT_GE(body->at - head->at, Profile().partPause * 9 / 10);
    EXPECT_FALSE(head->bytes.contains('\x1a')) << "the body went with the command line";
    Stop();
    const QStringList after = Commands().mid(opened);
    ASSERT_EQ(after.size(), 2) << after.join(" | ").toStdString();
    EXPECT_TRUE(after[0].startsWith("AT+CMGS="));
    EXPECT_EQ(after[1], "AT+CNMI=0,0,0,0,0");
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyDialogueTest, ::testing::Range(0, 3),
                         [](const auto &info) { return std::string(Families[info.param].name); });
