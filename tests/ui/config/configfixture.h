#pragma once

#include "core/resourcehandler.h"
#include "startupsequence.h"
#include "support/tempdatafolder.h"
#include "ui/config/cfgpage.h"
#include "ui/config/configsheet.h"
#include "ui/support/modaldriver.h"

#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace vexa::test {

// A data folder holding the settings files of tests/ui/config/files/start, and every manager
// started on it as the program starts them, so the pages read and write through the real
// owners. Golden copies of the files after a change live in files/golden/<case>/; setting
// VEXA_WRITE_GOLDEN=1 writes them from the current run instead of comparing (then read them).
class ConfigTest : public ::testing::Test
{
protected:
    ConfigTest();
    ~ConfigTest() override;

    // Starts the managers in that mode; a step given replaces the external interface manager's.
    void Start(int mode = CResourceHandler::Standalone,
               std::unique_ptr<IManagerStep> eimStep = nullptr);
    // Stops every manager and releases the resource handler (the destructor does it too).
    void Stop();
    // Sets keys of a settings file before Start.
    void WriteKey(const QString &file, const QString &section, const QString &key,
                  const QString &value) const;
    QString Key(const QString &file, const QString &section, const QString &key) const;

    static QByteArray StartFile(const QString &name);
    static QStringList SettingsFiles();
    // Every settings file equals its golden copy of the case, or its start copy where the case
    // has none.
    void ExpectFilesAsGolden(const QString &caseName) const;
    void ExpectFilesUnchanged() const { ExpectFilesAsGolden(QString()); }
    // The settings files as they are now.
    std::map<QString, QByteArray> Files() const;

    // A shown sheet on the handler's mode and gateway switch.
    std::unique_ptr<CConfigSheet> OpenSheet();
    // Selects the page as a user does in the tree; the page selected afterwards.
    static CCfgPage *Select(CConfigSheet &sheet, vexa::ui::config::PageKind kind);
    template <class Control> static Control *Find(QWidget &root, const char *name)
    {
        auto *control = root.findChild<Control *>(QLatin1String(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    static void Click(QWidget &root, const char *name);
    // Replaces the text of a line edit as typing would (textEdited and textChanged).
    static void Type(QWidget &root, const char *name, const QString &text);

    TempDataFolder m_folder;
    ModalDriver m_driver;

private:
    std::unique_ptr<StartupSequence> m_sequence;
};

} // namespace vexa::test
