#include "sharedfilesystem.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace vexa::platform {

namespace {

// -1: the file system decides; 0: local; 1: shared.
std::atomic<int> g_kindForTests{-1};

// File systems of other machines, or of a program (FUSE: sshfs, bindfs, GlusterFS, s3fs, ...),
// by statfs's f_type. Cluster file systems that lock across their nodes (GFS2, OCFS2) are not
// among them.
constexpr unsigned long kShared[] = {
    NFS_SUPER_MAGIC,  SMB_SUPER_MAGIC,  CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC,
    FUSE_SUPER_MAGIC, V9FS_MAGIC,       CEPH_SUPER_MAGIC, AFS_SUPER_MAGIC,
    AFS_FS_MAGIC,     CODA_SUPER_MAGIC, NCP_SUPER_MAGIC,
    0x0BD00BD0, // Lustre
    0x19830326, // OrangeFS
    0x47504653, // GPFS
};

bool Shared(const struct statfs &info)
{
    // f_type is signed on some architectures; the magic numbers are 32-bit.
    const auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL;
    for (const unsigned long shared : kShared)
        if (type == shared)
            return true;
    return false;
}

} // namespace

bool OnSharedFileSystem(int fd)
{
    if (const int kind = g_kindForTests.load(); kind >= 0)
        return kind == 1;
    struct statfs info
    {
    };
    return ::fstatfs(fd, &info) == 0 && Shared(info);
}

bool OnSharedFileSystem(const QString &path)
{
    if (const int kind = g_kindForTests.load(); kind >= 0)
        return kind == 1;
    struct statfs info
    {
    };
    const QFileInfo file(path);
    const QString existing = file.exists() ? path : file.absolutePath();
    return ::statfs(QFile::encodeName(existing).constData(), &info) == 0 && Shared(info);
}

FileSystemKindForTests::FileSystemKindForTests(bool shared)
{
    g_kindForTests = shared ? 1 : 0;
}

FileSystemKindForTests::~FileSystemKindForTests()
{
    g_kindForTests = -1;
}

} // namespace vexa::platform
