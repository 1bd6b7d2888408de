/*
 * Answers questions about the volume of a path that may not exist yet, such as a planned output
 * file. probePath() first climbs to something that exists, and the free space and identity calls
 * then ask the system about that place. Their blocking file calls run on a worker.
 * outputReservations() adds the shared ledger, which asks through DiskVolumes and so comes back to
 * these same functions.
 */
#include "core/services/disk_space/disk_space_service.h"

#include "core/logging/app_logger.h"
#include "core/services/disk_space/disk_space_reservation_ledger.h"
#include "core/services/disk_space/disk_volumes.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace korvel {

// With only /data present, /data/new/film.mp4 is tried first, then /data/new, then /data, which is
// returned. A relative path is resolved against the working directory.
std::optional<QString> DiskSpaceService::probePath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return std::nullopt;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (true) {
        struct stat st {};
        // stat follows links, so a dangling link does not count as existing.
        if (::stat(QFile::encodeName(current).constData(), &st) == 0)
            return current;
        const QString parent = QFileInfo(current).dir().absolutePath();
        // The root is its own parent, which ends the climb.
        if (parent == current)
            return std::nullopt;
        current = parent;
    }
}

QCoro::Task<std::optional<qint64>> DiskSpaceService::freeBytesAt(QString path)
{
    auto work = [path]() -> std::optional<qint64> {
        const auto probe = probePath(path);
        if (!probe)
            return std::nullopt;
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(*probe).constData(), &st) != 0)
            throw std::runtime_error(std::string("statvfs: ") + std::strerror(errno));
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks
        // of 4096 give 4096000 bytes. Both are widened before multiplying.
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    };
    try {
        co_return co_await runOnWorker(std::move(work));
    } catch (const std::exception& error) {
        // A failed system call is logged and becomes none; a path without an existing ancestor
        // gives none silently.
        appLogger().warning(QStringLiteral("DiskSpaceService.freeBytesAt failed: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

// None means unknown, which callers must keep apart from false. Exactly the required bytes are
// enough.
QCoro::Task<std::optional<bool>> DiskSpaceService::hasEnoughSpace(QString path, qint64 requiredBytes)
{
    const std::optional<qint64> free = co_await freeBytesAt(std::move(path));
    if (!free)
        co_return std::nullopt;
    co_return *free >= requiredBytes;
}

QCoro::Task<std::optional<QString>> DiskSpaceService::volumeIdentityAt(QString path)
{
    auto findProbe = [path] { return probePath(path); };
    const std::optional<QString> probe = co_await runOnWorker(std::move(findProbe));
    if (!probe)
        co_return std::nullopt;
    auto identity = diskVolumeIdentity(*probe);
    co_return co_await std::move(identity);
}

const std::shared_ptr<DiskSpaceReservationLedger>& DiskSpaceService::outputReservations()
{
    // Built on the first call and kept for the process. One DiskVolumes object serves as both
    // probes.
    static const auto ledger = [] {
        const auto volumes = std::make_shared<const DiskVolumes>();
        return std::make_shared<DiskSpaceReservationLedger>(volumes, volumes);
    }();
    return ledger;
}

} // namespace korvel
