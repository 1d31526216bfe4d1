/*
 * Gives each test its own settings folder, filled from the start copies, and runs the managers on
 * it through a startup sequence. It then compares the files left behind with golden or start
 * copies. The constructor copies every `*.ini` from files/start into `m_folder`. `WriteKey` edits
 * those copies before `Start`. `Start` loads them into the resource handler singleton, sets the
 * mode and runs the sequence's `Init`. `Stop`, which the destructor also calls, waits for pool
 * work, cleans up the sequence and releases the handler. The sheet helpers find widgets by object
 * name.
 */
#include "configfixture.h"

#include "platform/inifile.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace vexa::test {

namespace {

QString FilesDir()
{
    // `VEXA_CONFIG_TEST_FILES` is expanded into a string literal, and the start/ and golden/
    // folders are taken relative to it.
    return QStringLiteral(VEXA_CONFIG_TEST_FILES);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing copy compares as empty
    // text rather than stopping the run.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ConfigTest::ConfigTest()
{
    // Every test starts from byte-identical copies of the start files, so the golden comparisons
    // see only what the test itself changed.
    for (const QString &name : SettingsFiles())
        m_folder.WriteFile(name, StartFile(name));
}

ConfigTest::~ConfigTest()
{
    Stop();
}

void ConfigTest::Stop()
{
    // A credit query still on its way must end before the managers go.
    QThreadPool::globalInstance()->waitForDone();
    // `CleanUp` runs only if `Start` built a sequence, and it runs before `Release` so the
    // managers shut down while the handler instance still exists.
    if (m_sequence)
        m_sequence->CleanUp(*CResourceHandler::GetInstance());
    m_sequence.reset();
    CResourceHandler::Release();
}

QStringList ConfigTest::SettingsFiles()
{
    // Only regular `.ini` files are listed, sorted by name, so the comparisons and the map from
    // `Files()` always go through the files in the same order.
    return QDir(FilesDir() + "/start").entryList({"*.ini"}, QDir::Files, QDir::Name);
}

QByteArray ConfigTest::StartFile(const QString &name)
{
    return ReadAll(FilesDir() + "/start/" + name);
}

void ConfigTest::WriteKey(const QString &file, const QString &section, const QString &key,
                          const QString &value) const
{
    // An `ASSERT` failure here ends only this helper, not the calling test, but it is still
    // reported.
    ASSERT_TRUE(vexa::platform::IniFile::Write(m_folder.File(file), section, key, value));
}

QString ConfigTest::Key(const QString &file, const QString &section, const QString &key) const
{
    return vexa::platform::IniFile::Read(m_folder.File(file), section, key).value_or("<none>");
}

void ConfigTest::Start(int mode, std::unique_ptr<IManagerStep> eimStep)
{
    CResourceHandler *handler = CResourceHandler::GetInstance();
    // Settings are loaded before the mode is set and before any step runs, so the managers see the
    // files exactly as `WriteKey` left them.
    handler->LoadSettings();
    handler->SetMode(mode);
    auto steps = StandardManagerSteps();
    if (eimStep) {
        // Every standard step in the EIManager slot is removed, and the given step is appended at
        // the end of the list.
        std::erase_if(steps,
                      [](const auto &step) { return step->Slot() == ManagerSlot::EIManager; });
        steps.push_back(std::move(eimStep));
    }
    m_sequence = std::make_unique<StartupSequence>(std::move(steps), StartupUi{});
    // `m_sequence` is assigned before `Init` is checked, so a failed `Init` still gets its cleanup
    // from `Stop`.
    ASSERT_EQ(m_sequence->Init(*handler, mode), 0);
}

void ConfigTest::ExpectFilesAsGolden(const QString &caseName) const
{
    const QString goldenDir = FilesDir() + "/golden/" + caseName;
    // Golden copies are written only for a named case when `VEXA_WRITE_GOLDEN` parses as a nonzero
    // integer. `ExpectFilesUnchanged` passes an empty name, so it never writes.
    const bool write = !caseName.isEmpty() && qEnvironmentVariableIntValue("VEXA_WRITE_GOLDEN");
    if (write)
        QDir().mkpath(goldenDir);
    for (const QString &name : SettingsFiles()) {
        const QByteArray now = m_folder.ReadFile(name);
        const QString goldenPath = goldenDir + "/" + name;
        if (write) {
            QFile file(goldenPath);
            // Only files that differ from their start copy get a golden copy. In later
            // comparisons, an unchanged file falls back to its start copy.
            if (now != StartFile(name) && file.open(QIODevice::WriteOnly))
                file.write(now);
            continue;
        }
        const bool hasGolden = !caseName.isEmpty() && QFile::exists(goldenPath);
        // For example, if case X has only golden/X/EIM.ini, then EIM.ini is compared with that
        // file and every other settings file is compared with its start copy.
        const QByteArray expected = hasGolden ? ReadAll(goldenPath) : StartFile(name);
        // The bytes are compared as `std::string` so that gtest prints both texts when they
        // differ.
        EXPECT_EQ(now.toStdString(), expected.toStdString())
            << name.toStdString()
            << (hasGolden ? " differs from its golden copy in "
                          : " changed, though no golden copy in ")
            << goldenDir.toStdString();
    }
}

std::map<QString, QByteArray> ConfigTest::Files() const
{
    std::map<QString, QByteArray> files;
    for (const QString &name : SettingsFiles())
        files[name] = m_folder.ReadFile(name);
    return files;
}

std::unique_ptr<CConfigSheet> ConfigTest::OpenSheet()
{
    auto sheet = std::make_unique<CConfigSheet>();
    sheet->show();
    return sheet;
}

CCfgPage *ConfigTest::Select(CConfigSheet &sheet, vexa::ui::config::PageKind kind)
{
    QTreeWidgetItem *item = sheet.PageItem(kind);
    EXPECT_TRUE(item) << vexa::ui::config::PageCaption(kind).toStdString();
    // If the page kind has no tree item, nothing is selected and the page already current is
    // returned.
    if (item)
        sheet.Tree()->setCurrentItem(item);
    return sheet.CurrentPage();
}

void ConfigTest::Click(QWidget &root, const char *name)
{
    // A missing control has already been reported by `Find`, so the click is skipped and the test
    // goes on.
    if (auto *button = Find<QAbstractButton>(root, name))
        button->click();
}

void ConfigTest::Type(QWidget &root, const char *name, const QString &text)
{
    if (auto *edit = Find<QLineEdit>(root, name)) {
        // Selecting everything first makes `insert` replace the whole text instead of adding at
        // the cursor.
        edit->selectAll();
        edit->insert(text);
    }
}

} // namespace vexa::test
