// The backup, restore and import windows take their folder from this picker. The tree must show
// the folder as a chain from "/" with its subfolders, move by double-clicks exactly as the rules
// say, report a folder that vanished, and never change the working directory of the program
// (every thread of it would follow).
#include "ui/support/modaldriver.h"
#include "ui/support/picture.h"
#include "ui/widgets/choosedirdlg.h"
#include "ui/widgets/directorytree.h"
#include "ui/widgets/drivecombo.h"
#include "ui/widgets/pickerfolder.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vexa::test::ModalDriver;

namespace {

// Data/Reports/{2023, 2024}, Data/{archive, Zeta}, Other under a temporary folder.
class ChooseDirTest : public ::testing::Test
{
protected:
    ChooseDirTest() : m_cwd(QDir::currentPath())
    {
        QDir root(m_root.path());
        for (const char *folder :
             {"Data/Reports/2023", "Data/Reports/2024", "Data/archive", "Data/Zeta", "Other"})
            EXPECT_TRUE(root.mkpath(folder));
        QFile file(root.filePath("Data/notes.txt")); // files are not listed
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        CDriveCombo::SetVolumeLister([this] {
            return std::vector<CDriveCombo::Volume>{{"/", "System"}, {m_root.path(), "Backup"}};
        });
    }
    ~ChooseDirTest() override
    {
        CDriveCombo::SetVolumeLister({});
        EXPECT_EQ(QDir::currentPath(), m_cwd); // the working directory never moves
    }
    QString Path(const QString &relative) const { return m_root.path() + '/' + relative; }
    // The tree as "kind text" lines, indented by depth ("P" path node, "s" subfolder).
    static QStringList Shape(const QTreeWidgetItem *node, int depth = 0)
    {
        QStringList lines;
        lines << QString(depth, ' ')
                     + (CDirectoryTree::Kind(node) == CDirectoryTree::PathNode ? "P " : "s ")
                     + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            lines << Shape(node->child(i), depth + 1);
        return lines;
    }
    // The tree below the temporary folder's node.
    static QStringList Below(CDirectoryTree &tree, const QString &folder)
    {
        QTreeWidgetItem *node = tree.topLevelItem(0);
        for (const QString &part : folder.split('/', Qt::SkipEmptyParts)) {
            if (!node || node->childCount() == 0)
                return {};
            node = node->child(0);
            EXPECT_EQ(node->text(0), part);
        }
        QStringList lines;
        for (int i = 0; node && i < node->childCount(); ++i)
            lines << Shape(node->child(i));
        return lines;
    }
    static QTreeWidgetItem *Find(CDirectoryTree &tree, const QString &text)
    {
        const QList<QTreeWidgetItem *> found
            = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.last();
    }
    static void DoubleClick(CDirectoryTree &tree, const QString &text)
    {
        QTreeWidgetItem *node = Find(tree, text);
        ASSERT_TRUE(node) << text.toStdString();
        tree.scrollToItem(node);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
    }

    QTemporaryDir m_root;
    QString m_cwd;
};

} // namespace

TEST_F(ChooseDirTest, ClickThroughTheTreeAndTakeTheFolder)
{
    ModalDriver driver;
    driver.OnNextDialog<CChooseDirDlg>([&](CChooseDirDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Choose Directory");
        CDirectoryTree &tree = *dialog.Tree();
        auto *path = dialog.findChild<QLineEdit *>("pathEdit");
        ASSERT_TRUE(path);
        EXPECT_TRUE(path->isReadOnly());

        // The chain from "/" to Reports, the subfolders of Reports under it.
        EXPECT_EQ(tree.topLevelItemCount(), 1);
        EXPECT_EQ(tree.topLevelItem(0)->text(0), "/");
        EXPECT_EQ(Below(tree, m_root.path() + "/Data/Reports"), QStringList({"s 2023", "s 2024"}));
        EXPECT_EQ(path->text(), Path("Data/Reports"));
        EXPECT_EQ(dialog.Drives()->currentText(), m_root.path() + " Backup");

        // The last path node already shows its subfolders: nothing changes.
        DoubleClick(tree, "Reports");
        EXPECT_EQ(Below(tree, m_root.path() + "/Data/Reports"), QStringList({"s 2023", "s 2024"}));

        // A path node higher up: the chain below it goes, its subfolders show.
        DoubleClick(tree, "Data");
        EXPECT_EQ(path->text(), Path("Data"));
        EXPECT_EQ(Below(tree, m_root.path() + "/Data"),
                  QStringList({"s archive", "s Reports", "s Zeta"}));

        // A subfolder: it becomes the last path node, its former siblings go.
        DoubleClick(tree, "Reports");
        EXPECT_EQ(path->text(), Path("Data/Reports"));
        EXPECT_EQ(Below(tree, m_root.path() + "/Data"),
                  QStringList({"P Reports", " s 2023", " s 2024"}));
        DoubleClick(tree, "2024");
        EXPECT_EQ(path->text(), Path("Data/Reports/2024"));
        EXPECT_EQ(Below(tree, m_root.path() + "/Data/Reports"), QStringList({"P 2024"}));
        vexa::test::SavePicture(dialog, "choose-directory.png");
        vexa::test::ClickOn(dialog, "okButton");
    });
    CChooseDirDlg dialog(nullptr, Path("Data/Reports"));
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSelectedPath(), Path("Data/Reports/2024"));
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(ChooseDirTest, AFolderRemovedAfterItWasListedIsReported)
{
    ModalDriver driver;
    CChooseDirDlg dialog(nullptr, Path("Data"));
    ASSERT_TRUE(QDir(Path("Data/Zeta")).removeRecursively());
    DoubleClick(*dialog.Tree(), "Zeta");
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Choose Directory");
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              QString("The folder %1 cannot be read.").arg(Path("Data/Zeta")));
    EXPECT_EQ(driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    // The tree went as far as it could: Zeta is the last path node, with nothing under it.
    EXPECT_EQ(Below(*dialog.Tree(), m_root.path() + "/Data"), QStringList({"P Zeta"}));
    EXPECT_EQ(dialog.GetSelectedPath(), Path("Data/Zeta"));
}

TEST_F(ChooseDirTest, ASingleClickChoosesTheFolderWithoutMovingTheTree)
{
    ModalDriver driver;
    driver.OnNextDialog<CChooseDirDlg>([&](CChooseDirDlg &dialog) {
        CDirectoryTree &tree = *dialog.Tree();
        QTreeWidgetItem *node = Find(tree, "2023");
        ASSERT_TRUE(node);
        tree.scrollToItem(node);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        EXPECT_EQ(dialog.findChild<QLineEdit *>("pathEdit")->text(), Path("Data/Reports/2023"));
        EXPECT_EQ(Below(tree, m_root.path() + "/Data/Reports"), QStringList({"s 2023", "s 2024"}))
            << "the tree stays as it was";
        vexa::test::SavePicture(dialog, "choose-directory-click.png");
        vexa::test::ClickOn(dialog, "okButton");
    });
    CChooseDirDlg dialog(nullptr, Path("Data/Reports"));
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSelectedPath(), Path("Data/Reports/2023")) << "not its parent";
}

// A path node the user collapsed and double-clicks becomes the current folder with its
// subfolders listed once: the chain that hung below it does not stay beside them.
TEST_F(ChooseDirTest, ACollapsedPathNodeListsEachSubfolderOnce)
{
    CChooseDirDlg dialog(nullptr, Path("Data/Reports"));
    QTreeWidgetItem *data = Find(*dialog.Tree(), "Data");
    ASSERT_TRUE(data);
    data->setExpanded(false);
    DoubleClick(*dialog.Tree(), "Data");
    EXPECT_EQ(Below(*dialog.Tree(), m_root.path() + "/Data"),
              QStringList({"s archive", "s Reports", "s Zeta"}));
    EXPECT_EQ(dialog.GetSelectedPath(), Path("Data"));
}

TEST_F(ChooseDirTest, ADriveThatCannotBeReadIsRefusedAndAReadableOneIsShownFromItsRoot)
{
    QTemporaryDir gone;
    const QString goneRoot = gone.path();
    gone.remove();
    CDriveCombo::SetVolumeLister([&] {
        return std::vector<CDriveCombo::Volume>{{m_root.path(), "Backup"}, {goneRoot, ""}};
    });
    ModalDriver driver;
    CChooseDirDlg dialog(nullptr, Path("Other"));
    CDriveCombo &drives = *dialog.Drives();
    const int goneIndex = drives.findData(goneRoot);
    ASSERT_GE(goneIndex, 0);
    drives.setCurrentIndex(goneIndex);
    Q_EMIT drives.activated(goneIndex);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Drive " + goneRoot + ": is not ready.");
    EXPECT_EQ(driver.MessageBoxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(drives.currentData().toString(), m_root.path()); // the previous drive stays
    EXPECT_EQ(dialog.GetSelectedPath(), Path("Other"));

    const int rootIndex = drives.findData(m_root.path());
    drives.setCurrentIndex(rootIndex);
    Q_EMIT drives.activated(rootIndex);
    EXPECT_EQ(dialog.GetSelectedPath(), m_root.path());
    EXPECT_EQ(Below(*dialog.Tree(), m_root.path()), QStringList({"s Data", "s Other"}));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("pathEdit")->text(), m_root.path());
}

// The pickers never open in the folder the program was started from (a launcher starts it
// anywhere) and never list hidden folders: they open in the folder last chosen in this run, a
// folder picker's or a file dialog's, else in the home folder.
TEST_F(ChooseDirTest, PickersStartAtTheLastFolderChosenElseAtHomeWithoutHiddenFolders)
{
    ASSERT_TRUE(QDir(m_root.path()).mkpath("Data/.config"));
    QFile hiddenFile(Path("Data/Reports/.lock"));
    ASSERT_TRUE(hiddenFile.open(QIODevice::WriteOnly));
    const auto restore = qScopeGuard([home = qgetenv("HOME")] {
        qputenv("HOME", home);
        vexa::ui::ForgetPickedFolder();
    });
    qputenv("HOME", Path("Data").toUtf8());
    vexa::ui::ForgetPickedFolder();

    ModalDriver driver;
    {
        CChooseDirDlg first;
        EXPECT_EQ(first.GetSelectedPath(), Path("Data")) << "nothing chosen yet: home";
        EXPECT_EQ(Below(*first.Tree(), m_root.path() + "/Data"),
                  QStringList({"s archive", "s Reports", "s Zeta"}))
            << "no hidden folder";
        driver.OnNextDialog<CChooseDirDlg>([&](CChooseDirDlg &dialog) {
            DoubleClick(*dialog.Tree(), "Reports");
            vexa::test::ClickOn(dialog, "okButton");
        });
        ASSERT_EQ(first.exec(), QDialog::Accepted);
    }
    CChooseDirDlg second;
    EXPECT_EQ(second.GetSelectedPath(), Path("Data/Reports")) << "the folder chosen last";
    CChooseDirDlg cancelled;
    EXPECT_EQ(cancelled.GetSelectedPath(), Path("Data/Reports"));

    // A file dialog opens there too, lists no hidden entry, and its choice moves the next start.
    QString openedIn;
    bool listsHidden = true;
    driver.OnNextDialog<QFileDialog>([&](QFileDialog &chooser) {
        openedIn = chooser.directory().absolutePath();
        listsHidden = chooser.filter().testFlag(QDir::Hidden);
        vexa::test::SaveAs(chooser, Path("Other/list.csv"));
    });
    QFileDialog chooser;
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(vexa::ui::RunFileDialog(chooser), QStringList{Path("Other/list.csv")});
    EXPECT_EQ(openedIn, Path("Data/Reports"));
    EXPECT_FALSE(listsHidden);
    CChooseDirDlg afterFile;
    EXPECT_EQ(afterFile.GetSelectedPath(), Path("Other"));

    // A folder chosen and removed since is no place to start: home again.
    ASSERT_TRUE(QDir(Path("Other")).removeRecursively());
    CChooseDirDlg afterRemoval;
    EXPECT_EQ(afterRemoval.GetSelectedPath(), Path("Data"));
}
