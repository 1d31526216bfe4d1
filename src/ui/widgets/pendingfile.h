#pragma once

#include <QString>

namespace vexa::ui {

// A report written under a temporary name beside its file and put in the file's place only once
// it is complete: a report that is cancelled or fails leaves no file behind, and an older report
// at that name stays whole until the new one replaces it. The writers make the file at Path().
class PendingFile
{
public:
    PendingFile(const QString &target, const QString &suffix);
    ~PendingFile(); // removes the file unless it was put in place
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Empty when no file can be made in the target's folder.
    QString Path() const { return m_path; }
    // Renames the file over the target; false with the reason when that fails.
    bool PutInPlace(QString &error);

private:
    QString m_target;
    QString m_path;
    bool m_placed = false;
};

} // namespace vexa::ui
