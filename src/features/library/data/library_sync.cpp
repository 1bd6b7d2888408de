/*
 * Implements the LibrarySync port with the system calls fsync and syncfs. Folder calls share one
 * helper that opens the folder, syncs it and closes it again.
 */
#include "features/library/data/library_sync.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace korvel {

namespace {

class SystemLibrarySync final : public LibrarySync {
public:
    int syncFile(int fd, const QString&) override { return ::fsync(fd) == 0 ? 0 : errno; }
    int syncFolder(const QString& folder) override { return onFolder(folder, &::fsync); }
    int syncFileSystem(const QString& folder) override { return onFolder(folder, &::syncfs); }

private:
    static int onFolder(const QString& folder, int (*sync)(int))
    {
        // O_DIRECTORY makes the open fail for anything that is not a folder, and that errno is the
        // answer.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        // Kept before close, which may set errno itself.
        const int error = sync(fd) == 0 ? 0 : errno;
        ::close(fd);
        return error;
    }
};

} // namespace

std::shared_ptr<LibrarySync> systemLibrarySync()
{
    static const std::shared_ptr<LibrarySync> system = std::make_shared<SystemLibrarySync>();
    return system;
}

} // namespace korvel
