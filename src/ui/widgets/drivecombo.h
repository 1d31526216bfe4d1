#pragma once

#include <QComboBox>
#include <functional>
#include <vector>

// The "Drive : " list of the directory picker: the mounted volumes, by their root folder and
// name, sorted. The root is each item's data (Qt::UserRole).
class CDriveCombo : public QComboBox
{
    Q_OBJECT
public:
    struct Volume
    {
        QString root;
        QString name;
    };
    using VolumeLister = std::function<std::vector<Volume>()>;

    explicit CDriveCombo(QWidget *parent = nullptr);

    // Lists the volumes and selects the one holding the folder; false, with a message, when the
    // system lists none.
    bool Fill(const QString &folder);
    // Whether the item's volume can be read; when not, says "Drive %s: is not ready.".
    bool CheckDrive(int index);
    // Selects the item of the volume root.
    void SelectDrive(const QString &root);
    QString RootAt(int index) const { return itemData(index).toString(); }

    // The volumes the system has mounted; tests put their own in.
    static std::vector<Volume> MountedVolumes();
    static void SetVolumeLister(VolumeLister lister);
};
