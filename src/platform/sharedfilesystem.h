#pragma once

#include <QString>

namespace vexa::platform {

// Whether an open file lies on a network or FUSE file system (NFS, SMB/CIFS, FUSE, 9P, Ceph, AFS
// and the like). There a file lock another PC holds may never reach this one: some mounts keep
// each client's locks on that client.
bool OnSharedFileSystem(int fd);
// The same for a path: the file, or where it does not exist yet, the folder it would be made in.
bool OnSharedFileSystem(const QString &path);

// While one lives, every file counts as lying on a shared file system (or on a local one): for
// tests, which cannot mount a share on every machine.
class FileSystemKindForTests
{
public:
    explicit FileSystemKindForTests(bool shared);
    ~FileSystemKindForTests();
    FileSystemKindForTests(const FileSystemKindForTests &) = delete;
    FileSystemKindForTests &operator=(const FileSystemKindForTests &) = delete;
};

} // namespace vexa::platform
