/*
 * Creates, recognises, measures and deletes the folders yt-dlp works in, below one private root.
 * createAttemptFolder checks the root before it makes a folder, and discardTempDownload deletes
 * one only after belongsTo accepts it. cleanupTempDownloads sweeps by age whatever is left, so
 * callers must name the entries it has to keep. Deletions run on a worker with the values they
 * need copied in, while the byte counts run on the calling thread.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_workspaces.h"

#include "features/ytdlp/data/recovery/youtube_recovery_checkpoint.h"

#include "core/platform/private_folder.h"
#include "core/platform/timer_source.h"
#include "core/utils/files/worker.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {
// Purely textual: dots and doubled slashes are resolved, symbolic links are not.
QString normalized(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Sums the apparent file sizes, subfolders included. Links are neither counted nor followed, so
// data outside the folder stays out of the total.
template <class Accept> qint64 bytesMatching(const QString& folder, Accept accept) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (accept(it.fileName())) {
            total += it.fileInfo().size();
        }
    }
    return total;
}

bool isPartial(const QString& name) {
    // Recovery checkpoints are copies of partials, not partial media of their own.
    return (name.endsWith(QLatin1String(".part")) || name.contains(QLatin1String(".part-Frag"))) &&
           !YouTubeRecoveryCheckpoint::isInternalArtifactName(name);
}

bool isIntermediate(const QString& name) {
    // Matches a format tag before the final extension: "clip.f137.mp4" matches, "clip.mp4" does
    // not.
    static const QRegularExpression perFormat(QStringLiteral("\\.f[0-9A-Za-z_-]+\\.[A-Za-z0-9]+$"));
    return isPartial(name) || name.contains(QLatin1String(".temp.")) || perFormat.match(name).hasMatch() ||
           name.endsWith(QLatin1String(".ytdl"));
}
} // namespace

YtDlpWorkspaces::YtDlpWorkspaces(QString tempFolder, const QString& brandName, std::shared_ptr<const Clock> clock,
                                 std::shared_ptr<TimerSource> timers)
    : m_root(QDir(tempFolder).filePath(brandName + QStringLiteral("_downloads")))
    , m_clock(std::move(clock))
    , m_timers(std::move(timers)) {}

void YtDlpWorkspaces::ensureRoot() const {
    switch (preparePrivateFolder(m_root)) {
    case PrivateFolderStatus::ready:
        return;
    case PrivateFolderStatus::cannotCreate:
        throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("Could not create the download workspace root"));
    default:
        throw YtDlpException(YtDlpErrorType::unknown,
                             QStringLiteral("The download workspace root is not a private folder of this user"));
    }
}

QString YtDlpWorkspaces::createAttemptFolder(qint64 downloadId) const {
    ensureRoot();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Id 42 and the random number 317 give "42_00317".
        const QString name =
            QStringLiteral("%1_%2").arg(downloadId).arg(QRandomGenerator::global()->bounded(100000), 5, 10, QLatin1Char('0'));
        const QString folder = QDir(m_root).filePath(name);
        // mkdir tests and creates in one step, so success proves the folder is new. Only a name
        // already taken is worth another number; other errors end the loop and throw.
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) == 0) {
            return folder;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw YtDlpException(YtDlpErrorType::unknown, QStringLiteral("Could not create a download workspace"));
}

QString YtDlpWorkspaces::durableWorkspaceFor(qint64 downloadId) const {
    return QDir(m_root).filePath(QStringLiteral("%1_work").arg(downloadId));
}

// Has the shape of an attempt folder with a 13-digit id, so its path is at least as long as one
// for any id up to that length.
QString YtDlpWorkspaces::worstCaseIsolatedTempDir() const {
    return QDir(m_root).filePath(QStringLiteral("9999999999999_99999"));
}

bool YtDlpWorkspaces::belongsTo(qint64 downloadId, const QString& folder) const {
    if (folder.isEmpty()) {
        return false;
    }
    // Cleaning first collapses "..", so a path that climbs out of the root fails the parent test.
    // The underscore keeps ids apart: id 1 looks for "1_", which "12_00042" does not start with.
    const QFileInfo info(normalized(folder));
    return normalized(info.absolutePath()) == normalized(m_root) &&
           info.fileName().startsWith(QStringLiteral("%1_").arg(downloadId));
}

QCoro::Task<bool> YtDlpWorkspaces::discardTempDownload(qint64 downloadId, QString folder) const {
    if (!belongsTo(downloadId, folder)) {
        co_return false;
    }
    // Copied before the first suspension, so the retries no longer touch this object.
    const auto timers = m_timers;
    const QString target = normalized(folder);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            co_await timers->delay(std::chrono::milliseconds(200));
        }
        auto remove = [target] {
            QDir dir(target);
            return !dir.exists() || dir.removeRecursively();
        };
        if (co_await runOnWorker(std::move(remove))) {
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<int> YtDlpWorkspaces::cleanupTempDownloads(QStringList protectedPaths) const {
    QSet<QString> kept;
    // Lower-casing both sides errs towards keeping: names that differ only in case protect each
    // other. A protected path must name the root entry itself, since a path inside it does not
    // match.
    for (const auto& path : protectedPaths) {
        kept.insert(normalized(path).toLower());
    }
    const QString root = m_root;
    const auto cutoff = std::chrono::duration_cast<std::chrono::seconds>(m_clock->now().time_since_epoch()).count() -
                        kStaleAgeSeconds;
    auto sweep = [root, kept, cutoff] {
        int removed = 0;
        const auto entries = QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const auto& entry : entries) {
            // An entry exactly 86400 seconds old equals the cutoff and stays; one second more
            // makes it go.
            if (kept.contains(normalized(entry.absoluteFilePath()).toLower()) ||
                entry.lastModified().toSecsSinceEpoch() >= cutoff) {
                continue;
            }
            // isDir is also true for a link to a folder, so links take the second branch, which
            // removes the link and leaves its target.
            const bool gone = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                   : QFile::remove(entry.absoluteFilePath());
            removed += gone ? 1 : 0;
        }
        return removed;
    };
    try {
        co_return co_await runOnWorker(std::move(sweep));
    } catch (...) {
        co_return 0;
    }
}

qint64 YtDlpWorkspaces::partialBytesInDirectory(const QString& folder) {
    return bytesMatching(folder, isPartial);
}

qint64 YtDlpWorkspaces::intermediateBytesInDirectory(const QString& folder) {
    return bytesMatching(folder, isIntermediate);
}

} // namespace korvel
