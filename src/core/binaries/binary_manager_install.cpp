/*
 * Finds missing tools, installs them, checks them and repairs them. Downloads and repairs of one
 * tool take turns at its gate; the Unlocked methods expect the caller to hold that gate already. A
 * finished install raises the tool's generation, by which a caller that had to wait learns that
 * the work was done meanwhile. Results travel through the sinks as events, while cached paths,
 * versions and failure counts stay in the manager. Since the manager may be destroyed while a
 * coroutine is suspended, a Lifetime is tested after a wait before members are used again.
 */
#include "core/binaries/binary_downloader.h"
#include "core/binaries/binary_manager_console.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_update_error_code.h"
#include "core/platform/clock.h"
#include "core/binaries/managed_tools_manifest.h"
#include "core/binaries/tool_bundle.h"
#include "core/binaries/tool_digest_check.h"
#include "core/binaries/tool_errors.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_process_runner.h"
#include "core/binaries/tools_folder.h"
#include "core/services/disk_space/folder_free_space.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace korvel {

namespace {
// Seven days, 7 * 86,400 seconds. The console text in downloadAllMissing names the same span, so
// the two must change together.
constexpr qint64 optionalSkipSeconds = 604'800;
// After three failures in a row a repair must wait this long before it gets one more attempt.
constexpr qint64 repairRetrySeconds = 300;
// How long a repair answers false without checking again once a check came back without a verdict.
constexpr qint64 inconclusiveHoldSeconds = 600;

// Marks are stored under this key, so with another prefix the existing ones would no longer be
// found and skipped tools would return to setup.
QString skipKey(BinaryType type) { return QStringLiteral("binary_optional_skipped_") + binaryId(type); }

// Only the lower-cased file name is sent, not the folder it lies in.
QVariantMap rejectionProperties(BinaryType type, const QString& path)
{
    QVariantMap properties = binaryProperties(type);
    properties.insert(QStringLiteral("file"), QFileInfo(path).fileName().toLower());
    properties.insert(QStringLiteral("phase"), QStringLiteral("installed"));
    return properties;
}

QString closedDuringCheck() { return QStringLiteral("The tool manager was closed during the check."); }

// A check whose manager went away has no verdict: it must not read as passed.
[[noreturn]] void throwClosedDuringCheck() { throw ToolStateError(closedDuringCheck()); }
} // namespace

// A gate is made on first use and held by pointer, so the returned reference stays valid while
// other tools add entries to the map.
MutationGate& BinaryManager::gate(BinaryType type)
{
    auto& gate = m_gates[type];
    if (!gate)
        gate = std::make_unique<MutationGate>();
    return *gate;
}

// A missing, empty or unreadable mark counts as not skipped. A mark six days old gives 518,400
// seconds and still holds; at exactly 604,800 it has run out.
bool BinaryManager::isSkipped(BinaryType type) const
{
    const auto stored = m_options.preferences->text(skipKey(type));
    if (!stored || stored->isEmpty())
        return false;
    const QDateTime at = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    if (!at.isValid())
        return false;
    return at.secsTo(toLocalDateTime(m_options.clock->now())) < optionalSkipSeconds;
}

// A tool is missing when its cached copy fails the disk check, unless it is optional and under a
// fresh skip mark. The list is also empty when the manager has gone, so downloadAllMissing tests
// its own Lifetime before it reads an empty list as complete.
QCoro::Task<QList<BinaryType>> BinaryManager::getMissingBinaries()
{
    const Lifetime life(this);
    co_await initialize();
    QList<BinaryType> missing;
    if (!life)
        co_return missing;
    for (BinaryType type : allBinaryTypes()) {
        if (verifyCachedOnDisk(type))
            continue;
        if (isRequired(type) || !isSkipped(type))
            missing << type;
    }
    co_return missing;
}

QCoro::Task<bool> BinaryManager::allBinariesAvailable() { co_return (co_await getMissingBinaries()).isEmpty(); }

// Without a list the marks of all types are removed; an empty list removes none.
void BinaryManager::clearOptionalSkipMarks(std::optional<QList<BinaryType>> only)
{
    for (BinaryType type : only.value_or(allBinaryTypes()))
        m_options.preferences->remove(skipKey(type));
}

// Installs the missing tools one after another. A required tool that fails ends the run, an
// optional one is marked as skipped and the run goes on.
QCoro::Task<void> BinaryManager::downloadAllMissing(SetupProgressSink sink)
{
    const Lifetime life(this);
    const QList<BinaryType> missing = co_await getMissingBinaries();
    if (!life)
        co_return;
    const int all = static_cast<int>(allBinaryTypes().size());
    if (missing.isEmpty()) {
        sink({std::nullopt, all, all, BinaryManagerStatus::completed, std::nullopt, {}});
        co_return;
    }
    // Tools outside the list count as done, including optional ones whose skip mark still holds.
    int completed = all - static_cast<int>(missing.size());
    QList<BinaryType> skipped;
    for (BinaryType type : missing) {
        sink({BinaryDownloadProgress::starting(), completed, all, BinaryManagerStatus::downloading, std::nullopt, skipped});
        bool failed = false;
        std::optional<QString> failure;
        // Reacts to the first error of a tool and drops what follows it. Only a required tool
        // turns the whole run to the error status; an optional failure is passed on while the run
        // still reads as downloading. The locals are captured by reference, which holds because
        // the download is awaited inside this loop pass.
        const ProgressSink toolSink = [&](const BinaryDownloadProgress& event) {
            if (failed)
                return;
            const bool isError = event.status == BinaryDownloadStatus::error;
            if (isError && isRequired(type))
                sink({event, completed, all, BinaryManagerStatus::error, event.message.value_or(QString()), skipped});
            else
                sink({event, completed, all, BinaryManagerStatus::downloading, std::nullopt, skipped});
            if (event.status == BinaryDownloadStatus::completed)
                ++completed;
            if (isError) {
                failed = true;
                failure = event.message;
            }
        };
        co_await downloadBinary(type, toolSink);
        if (!life)
            co_return;
        if (!failed)
            continue;
        // No closing event is needed here, since toolSink has already sent the error status.
        if (isRequired(type))
            co_return;
        // The stored time keeps getMissingBinaries from offering this tool again until the mark
        // runs out.
        skipped << type;
        m_options.preferences->setText(skipKey(type), toLocalDateTime(m_options.clock->now()).toString(Qt::ISODateWithMs));
        binaryManagerConsole(QStringLiteral("%1 failed (%2); suppressed from setup for 7 days")
                    .arg(displayName(type), failure.value_or(QString())));
    }
    // Skipped tools leave the total so that the run can end full: with four tools, two missing and
    // one of those skipped, this reports 3 of 3.
    sink({std::nullopt, completed, all - static_cast<int>(skipped.size()), BinaryManagerStatus::completed, std::nullopt,
          skipped});
}

QCoro::Task<void> BinaryManager::downloadBinary(BinaryType type, ProgressSink sink,
                                                std::shared_ptr<ProcessCancellation> cancellation)
{
    const Lifetime life(this);
    co_await initialize();
    if (!life)
        co_return;
    // Must be read before the wait at the gate; read afterwards it would already include the other
    // run's install.
    const int generation = m_generations[type];
    MutationLease lease = co_await gate(type).acquire();
    if (!life)
        co_return;
    // If the number went from 2 to 3 during the wait, another run has installed the tool and a
    // second download is spared. If that run failed, the number is unchanged and this call tries
    // for itself.
    if (lease.waited() && m_generations[type] != generation) {
        sink(BinaryDownloadProgress::completed());
        co_return;
    }
    co_await downloadBinaryUnlocked(type, std::nullopt, std::move(sink), true, std::move(cancellation));
}

// Gives the error text when the space is known to be too small. An unknown size or unknown free
// space gives no shortfall, so the download is attempted.
std::optional<QString> BinaryManager::toolSpaceShortfall(const BinaryInfo& info, const QString& folder) const
{
    if (!info.size || *info.size <= 0)
        return std::nullopt;
    // An archive is counted twice: one of 40 MB asks for 80 MB free, a plain program of 40 MB for
    // 40 MB.
    const qint64 required = info.isArchive ? *info.size * 2 : *info.size;
    std::optional<qint64> free;
    try {
        free = m_options.freeSpace->freeBytesIn(folder);
    } catch (...) {
        return std::nullopt;
    }
    if (!free || *free >= required)
        return std::nullopt;
    return QStringLiteral("Not enough disk space for %1 (required=%2, available=%3). No space left on device.")
        .arg(displayName(info.type))
        .arg(required)
        .arg(*free);
}

// A failed write does not undo the install. For yt-dlp, a missing or differing note makes
// hasManagedWindowsUpdate answer that an update is due.
void BinaryManager::writeManagedVersion(BinaryType type, const QString& version)
{
    try {
        writeFileDurably(ToolFiles::managedVersion(m_binDir, type), (version + QLatin1Char('\n')).toUtf8());
    } catch (const FileSystemException&) {
    }
}

std::optional<QString> BinaryManager::readManagedVersion(BinaryType type) const
{
    QFile file(ToolFiles::managedVersion(m_binDir, type));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Trimming takes off the line break that writeManagedVersion appends.
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Picks the catalog entry to install. For yt-dlp the one-dir build comes first where it is allowed
// and has not failed under this manager; an error while looking it up is swallowed, whereas an
// error of the plain lookup reaches the caller.
QCoro::Task<BinaryInfo> BinaryManager::resolveInfo(BinaryType type)
{
    // The catalog outlives this call even when the manager does not.
    const std::shared_ptr<ManagedToolsManifest> catalog = m_options.catalog;
    if (type == BinaryType::ytDlp && windowsYtDlpOneDirAllowed() && !m_oneDirFailed) {
        std::optional<BinaryInfo> oneDir;
        try {
            auto offered = catalog->resolveYtDlpOneDir();
            oneDir = co_await std::move(offered);
        } catch (const std::exception&) {
            // The single program serves when the one-dir build cannot be had.
        }
        if (oneDir)
            co_return BinaryInfo(*oneDir);
    }
    auto resolving = catalog->resolve(type);
    co_return co_await std::move(resolving);
}

// Downloads, checks and records one tool; the caller must hold its gate. A given entry saves the
// catalog lookup. The outcome is told only through the sink, and no final event comes when the
// manager goes away on the way.
QCoro::Task<void> BinaryManager::downloadBinaryUnlocked(BinaryType type, std::optional<BinaryInfo> given,
                                                        ProgressSink sink, bool oneDirFallback,
                                                        std::shared_ptr<ProcessCancellation> cancellation)
{
    const Lifetime life(this);
    co_await initialize();
    if (!life)
        co_return;
    const auto manifestError = [type](const std::exception& error) {
        return BinaryDownloadProgress::error(
            QStringLiteral("Could not load the managed %1 manifest: %2").arg(displayName(type), describeError(error)));
    };
    BinaryInfo info;
    if (given) {
        info = *given;
    } else {
        try {
            info = co_await resolveInfo(type);
        } catch (const std::exception& error) {
            sink(manifestError(error));
            co_return;
        }
    }
    if (!life)
        co_return;
    // The one-dir build is tried through a nested call with the fallback switched off, so the
    // recursion ends after one level.
    if (oneDirFallback && type == BinaryType::ytDlp && info.isOneDir()) {
        std::optional<QString> failure;
        // Holds the error back instead of passing it on, because the single program may still
        // succeed and listeners take an error as the end.
        const ProgressSink oneDirSink = [&](const BinaryDownloadProgress& event) {
            if (failure)
                return;
            if (event.status == BinaryDownloadStatus::error)
                failure = event.message.value_or(QString()).isEmpty() ? QStringLiteral("unknown error") : *event.message;
            else
                sink(event);
        };
        co_await downloadBinaryUnlocked(type, info, oneDirSink, false, cancellation);
        if (!life || !failure)
            co_return;
        // From here on resolveInfo offers the single program, so later runs do not repeat the
        // failed layout.
        m_oneDirFailed = true;
        const bool hadLiveCopy = m_cachedPaths.contains(type);
        QVariantMap properties;
        properties.insert(QStringLiteral("error_code"), toString(BinaryUpdateErrorCodeX::classify(*failure)));
        properties.insert(QStringLiteral("had_live_copy"), hadLiveCopy ? QStringLiteral("true") : QStringLiteral("false"));
        emitTelemetry(QStringLiteral("ytdlp_onedir_install_failed"), properties);
        // With a copy already in use the failure is reported and that copy stays; the single
        // program is fetched only when there is nothing to fall back on.
        if (hadLiveCopy) {
            sink(BinaryDownloadProgress::error(*failure));
            co_return;
        }
        BinaryInfo single;
        const std::shared_ptr<ManagedToolsManifest> catalog = m_options.catalog;
        try {
            single = co_await catalog->resolve(type);
        } catch (const std::exception& error) {
            sink(manifestError(error));
            co_return;
        }
        if (life)
            co_await downloadBinaryUnlocked(type, single, std::move(sink), false, std::move(cancellation));
        co_return;
    }
    if (auto shortfall = toolSpaceShortfall(info, m_binDir)) {
        sink(BinaryDownloadProgress::error(*shortfall));
        co_return;
    }
    bool completed = false;
    // The downloader's completed event is kept back, because the tool must still pass its run
    // check and be recorded. Listeners get their completed event from the last line of this
    // method.
    const ProgressSink downloadSink = [&](const BinaryDownloadProgress& event) {
        if (event.status == BinaryDownloadStatus::completed)
            completed = true;
        else
            sink(event);
    };
    // A single program's pinned digest was checked on download; a one-dir build must also run.
    VerifyHook verify;
    // The hook holds a QPointer because it may be called after the manager is gone; verifyBundle
    // then refuses the build.
    if (info.isOneDir())
        verify = [manager = QPointer<BinaryManager>(this)](QString program) {
            return verifyBundle(manager, std::move(program));
        };
    // The downloader finishes its run even when the manager goes away meanwhile.
    const std::shared_ptr<BinaryDownloader> downloader = m_options.downloader;
    co_await downloader->download(info, m_binDir, verify, downloadSink, cancellation);
    if (!life || !completed)
        co_return;

    // A one-dir build lies in a folder that its pointer names, so the path is read from there;
    // without a usable pointer the usual program path is taken.
    const QString program = info.isOneDir()
        ? bundleProgramFromPointer(m_binDir, type).value_or(ToolFiles::program(m_binDir, type))
        : ToolFiles::program(m_binDir, type);
    std::optional<QString> problem;
    try {
        // The digests of the new files are recorded only further down, so true leaves out that
        // comparison and keeps the run checks.
        problem = co_await validateInstalled(type, program, true);
    } catch (const ToolCheckInconclusive&) {
        // The pinned digest was checked on download; an unreadable record is not a reason to refuse it.
    }
    if (!life)
        co_return;
    if (problem) {
        sink(BinaryDownloadProgress::error(*problem));
        co_return;
    }
    // These records are what later checks compare the files with. FFprobe gets its own, since
    // validateInstalled checks it as a separate file.
    if (info.isOneDir()) {
        co_await recordBundleDigests(program);
    } else {
        co_await recordInstalledDigest(program);
        if (type == BinaryType::ffmpeg)
            co_await recordInstalledDigest(ToolFiles::ffprobeBeside(program));
    }
    if (!life)
        co_return;
    record(type, program, BinaryLocation::managed);
    // The bundle pointer goes only after the single program has passed its checks and been
    // recorded, so a failed install leaves it in place.
    if (!info.isOneDir())
        QFile::remove(bundlePointerPath(m_binDir, type));
    // Tells callers waiting at the gate that the tool was replaced. The early returns above leave
    // the number alone, so those callers then make their own attempt.
    ++m_generations[type];
    m_repairFailureStreak[type] = 0;
    m_repairCheckInconclusiveAt.erase(type);
    // Erased before the new program is asked, so that no old version remains cached if it gives no
    // answer.
    m_cachedVersions.erase(type);
    const auto version = co_await runVersion(type, program);
    if (!life)
        co_return;
    if (version) {
        m_cachedVersions[type] = *version;
        writeVersionNote(program, *version);
    }
    // The catalog's version is stored, not the one the program prints, because
    // hasManagedWindowsUpdate compares this note with the catalog entry.
    writeManagedVersion(type, info.version);
    sink(BinaryDownloadProgress::completed());
}

// An empty result accepts the build, a text refuses it. The manager comes as a QPointer parameter
// so that its absence can be seen here.
QCoro::Task<std::optional<QString>> BinaryManager::verifyBundle(QPointer<BinaryManager> manager, QString program)
{
    // A build that cannot be checked any more is not taken.
    if (!manager)
        co_return closedDuringCheck();
    const auto failed = co_await manager->probeBinaryExecution(BinaryType::ytDlp, program, displayName(BinaryType::ytDlp));
    if (!failed)
        co_return std::nullopt;
    // runRepairUnlocked looks for the words " does not run (" in the error to name its reason, so
    // this wording must change in both places.
    co_return QStringLiteral("The downloaded %1 does not run (%2).").arg(displayName(BinaryType::ytDlp), *failed);
}

// Each tool has a SingleFlight of its own, so a repair of one tool does not hold up another.
QCoro::Task<bool> BinaryManager::triggerRepair(BinaryType type)
{
    auto& repair = m_repairs[type];
    if (!repair)
        repair = std::make_unique<SingleFlight<bool>>();
    auto repairRun = repair->run([this, type] { return runRepair(type); });
    co_return co_await std::move(repairRun);
}

QCoro::Task<bool> BinaryManager::runRepair(BinaryType type)
{
    const Lifetime life(this);
    co_await initialize();
    if (!life)
        co_return false;
    const int generation = m_generations[type];
    MutationLease lease = co_await gate(type).acquire();
    if (!life)
        co_return false;
    // An install that finished during the wait counts as the repair.
    if (lease.waited() && m_generations[type] != generation)
        co_return true;
    co_return co_await runRepairUnlocked(type);
}

// True means the tool is usable, either found healthy or installed anew. False covers a failed
// attempt, too many failures, a check without a verdict and a closed manager. The caller must hold
// the gate.
QCoro::Task<bool> BinaryManager::runRepairUnlocked(BinaryType type)
{
    const Lifetime life(this);
    const QString id = binaryId(type);
    auto outcome = [&](const QString& name, QVariantMap extra = {}) {
        extra.insert(QStringLiteral("binary"), id);
        extra.insert(QStringLiteral("outcome"), name);
        emitTelemetry(QStringLiteral("binary_repair_outcome"), extra);
    };
    const Instant now = m_options.clock->now();
    const auto cached = m_cachedPaths.find(type);
    // These checks do not start the program. If they already fail, the costlier validation is left
    // out and the tool is downloaded again.
    const bool plainlyHealthy = cached != m_cachedPaths.end() && validateBinary(type, cached->second)
        && readableWithCompanion(type, cached->second);
    if (plainlyHealthy) {
        // After a check without a verdict at 12:00, a request at 12:05 (300 seconds) is refused at
        // once and one at 12:10 (600 seconds) checks again.
        const auto inconclusiveAt = m_repairCheckInconclusiveAt.find(type);
        if (inconclusiveAt != m_repairCheckInconclusiveAt.end()
            && secondsBetween(inconclusiveAt->second, now) < inconclusiveHoldSeconds) {
            binaryManagerConsole(QStringLiteral("%1: the tool could not be checked a moment ago").arg(displayName(type)));
            co_return false;
        }
        try {
            const auto problem = co_await validateInstalled(type, cached->second, false);
            if (!life)
                co_return false;
            if (!problem) {
                m_repairFailureStreak[type] = 0;
                outcome(QStringLiteral("already_healthy"));
                co_return true;
            }
        } catch (const ToolCheckInconclusive&) {
            if (!life)
                co_return false;
            m_repairCheckInconclusiveAt[type] = m_options.clock->now();
            outcome(QStringLiteral("check_inconclusive"));
            co_return false;
        }
    }
    // Reached when the cached copy fails the plain checks or validateInstalled names a problem.
    forget(type);
    int streak = m_repairFailureStreak[type];
    const auto last = m_repairLastFailure.find(type);
    // Once the last failure is 300 seconds old, a streak of 3 is lowered to 2, which lets one
    // attempt through; if it fails, 3 is stored again and the wait starts over. A tool that
    // vanished after its download gets no such retry, and its streak ends only with a healthy
    // check or a successful install.
    if (streak >= 3 && last != m_repairLastFailure.end() && last->second.reason != QLatin1String("vanished_after_download")
        && secondsBetween(last->second.at, now) >= repairRetrySeconds)
        streak = 2;
    if (streak >= 3) {
        QVariantMap exhausted;
        exhausted.insert(QStringLiteral("streak"), QString::number(streak));
        outcome(QStringLiteral("exhausted"), exhausted);
        binaryManagerConsole(QStringLiteral("Repair of %1 exhausted").arg(displayName(type)));
        co_return false;
    }

    // This reason stands when the download ends without any final event.
    QString reason = QStringLiteral("download_error");
    bool repaired = false;
    try {
        bool sawEnd = false;
        std::optional<QString> errorMessage;
        bool completed = false;
        // The first error or completed event decides the attempt; progress events are not passed
        // on, as a repair has no listener.
        const ProgressSink repairSink = [&](const BinaryDownloadProgress& event) {
            if (sawEnd)
                return;
            if (event.status == BinaryDownloadStatus::error) {
                sawEnd = true;
                errorMessage = event.message.value_or(QString());
            } else if (event.status == BinaryDownloadStatus::completed) {
                sawEnd = true;
                completed = true;
            }
        };
        co_await downloadBinaryUnlocked(type, std::nullopt, repairSink);
        if (!life)
            co_return false;
        if (errorMessage) {
            reason = errorMessage->contains(QLatin1String(" does not run (")) ? QStringLiteral("does_not_run")
                                                                              : QStringLiteral("download_error");
        } else if (completed) {
            // A completed event alone is not enough: the file may have disappeared since, so the
            // disk is looked at once more.
            if (verifyCachedOnDisk(type))
                repaired = true;
            else
                reason = QStringLiteral("vanished_after_download");
        }
    } catch (const std::exception&) {
        reason = QStringLiteral("crashed");
    }
    if (!life)
        co_return false;
    if (repaired) {
        m_repairFailureStreak[type] = 0;
        outcome(QStringLiteral("repaired"));
        co_return true;
    }
    // Counts on from the local streak, so the extra attempt allowed above goes from 2 back to 3
    // and not to 4.
    const int failures = streak + 1;
    m_repairFailureStreak[type] = failures;
    m_repairLastFailure[type] = RepairFailure{m_options.clock->now(), reason};
    QVariantMap failedAttempt;
    failedAttempt.insert(QStringLiteral("reason"), reason);
    failedAttempt.insert(QStringLiteral("streak"), QString::number(failures));
    outcome(QStringLiteral("failed"), failedAttempt);
    co_return false;
}

// Reads one byte, since a file can exist and still refuse to be opened; an empty file fails too.
// For ffmpeg, the ffprobe beside it must be readable as well and have its minimum size.
bool BinaryManager::readableWithCompanion(BinaryType type, const QString& path) const
{
    auto readable = [](const QString& file) {
        QFile handle(file);
        return handle.open(QIODevice::ReadOnly) && handle.read(1).size() == 1;
    };
    if (!readable(path))
        return false;
    if (type != BinaryType::ffmpeg)
        return true;
    const QString probe = ToolFiles::ffprobeBeside(path);
    return QFileInfo(probe).size() >= ffprobeMinimumBytes() && readable(probe);
}

// Returns a text only for a rejected file. A valid file and one without a verdict both return
// nothing, and the latter leaves its text in the reference parameter, which must outlive this
// coroutine; validateInstalled keeps it in its own frame while it waits.
QCoro::Task<std::optional<QString>> BinaryManager::verifyDigestLabelled(BinaryType type, QString path, QString label,
                                                                        std::optional<QString>& inconclusive)
{
    const Lifetime life(this);
    DigestVerdict verdict;
    // Files of a one-dir build are checked as a bundle, a single program by its own digest.
    if (isInsideBundles(m_binDir, type, path))
        verdict = co_await checkBundleDigests(path);
    else
        verdict = co_await checkInstalledDigest(path);
    if (!life)
        throwClosedDuringCheck();
    switch (verdict.kind) {
    case DigestVerdict::Kind::valid:
        co_return std::nullopt;
    case DigestVerdict::Kind::invalid:
        emitTelemetry(QStringLiteral("media_tool_signature_rejected"), rejectionProperties(type, path));
        co_return label + verdict.message.value_or(QString());
    case DigestVerdict::Kind::inconclusive:
        // The first text is kept, so a later one for FFprobe does not replace that of the main
        // program.
        if (!inconclusive)
            inconclusive = label + verdict.message.value_or(QString());
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

// Nothing returned means the tool passed, a text names the problem. ToolCheckInconclusive is
// thrown when a digest gave no verdict and nothing else failed, ToolStateError when the manager
// was closed.
QCoro::Task<std::optional<QString>> BinaryManager::validateInstalled(BinaryType type, QString path,
                                                                      bool contentJustVerified)
{
    const Lifetime life(this);
    std::optional<QString> inconclusive;
    if (!contentJustVerified) {
        // The content is compared before the program is started, so a rejected file is not run.
        // FFprobe follows the same order below.
        auto verifying = verifyDigestLabelled(type, path, QString(), inconclusive);
        if (auto rejected = co_await std::move(verifying))
            co_return rejected;
    }
    if (auto failed = co_await probeBinaryExecution(type, path, displayName(type)))
        co_return failed;
    if (!life)
        throwClosedDuringCheck();
    if (type == BinaryType::ffmpeg) {
        const QString probe = ToolFiles::ffprobeBeside(path);
        if (QFileInfo(probe).size() < ffprobeMinimumBytes() || !QFileInfo::exists(probe))
            co_return QStringLiteral("The managed FFprobe companion is missing or truncated.");
        if (!contentJustVerified) {
            if (auto rejected = co_await verifyDigestLabelled(type, probe, QStringLiteral("FFprobe: "), inconclusive))
                co_return rejected;
        }
        if (auto failed = co_await probeBinaryExecution(type, probe, QStringLiteral("FFprobe")))
            co_return QStringLiteral("FFprobe: ") + *failed;
    }
    // Thrown last, so that a definite failure of either program is reported ahead of a missing
    // verdict.
    if (inconclusive)
        throw ToolCheckInconclusive(*inconclusive);
    co_return std::nullopt;
}

// Starts the program with its version argument; exit code 0 passes, anything else returns a text
// for the user.
QCoro::Task<std::optional<QString>> BinaryManager::probeBinaryExecution(BinaryType type, QString path, QString name)
{
    const Lifetime life(this);
    const QString argument = versionArgument(type);
    // The shared pointer keeps the runner alive if the manager is destroyed during the run, and
    // the limit is copied so that m_options is not read after the wait.
    const std::shared_ptr<ToolProcessRunner> runner = m_options.runner;
    const auto retryLimit = m_options.probeRetryLimit;
    ToolRunResult result = co_await runner->run(path, QStringList(argument), m_options.probeLimit);
    // Only a timeout earns a second run, with its own limit. If that run exits with 0 the tool
    // passes and the slow start is merely reported. With the manager gone there is no second run
    // and the first result is judged as it is.
    if (result.outcome == ToolRunResult::Outcome::timedOut && life) {
        result = co_await runner->run(path, QStringList(argument), retryLimit);
        if (!life)
            throwClosedDuringCheck();
        const QString file = QFileInfo(path).fileName().toLower();
        QString slowOutcome = QStringLiteral("timed_out");
        if (result.outcome == ToolRunResult::Outcome::finished)
            slowOutcome = result.exitCode == 0 ? QStringLiteral("ran_on_retry") : QStringLiteral("failed_on_retry");
        QVariantMap slow = binaryProperties(type);
        slow.insert(QStringLiteral("file"), file);
        slow.insert(QStringLiteral("outcome"), slowOutcome);
        emitTelemetry(QStringLiteral("media_tool_run_check_slow"), slow);
    }
    switch (result.outcome) {
    case ToolRunResult::Outcome::timedOut:
    case ToolRunResult::Outcome::cancelled:
        co_return name + QStringLiteral(" timed out during verification. The system may still be scanning or blocking it.");
    case ToolRunResult::Outcome::failedToStart: {
        // The start error only chooses the wording; both texts count as a failure.
        const QString lower = result.startError.toLower();
        if (lower.contains(QLatin1String("access is denied")) || lower.contains(QLatin1String("permission denied"))
            || lower.contains(QLatin1String("cannot find")) || lower.contains(QLatin1String("no such file")))
            co_return name + QStringLiteral(" cannot execute. Reinstall the official app package or contact support.");
        co_return name + QStringLiteral(" could not be verified. Reinstall the official app package or contact support.");
    }
    case ToolRunResult::Outcome::finished:
        break;
    }
    if (result.exitCode == 0)
        co_return std::nullopt;
    const QString errors = QString::fromUtf8(result.standardError).toLower();
    if (errors.contains(QLatin1String("access is denied")) || errors.contains(QLatin1String("access denied")))
        co_return name + QStringLiteral(" is blocked by system security. Reinstall the official app package or contact support.");
    co_return name
        + QStringLiteral(" failed to run (exit code %1). Reinstall the official app package or contact support.").arg(result.exitCode);
}

} // namespace korvel
