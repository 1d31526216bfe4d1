/*
 * Fills the drive list from the mounted volumes, or from a lister that tests install, and finds
 * the volume holding a folder. Each item shows the root, followed by the volume name when there is
 * one, and keeps the root as its data. RootAt, SelectDrive and CheckDrive read that root back.
 */
#include "drivecombo.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStorageInfo>

namespace {

// One lister serves the whole process; while it is empty, MountedVolumes asks QStorageInfo
// instead.
CDriveCombo::VolumeLister &Lister()
{
    static CDriveCombo::VolumeLister lister;
    return lister;
}

// Whether the folder lies on the volume with that root.
bool Holds(const QString &root, const QString &folder)
{
    // The root gets a trailing slash before the prefix test, so root /mnt/a does not claim
    // /mnt/ab. A root already ending in a slash, such as /, is used as it is.
    return folder == root || folder.startsWith(root.endsWith(u'/') ? root : QString(root + u'/'));
}

} // namespace

CDriveCombo::CDriveCombo(QWidget *parent) : QComboBox(parent) {}

std::vector<CDriveCombo::Volume> CDriveCombo::MountedVolumes()
{
    if (Lister())
        return Lister()();
    std::vector<Volume> volumes;
    // Volumes whose root is not a folder are left out.
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes())
        if (storage.isValid() && QFileInfo(storage.rootPath()).isDir())
            volumes.push_back({storage.rootPath(), storage.name()});
    return volumes;
}

void CDriveCombo::SetVolumeLister(VolumeLister lister)
{
    Lister() = std::move(lister);
}

bool CDriveCombo::Fill(const QString &folder)
{
    clear();
    std::vector<Volume> volumes = MountedVolumes();
    if (volumes.empty()) {
        QMessageBox::critical(this, QStringLiteral("GetLastError - GetLogicalDrives failed"),
                              QStringLiteral("No mounted volume was found."));
        return false;
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume &a, const Volume &b) { return a.root < b.root; });
    for (const Volume &volume : volumes)
        addItem(volume.name.isEmpty() ? volume.root : volume.root + u' ' + volume.name,
                volume.root);
    // The volume holding the folder is the one with the longest root that leads to it.
    int best = -1;
    // Example: with roots /, /home and /home/x and the folder /home/x/docs, all three match and
    // /home/x, the longest, is chosen. If none matches, best stays -1 and no item is current.
    for (int i = 0; i < count(); ++i)
        if (Holds(RootAt(i), folder) && (best < 0 || RootAt(i).size() > RootAt(best).size()))
            best = i;
    setCurrentIndex(best);
    return true;
}

bool CDriveCombo::CheckDrive(int index)
{
    const QString root = RootAt(index);
    const QFileInfo info(root);
    if (info.isDir() && info.isReadable() && info.isExecutable())
        return true;
    QMessageBox::warning(this, QStringLiteral("Error"),
                         QStringLiteral("Drive %1: is not ready.").arg(root));
    return false;
}

void CDriveCombo::SelectDrive(const QString &root)
{
    // A root not in the list leaves the selection unchanged.
    const int index = findData(root);
    if (index >= 0)
        setCurrentIndex(index);
}
