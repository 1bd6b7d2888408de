/*
 * Decides whether yt-dlp should be replaced and carries out the replacement with a way back. The
 * queries compare the recorded version and the installed layout with the catalog entry. The update
 * takes the tool's gate, then works on the same cached paths and generations as the install code,
 * which does the actual download. A managed single program is copied to a backup first and
 * restored on failure, while a one-dir build is installed beside the live copy.
 */
#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_manager_console.h"
#include "core/binaries/managed_tools_manifest.h"
#include "core/binaries/tool_archive.h"
#include "core/binaries/tool_bundle.h"
#include "core/binaries/tool_digest_check.h"
#include "core/binaries/tools_folder.h"
#include "core/utils/async/lifetime.h"

#include <QFile>
#include <QFileInfo>
#include <QFileInfo>

namespace korvel {

// Answers true or false only when it can tell; a closed manager or a catalog that can only offer
// its backup entry throws ToolStateError, which must not be read as up to date.
QCoro::Task<bool> BinaryManager::hasManagedWindowsUpdate(bool retryLive)
{
    const Lifetime life(this);
    if (retryLive)
        m_options.catalog->tryLiveAgain();
    co_await initialize();
    if (!life)
        throw ToolStateError(QStringLiteral("The tool manager was closed during the update check."));
    const auto location = m_cachedLocations.find(BinaryType::ytDlp);
    // A copy from the legacy bundle and a copy without a version note count as outdated before the
    // catalog is asked.
    if (location != m_cachedLocations.end() && location->second == BinaryLocation::legacyBundled)
        co_return true;
    const auto recorded = readManagedVersion(BinaryType::ytDlp);
    if (!recorded || recorded->isEmpty())
        co_return true;
    const BinaryInfo info = co_await resolveInfo(BinaryType::ytDlp);
    if (!life)
        throw ToolStateError(QStringLiteral("The tool manager was closed during the update check."));
    if (m_options.catalog->usesBackupFor(BinaryType::ytDlp)) {
        if (!m_options.catalog->hasLiveCatalog() && m_options.catalog->hasActiveBackup())
            throw ToolStateError(QStringLiteral("The tools server is out of reach; the update check waits for it."));
        throw ToolStateError(QStringLiteral("The tools catalog has no valid yt-dlp entry right now; the update check waits for it."));
    }
    // Any difference counts, with no ordering of versions: a recorded 1.2 against a catalog entry
    // 1.1 also answers true.
    co_return recorded->trimmed() != info.version.trimmed();
}

// True when the catalog offers one layout and the live copy has the other, in either direction.
// Whatever cannot be determined answers false, so a doubtful catalog does not cause a reinstall.
QCoro::Task<bool> BinaryManager::ytDlpLayoutOutdated()
{
    const Lifetime life(this);
    constexpr BinaryType type = BinaryType::ytDlp;
    co_await initialize();
    if (!life)
        co_return false;
    const auto location = m_cachedLocations.find(type);
    if (location == m_cachedLocations.end() || location->second != BinaryLocation::managed)
        co_return false;
    std::optional<BinaryInfo> entry;
    try {
        entry = co_await resolveInfo(type);
    } catch (const std::exception&) {
        co_return false;
    }
    if (!life || m_options.catalog->usesBackupFor(type))
        co_return false;
    const auto live = m_cachedPaths.find(type);
    const bool liveIsOneDir = live != m_cachedPaths.end() && isInsideBundles(m_binDir, type, live->second);
    co_return entry->isOneDir() != liveIsOneDir;
}

QCoro::Task<bool> BinaryManager::ytDlpMissingOrBroken() { co_return !(co_await getBinaryPath(BinaryType::ytDlp)); }

QCoro::Task<void> BinaryManager::updateBinarySafely(ProgressSink sink)
{
    const Lifetime life(this);
    co_await initialize();
    if (!life)
        co_return;
    // Taken before the wait, as in downloadBinary: a change from 4 to 5 at the gate means another
    // run has installed yt-dlp, and this update is reported as done.
    const int generation = m_generations[BinaryType::ytDlp];
    MutationLease lease = co_await gate(BinaryType::ytDlp).acquire();
    if (!life)
        co_return;
    if (lease.waited() && m_generations[BinaryType::ytDlp] != generation) {
        sink(BinaryDownloadProgress::completed());
        co_return;
    }
    co_await updateBinarySafelyUnlocked(std::move(sink));
}

// The caller must hold the yt-dlp gate. Failures come through the sink as one error, after the
// previous copy has been put back where possible.
QCoro::Task<void> BinaryManager::updateBinarySafelyUnlocked(ProgressSink sink)
{
    const Lifetime life(this);
    constexpr BinaryType type = BinaryType::ytDlp;
    co_await initialize();
    if (!life)
        co_return;
    // Copied by value, because the record calls below replace the cached entries while the
    // rollback still needs the old ones.
    const std::optional<QString> live = m_cachedPaths.contains(type) ? std::optional(m_cachedPaths.at(type)) : std::nullopt;
    const std::optional<BinaryLocation> liveLocation =
        m_cachedLocations.contains(type) ? std::optional(m_cachedLocations.at(type)) : std::nullopt;
    const bool liveIsOneDir = live && isInsideBundles(m_binDir, type, *live);
    // Only a managed single program is moved aside. A legacy copy or a one-dir build stays where
    // it is and is just recorded again after a failure.
    const bool backedUp = live && liveLocation == BinaryLocation::managed && !liveIsOneDir;
    const std::optional<QString> backup = backedUp ? std::optional(ToolFiles::backup(*live)) : std::nullopt;

    std::optional<BinaryInfo> entry;
    // With a sound copy installed, the catalog's backup entry is no reason to replace it, so the
    // update stops with an error and keeps that copy. Without one, the code goes on and takes
    // whatever entry resolveInfo gives.
    if (backedUp && verifyCachedOnDisk(type)) {
        m_options.catalog->tryLiveAgain();
        try {
            entry = co_await resolveInfo(type);
        } catch (const std::exception&) {
        }
        if (!life)
            co_return;
        if (m_options.catalog->usesBackupFor(type)) {
            const bool unreachable = !m_options.catalog->hasLiveCatalog();
            sink(BinaryDownloadProgress::error(
                unreachable ? QStringLiteral("Could not reach the tools server to update yt-dlp; the installed copy was kept.")
                            : QStringLiteral("The tools catalog has no valid yt-dlp entry right now; the installed copy was kept.")));
            co_return;
        }
    }
    // Still empty when the branch above was not taken or its lookup threw; this time an error is
    // reported and ends the update.
    if (!entry) {
        try {
            entry = co_await resolveInfo(type);
        } catch (const std::exception& error) {
            sink(BinaryDownloadProgress::error(describeError(error)));
            co_return;
        }
        if (!life)
            co_return;
    }
    if (entry->isOneDir()) {
        // The new build goes into a folder of its own; the live one stays until its pointer is replaced.
        bool failed = false;
        const ProgressSink oneDirSink = [&](const BinaryDownloadProgress& event) {
            if (failed)
                return;
            failed = event.status == BinaryDownloadStatus::error;
            sink(event);
        };
        co_await downloadBinaryUnlocked(type, entry, oneDirSink, true);
        if (!life)
            co_return;
        // Puts the former path and location back, so the old copy stays in use after a failed
        // one-dir install.
        if (failed && live && liveLocation && QFileInfo::exists(*live))
            record(type, *live, *liveLocation);
        co_return;
    }

    // The order matters: the copy is made first, then recorded, and only then is the live file
    // renamed, so the cached path names an existing file at each step. The time in milliseconds
    // keeps the retired names apart.
    if (backedUp && QFileInfo::exists(*live)) {
        try {
            // QFile::copy does not overwrite, so an older backup has to go first.
            QFile::remove(*backup);
            if (!QFile::copy(*live, *backup))
                throw std::runtime_error("cannot copy " + live->toStdString());
            record(type, *backup, BinaryLocation::managed);
            const QString retired =
                ToolFiles::retiredPrefix(*live) + QString::number(toMillisecondsSinceEpoch(m_options.clock->now()));
            renameOver(*live, retired);
        } catch (const std::exception& error) {
            sink(BinaryDownloadProgress::error(QStringLiteral("Backup failed: ") + QString::fromUtf8(error.what())));
            co_return;
        }
    }
    // Also covers a live file that is already gone while a backup from an earlier update remains.
    if (backup && QFileInfo::exists(*backup))
        record(type, *backup, BinaryLocation::managed);

    bool succeeded = false;
    QString message;
    try {
        bool stopped = false;
        // An error is held back, since the rollback must run before the final text can be sent.
        // Other events pass through until then.
        const ProgressSink updateSink = [&](const BinaryDownloadProgress& event) {
            if (stopped)
                return;
            if (event.status == BinaryDownloadStatus::error) {
                stopped = true;
                message = event.message.value_or(QString());
                return;
            }
            if (event.status == BinaryDownloadStatus::completed)
                succeeded = true;
            sink(event);
        };
        // An exception is handled like an error event, so it too leads to the rollback below.
        co_await downloadBinaryUnlocked(type, entry, updateSink);
    } catch (const std::exception& error) {
        binaryManagerConsole(QStringLiteral("yt-dlp update raised: %1").arg(QString::fromUtf8(error.what())));
        message = QString::fromUtf8(error.what());
    }
    if (!life || succeeded)
        co_return;

    const QString target = ToolFiles::program(m_binDir, type);
    if (backup && QFileInfo::exists(*backup)) {
        // The backup goes live again only with the content that was installed before.
        bool restored = false;
        const bool installedContent = co_await matchesRecordedDigest(*backup, target);
        if (!life)
            co_return;
        if (installedContent) {
            // The target has to be removed because QFile::copy refuses an existing one; the backup
            // itself stays on disk.
            QFile::remove(target);
            restored = QFile::copy(*backup, target);
        }
        if (!life)
            co_return;
        if (restored) {
            record(type, target, BinaryLocation::managed);
            // The cached version may belong to the failed download, so the restored program is
            // asked again.
            m_cachedVersions.erase(type);
            const auto version = co_await runVersion(type, target);
            if (!life)
                co_return;
            if (version)
                m_cachedVersions[type] = *version;
        } else {
            binaryManagerConsole(QStringLiteral("Rollback of yt-dlp failed"));
            emitTelemetry(QStringLiteral("binary_rollback_failed"), binaryProperties(type));
        }
    }
    if (!life)
        co_return;
    // A failed run must not leave these copies without a record; they were never moved, so their
    // old path is still right.
    if (live && liveIsOneDir && QFileInfo::exists(*live))
        record(type, *live, BinaryLocation::managed);
    if (live && liveLocation == BinaryLocation::legacyBundled && QFileInfo::exists(*live))
        record(type, *live, BinaryLocation::legacyBundled);
    QString text = backup ? QStringLiteral("Update failed, rolled back to previous version") : QStringLiteral("Update failed");
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    sink(BinaryDownloadProgress::error(text));
}

} // namespace korvel
