// A new data folder starts from the General.ini the program carries: it must name every setting
// the resource handler reads and give the same values as no file at all, or a fresh install
// would start differently from a missing file.
#include "app/defaultfiles.h"
#include "core/resourcehandler.h"
#include "platform/datasourcelock.h"
#include "platform/inifile.h"
#include "support/tempdatafolder.h"

#include <gtest/gtest.h>

TEST(DefaultGeneralIni, NamesEverySettingWithTheBuiltInDefaults)
{
    vexa::test::TempDataFolder folder;
    const std::vector<std::pair<const char *, QStringList>> keys{
        {"General",
         {"StartMode", "Sound", "Title", "PointsPerReferral", "CommonAddrBk", "ShowIncomingAlert"}},
        {"HTTPSMS",
         {"HasHTTPSMS", "Username", "Password", "Sender", "Server", "Object", "Port", "UseTLS",
          "DefaultDevice"}},
        {"Forbidden Period", {"DoNotSend", "FromHour", "FromMin", "ToHour", "ToMin"}},
        {"IgnoreDNC", {"Scheduler", "EventManager", "ApptBk", "ARS"}},
        {"AccessControl", {"Startup", "ExpAddrBk", "DelTrans", "DelAcct", "QueryAcct"}},
        {"LetterHead", {"CpyNameSize", "CompanyName", "AddrName", "CpyColor"}},
        {"Accounts", {"TaxStatus", "NumOfTax"}},
        {"AccountTax", {"TaxPercent1", "TaxName1", "TaxPercent2", "TaxName2"}},
        {"Debug", {"DebugOn"}},
        {"RemoteSMSRequest", {"ServiceURL"}},
        {"Database", {"StaleLockSeconds"}},
    };
    CResourceHandler &handler = *CResourceHandler::GetInstance();
    handler.LoadSettings(); // no file yet
    const auto snapshot = [&handler] {
        return QStringList{QString::number(handler.GetStartMode()),
                           QString::number(handler.GetShowIncomingAlert()),
                           QString::number(handler.GetForbiddenFromHour()),
                           QString::number(handler.GetForbiddenToHour()),
                           QString::number(handler.GetDoNotSend()),
                           QString::number(handler.GetHasHTTPSMS()),
                           QString::number(handler.GetHTTPSMSUseTLS()),
                           handler.GetTitle(),
                           QString::number(vexa::platform::DataSourceLock::SilenceLimit().count())};
    };
    const QStringList withoutFile = snapshot();

    ASSERT_TRUE(vexa::platform::DataFolder::Ensure(DefaultDataFiles()));
    for (const auto &[section, names] : keys)
        for (const QString &key : names)
            EXPECT_TRUE(vexa::platform::IniFile::Read(folder.File("General.ini"), section, key))
                << section << " " << key.toStdString();
    handler.LoadSettings();
    EXPECT_EQ(snapshot(), withoutFile);
    CResourceHandler::Release();
}

// TLS is found where the settings are read: beside the gateway's keys, and in the words on the
// scanner's service address.
TEST(DefaultGeneralIni, TheCommentsTellOfTLS)
{
    QByteArray shipped;
    for (const auto &file : DefaultDataFiles())
        if (file.name == "General.ini")
            shipped = file.contents;
    const QString text = QString::fromUtf8(shipped);
    const qsizetype gateway = text.indexOf("[HTTPSMS]");
    const qsizetype useTLS = text.indexOf("\nUseTLS=0\n");
    ASSERT_GE(gateway, 0);
    EXPECT_GT(useTLS, gateway);
    EXPECT_LT(useTLS, text.indexOf("\n[", gateway + 1)) << "in the gateway's section";
    EXPECT_TRUE(text.contains("; UseTLS=1 speaks to the gateway over https:// with its certificate "
                              "checked"));
    EXPECT_TRUE(text.contains("an https:// address (its certificate is checked"));
    EXPECT_FALSE(text.contains("(an http:// address)"));
}
