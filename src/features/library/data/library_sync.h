#pragma once

#include <QString>
#include <memory>

namespace korvel {

// How library changes wait for the disk, as a port: a test counts the
// waits, sees where they fall between the database's steps, and fails one.
// Each answers the errno of a failure, 0 when the data is on the disk.
class LibrarySync {
public:
    virtual ~LibrarySync() = default;
    // The data of the open file `fd`, named `path`.
    virtual int syncFile(int fd, const QString& path) = 0;
    // The entries of `folder` itself.
    virtual int syncFolder(const QString& folder) = 0;
    // Every write of the file system holding `folder`.
    virtual int syncFileSystem(const QString& folder) = 0;
};

// The kernel's own fsync and syncfs.
std::shared_ptr<LibrarySync> systemLibrarySync();

} // namespace korvel
