#pragma once

#include <QString>

namespace vexa::test {

// A folder seen through a bindfs mount of its own (a FUSE file system), as each PC sees a network
// share through its own mount: a file lock taken through one mount is not seen through another,
// as on a share whose locks stay on each client. Unmounted when the object goes, whatever the test
// did meanwhile.
class BindfsMount
{
public:
    explicit BindfsMount(const QString &folder);
    ~BindfsMount();
    BindfsMount(const BindfsMount &) = delete;
    BindfsMount &operator=(const BindfsMount &) = delete;

    bool IsMounted() const { return m_mounted; }
    // Where the folder is seen.
    QString Path() const { return m_path; }
    QString File(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    // Why it is not mounted: no FUSE here, no bindfs, or mounting not allowed.
    QString WhyNot() const { return m_whyNot; }

private:
    QString m_path;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace vexa::test
