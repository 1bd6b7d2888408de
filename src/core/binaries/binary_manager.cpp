/*
 * Locates the installed tools at start-up, remembers where each one was found, and answers path,
 * availability and version queries from that memory. A query first awaits initialize, which sweeps
 * old partial downloads and resolves the tools into the path and location caches. Path and
 * availability queries then recheck the files on disk and forget a tool that is no longer intact,
 * while versions come from their own cache, a note beside the program, or a run of the tool.
 * Coroutines that use members after a wait hold a Lifetime and test it first, since the manager
 * may be destroyed meanwhile.
 */
#include "core/binaries/binary_manager.h"

#include "core/binaries/binary_manager_console.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/binaries/tool_archive.h"
#include "core/binaries/tool_bundle.h"
#include "core/binaries/tool_digest_check.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_process_runner.h"
#include "core/binaries/tools_folder.h"
#include "core/binaries/windows_signature_check.h"
#include "core/utils/json.h"
#include "core/utils/bounded_json.h"
#include "core/utils/required_port.h"

#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace korvel {

namespace {
// Seven days: 7 * 24 * 3600 = 604,800 seconds. The comparison is strict, so a partial of exactly
// this age is no longer kept.
constexpr qint64 partialKeepSeconds = 604'800;

// An integer time can be stored in a version note and later compared for exact equality.
qint64 modifiedMs(const QFileInfo& info) { return info.lastModified().toMSecsSinceEpoch(); }
} // namespace

BinaryManager::BinaryManager(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    requiredPort(m_options.freeSpace, "BinaryManager", "free space");
    // The later code uses signatureCheck without a null test, so it must be filled in here.
    if (!m_options.signatureCheck)
        m_options.signatureCheck = std::make_shared<WindowsSignatureCheck>(m_options.preferences);
}

BinaryManager::~BinaryManager() = default;

void BinaryManager::emitTelemetry(const QString& event, const QVariantMap& properties) const
{
    if (!m_telemetry)
        return;
    try {
        m_telemetry(event, properties);
    } catch (...) {
        // Telemetry never affects the tools.
    }
}

QCoro::Task<void> BinaryManager::initialize()
{
    // m_initialized becomes true only after every tool has resolved. A start-up that threw leaves
    // it false, so a later call gets past this test and runs again.
    if (m_initialized && !m_initialization.running()) {
        binaryManagerConsole(QStringLiteral("✅ Already initialized"));
        co_return;
    }
    auto run = m_initialization.run([this] { return initializeInternal(); });
    co_await std::move(run);
}

// The order matters: the sweep and the tool resolution both read m_binDir, so the folder is set
// and created before either.
QCoro::Task<Done> BinaryManager::initializeInternal()
{
    const Lifetime life(this);
    m_binDir = mediaToolsBinDir(m_options.supportFolder);
    if (!QDir().mkpath(m_binDir))
        throw std::runtime_error(("Cannot create the tools folder " + m_binDir).toStdString());
    sweepPartials();
    m_options.signatureCheck->loadNativeSwitch();
    m_oneDirOff.load(*m_options.preferences);
    m_oneDirOptIn.load(*m_options.preferences);
    // Each tool resolves on its own; a failure of one fails the start-up.
    std::vector<QCoro::Task<void>> resolutions;
    // A QCoro task starts as soon as it is created, so the tools resolve side by side up to their
    // waits. The second loop only collects the results and rethrows a failure.
    for (BinaryType type : allBinaryTypes())
        resolutions.push_back(resolveTool(type));
    for (auto& resolution : resolutions)
        co_await std::move(resolution);
    if (life)
        m_initialized = true;
    co_return Done{};
}

void BinaryManager::applyYtDlpOneDirSwitch(bool off) { m_oneDirOff.apply(*m_options.preferences, off); }

void BinaryManager::applyWindowsOneDirOptIn(bool on) { m_oneDirOptIn.apply(*m_options.preferences, on); }

// The opt-in alone is not enough: either of the two off switches overrules it.
bool BinaryManager::windowsYtDlpOneDirAllowed() const
{
    return m_oneDirOptIn.isOn() && !m_oneDirOff.isOn() && !m_options.signatureCheck->nativeOff();
}

// Needs twelve lower-case hex digits before the suffix: "tool.0123456789ab.download" aged three
// days (259,200 s) is kept, at eight days (691,200 s) it is not, and "tool.download" is not kept
// at any age. An unknown age counts as too old; a negative one, from a modification time in the
// future, counts as fresh.
bool BinaryManager::keepsResumablePartial(const QString& fileName, std::optional<std::chrono::seconds> age)
{
    static const QRegularExpression pattern(QStringLiteral("\\.[0-9a-f]{12}\\.download$"));
    if (!pattern.match(fileName).hasMatch() || !age)
        return false;
    return age->count() < partialKeepSeconds;
}

void BinaryManager::sweepPartials()
{
    const QDateTime now = toUtcDateTime(m_options.clock->now());
    for (const QFileInfo& entry : QDir(m_binDir).entryInfoList(QDir::Files | QDir::Hidden)) {
        // Tested before anything else, so the sweep touches no other kind of file in the tools
        // folder.
        if (!entry.fileName().endsWith(QLatin1String(".download")))
            continue;
        const QDateTime modified = entry.lastModified();
        const auto age = modified.isValid() ? std::optional(std::chrono::seconds(modified.secsTo(now))) : std::nullopt;
        if (keepsResumablePartial(entry.fileName(), age))
            continue;
        binaryManagerConsole(QStringLiteral("Deleting stale partial %1 (%2 MB)")
                    .arg(entry.fileName())
                    .arg(entry.size() / 1'000'000.0, 0, 'f', 1));
        // A partial that cannot be deleted is only logged, so it does not stop the start-up.
        if (!QFile::remove(entry.absoluteFilePath()))
            binaryManagerConsole(QStringLiteral("Could not delete %1").arg(entry.absoluteFilePath()));
    }
}

// Looks only at existence and size; it neither runs the tool nor checks a digest. A file of
// exactly the minimum size passes.
bool BinaryManager::validateBinary(BinaryType type, const QString& path) const
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.size() < minimumBytes(type)) {
        binaryManagerConsole(QStringLiteral("%1 is %2 bytes, below the minimum %3: likely a truncated download")
                    .arg(path)
                    .arg(info.size())
                    .arg(minimumBytes(type)));
        return false;
    }
    return true;
}

bool BinaryManager::companionHealthy(const QString& ffmpegPath) const
{
    const QFileInfo probe(ToolFiles::ffprobeBeside(ffmpegPath));
    return probe.exists() && probe.size() >= ffprobeMinimumBytes();
}

// Path and location are written together, because verifyCachedOnDisk reads the location with
// operator[], which would silently create a managed entry if none existed.
void BinaryManager::record(BinaryType type, const QString& path, BinaryLocation location)
{
    m_cachedPaths[type] = path;
    m_cachedLocations[type] = location;
}

// The version goes too, otherwise getVersion would keep answering for a tool that is gone.
void BinaryManager::forget(BinaryType type)
{
    m_cachedPaths.erase(type);
    m_cachedVersions.erase(type);
    m_cachedLocations.erase(type);
}

// Takes the first usable place in this order: one-dir build, single program (after a staged update
// or a backup had its chance to become live), older tools folder. Finding none is not an error:
// nothing is recorded and the queries report the tool as missing.
QCoro::Task<void> BinaryManager::resolveTool(BinaryType type)
{
    const Lifetime life(this);
    const QString live = ToolFiles::program(m_binDir, type);
    std::optional<QString> oneDir = bundleProgramFromPointer(m_binDir, type);
    // A pointer to a missing program or an incomplete runtime is treated as no one-dir build at
    // all, which also lets its leftovers be removed further down.
    if (oneDir && !(QFileInfo(*oneDir).isFile() && bundleRuntimeIntact(*oneDir)))
        oneDir.reset();
    if (oneDir) {
        if (validateBinary(type, *oneDir)) {
            record(type, *oneDir, BinaryLocation::managed);
            dropReplacedBuilds(type, *oneDir);
            co_return;
        }
        binaryManagerConsole(QStringLiteral("The one-dir build of %1 failed validation and will be downloaded again").arg(displayName(type)));
    }
    // Runs before the backup is considered, so a promoted update takes the live place ahead of an
    // older backup.
    if (type == BinaryType::ytDlp)
        co_await promoteStagedUpdate();
    if (!life)
        co_return;

    // A backup is considered only when there is no live program. A live file that is present but
    // too small is not replaced from it; it is left to a new download.
    const QString backup = ToolFiles::backup(live);
    if (!QFileInfo::exists(live) && QFileInfo::exists(backup)) {
        // A backup goes live only with the content that was installed.
        const bool installedContent = co_await matchesRecordedDigest(backup, live);
        if (!life)
            co_return;
        if (installedContent) {
            try {
                renameOver(backup, live);
                binaryManagerConsole(QStringLiteral("Adopted the backup of %1").arg(displayName(type)));
                emitTelemetry(QStringLiteral("binary_bak_adopted"), binaryProperties(type));
            } catch (const std::exception& error) {
                binaryManagerConsole(QStringLiteral("Could not adopt the backup of %1: %2").arg(displayName(type), QString::fromUtf8(error.what())));
            }
        } else {
            binaryManagerConsole(QStringLiteral("The backup of %1 does not match its install record; not adopted").arg(displayName(type)));
        }
    }

    if (QFileInfo::exists(live)) {
        if (validateBinary(type, live)) {
            record(type, live, BinaryLocation::managed);
            // Removed only once the live program has passed, so a failed validation leaves the
            // backup on disk.
            dropStaleBackup(live);
            // oneDir is still set here only when the build was intact but its program was too
            // small; its files then stay. Without a usable pointer, the remaining bundles are
            // retired.
            if (!oneDir)
                dropRetiredBundles(type);
            co_return;
        }
        binaryManagerConsole(QStringLiteral("%1 failed validation and will be downloaded again").arg(displayName(type)));
    }

    // The older folder is only read: the tool is used from where it lies, and ffmpeg counts only
    // with a healthy ffprobe beside it.
    if (!m_options.legacyToolsFolder.isEmpty()) {
        const QString legacy = QDir(m_options.legacyToolsFolder).filePath(executableName(type));
        if (validateBinary(type, legacy) && (type != BinaryType::ffmpeg || companionHealthy(legacy))) {
            record(type, legacy, BinaryLocation::legacyBundled);
            co_return;
        }
    }
    binaryManagerConsole(QStringLiteral("%1 not found").arg(displayName(type)));
}

// Moves the newest staged yt-dlp into the live place if its content matches its recorded digest.
QCoro::Task<void> BinaryManager::promoteStagedUpdate()
{
    const Lifetime life(this);
    const QString staged = ToolFiles::stagedUpdates(m_binDir);
    if (!QFileInfo(staged).isDir())
        co_return;
    const QString name = executableName(BinaryType::ytDlp);
    std::optional<std::pair<qint64, QString>> best;
    for (const QFileInfo& entry : QDir(staged).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        // Folder names compare as numbers: among "9", "10" and "tmp", the last is skipped and 10
        // wins, where text order would have picked 9.
        const qint64 number = entry.fileName().toLongLong(&numeric);
        if (!numeric || number < 0 || !QFileInfo::exists(QDir(entry.absoluteFilePath()).filePath(name)))
            continue;
        if (!best || number > best->first)
            best = std::pair(number, entry.absoluteFilePath());
    }
    const QString live = ToolFiles::program(m_binDir, BinaryType::ytDlp);
    if (best) {
        const QString candidate = QDir(best->second).filePath(name);
        const auto recorded = readRecordedDigest(candidate);
        const auto actual = co_await fileSha256(candidate);
        if (!life)
            co_return;
        // A missing record or a file that could not be hashed counts as a mismatch, so the update
        // is discarded.
        if (recorded && actual && *recorded == *actual) {
            try {
                renameOver(candidate, live);
                renameOver(ToolFiles::digestRecord(candidate), ToolFiles::digestRecord(live));
                if (QFileInfo::exists(ToolFiles::versionNote(candidate)))
                    renameOver(ToolFiles::versionNote(candidate), ToolFiles::versionNote(live));
                else
                    QFile::remove(ToolFiles::versionNote(live));
            } catch (const std::exception& error) {
                binaryManagerConsole(QStringLiteral("Staged yt-dlp promotion failed: %1").arg(QString::fromUtf8(error.what())));
                // Returning here skips the removal below, so a failed move does not throw away the
                // staged files.
                co_return;
            }
        } else {
            binaryManagerConsole(QStringLiteral("Staged yt-dlp does not match its recorded SHA-256; discarded"));
        }
    }
    // Reached after a promotion, after a mismatch and when no candidate was found, so older staged
    // numbers go as well.
    QDir(staged).removeRecursively();
}

void BinaryManager::dropStaleBackup(const QString& path)
{
    QFile::remove(ToolFiles::backup(path));
    const QFileInfo info(path);
    // The prefix holds the full file name, so retired files of other tools in the same folder are
    // left alone.
    const QString prefix = info.fileName() + QStringLiteral(".retired-");
    for (const QFileInfo& entry : info.dir().entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().startsWith(prefix))
            QFile::remove(entry.absoluteFilePath());
    }
}

void BinaryManager::dropReplacedBuilds(BinaryType type, const QString& program)
{
    // The program must lie directly in its build folder, as its parent is the one folder the loop
    // spares.
    const QString liveBuild = QFileInfo(program).absolutePath();
    const QString live = ToolFiles::program(m_binDir, type);
    const QStringList replaced{live, ToolFiles::backup(live), ToolFiles::versionNote(live), ToolFiles::digestRecord(live)};
    for (const QFileInfo& build : QDir(bundlesPath(m_binDir, type)).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (build.absoluteFilePath() != liveBuild && !QDir(build.absoluteFilePath()).removeRecursively()) {
            binaryManagerConsole(QStringLiteral("Could not delete the replaced build %1").arg(build.absoluteFilePath()));
            // Stops at the first failure, before the single program and its side files are
            // touched. The next start-up that resolves this build tries again.
            return;
        }
    }
    for (const QString& path : replaced) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            binaryManagerConsole(QStringLiteral("Could not delete the replaced program %1").arg(path));
            return;
        }
    }
}

void BinaryManager::dropRetiredBundles(BinaryType type)
{
    const QString pointer = bundlePointerPath(m_binDir, type);
    const QString bundles = bundlesPath(m_binDir, type);
    // The pointer goes first: if the work stops halfway, bundles without a pointer are ignored,
    // whereas a pointer without its bundle would name a missing program.
    if (QFileInfo::exists(pointer) && !QFile::remove(pointer)) {
        binaryManagerConsole(QStringLiteral("Could not delete the retired bundle pointer %1").arg(pointer));
        return;
    }
    if (QFileInfo::exists(bundles) && !QDir(bundles).removeRecursively())
        binaryManagerConsole(QStringLiteral("Could not delete the retired bundles %1").arg(bundles));
}

bool BinaryManager::verifyCachedOnDisk(BinaryType type)
{
    auto path = m_cachedPaths.find(type);
    if (path == m_cachedPaths.end())
        return false;
    // A copy, because forget erases the map entry while the path is still needed for the log.
    const QString cached = path->second;
    bool healthy = QFileInfo::exists(cached);
    // A program inside the bundles folder is judged by its runtime files; the ffprobe check
    // applies only to an ffmpeg outside it.
    if (healthy && isInsideBundles(m_binDir, type, cached))
        healthy = bundleRuntimeIntact(cached);
    else if (healthy && type == BinaryType::ffmpeg)
        healthy = companionHealthy(cached);
    if (healthy && m_cachedLocations[type] == BinaryLocation::bundled)
        healthy = QFileInfo(cached).size() >= minimumBytes(type);
    if (healthy)
        return true;
    // After this the lookup at the top fails, so one loss is logged and reported once, until the
    // tool is recorded again.
    forget(type);
    binaryManagerConsole(QStringLiteral("%1 vanished from %2").arg(displayName(type), cached));
    emitTelemetry(QStringLiteral("binary_missing_detected"), binaryProperties(type));
    return false;
}

QCoro::Task<std::optional<QString>> BinaryManager::getBinaryPath(BinaryType type)
{
    const Lifetime life(this);
    co_await initialize();
    if (!life || !verifyCachedOnDisk(type))
        co_return std::nullopt;
    // at() cannot throw here, since verifyCachedOnDisk returns true only while the entry exists.
    co_return QString(m_cachedPaths.at(type));
}

QCoro::Task<bool> BinaryManager::isAvailable(BinaryType type)
{
    const Lifetime life(this);
    co_await initialize();
    co_return life && verifyCachedOnDisk(type);
}

QCoro::Task<bool> BinaryManager::isBundled(BinaryType type)
{
    const Lifetime life(this);
    co_await initialize();
    if (!life)
        co_return false;
    const auto location = m_cachedLocations.find(type);
    // The location is read before verifyCachedOnDisk runs, because that call may erase the entry
    // the iterator points to.
    co_return location != m_cachedLocations.end() && location->second == BinaryLocation::bundled
        && verifyCachedOnDisk(type);
}

QCoro::Task<std::optional<QString>> BinaryManager::getVersion(BinaryType type)
{
    const Lifetime life(this);
    co_await initialize();
    if (!life)
        co_return std::nullopt;
    // A known version is returned without looking at the disk.
    if (auto cached = m_cachedVersions.find(type); cached != m_cachedVersions.end())
        co_return QString(cached->second);
    auto path = m_cachedPaths.find(type);
    if (path == m_cachedPaths.end())
        co_return std::nullopt;
    auto& lookup = m_versionLookups[type];
    if (!lookup)
        lookup = std::make_unique<SingleFlight<std::optional<QString>>>();
    // A copy, since the cached path can change while the lookup waits; lookUpVersion compares
    // against it before storing a result.
    const QString looked = path->second;
    auto lookupRun = lookup->run([this, type, looked] { return lookUpVersion(type, looked); });
    co_return co_await std::move(lookupRun);
}

QCoro::Task<std::optional<QString>> BinaryManager::lookUpVersion(BinaryType type, QString path)
{
    const Lifetime life(this);
    std::optional<QString> version;
    bool fromNote = false;
    try {
        QFile noteFile(ToolFiles::versionNote(path));
        if (noteFile.open(QIODevice::ReadOnly)) {
            const Json note = parseBoundedJson(noteFile.readAll());
            const QFileInfo program(path);
            // The note counts only if size and modification time both equal those of the program
            // now. A program replaced by one of the same size but with another time is run again.
            if (note.is_object() && note.contains("size") && note["size"] == program.size() && note.contains("modified")
                && note["modified"] == modifiedMs(program) && note.contains("version") && note["version"].is_string()
                && !note["version"].get<std::string>().empty()) {
                version = QString::fromStdString(note["version"].get<std::string>());
                fromNote = true;
            }
        }
    } catch (const std::exception&) {
        // An unreadable note only means the tool runs once more.
    }
    if (!version)
        version = co_await runVersion(type, path);
    // A failed lookup is not cached, so the next getVersion tries again. With the manager gone,
    // the version is still returned but nothing is stored.
    if (!life || !version)
        co_return version;
    auto current = m_cachedPaths.find(type);
    // If the tool moved or was forgotten during the wait, the result belongs to the old file and
    // must not be cached for the new one.
    if (current != m_cachedPaths.end() && current->second == path) {
        m_cachedVersions[type] = *version;
        if (!fromNote)
            writeVersionNote(path, *version);
    }
    co_return version;
}

// Gives no version on a timeout, a failed start or a non-zero exit code. It uses no member after
// the wait, so it needs no Lifetime.
QCoro::Task<std::optional<QString>> BinaryManager::runVersion(BinaryType type, QString path)
{
    const QString argument = versionArgument(type);
    // The runner finishes its run even when the manager goes away meanwhile.
    const std::shared_ptr<ToolProcessRunner> runner = m_options.runner;
    auto running = runner->run(path, QStringList(argument), std::chrono::seconds(30));
    const ToolRunResult result = co_await std::move(running);
    if (result.outcome == ToolRunResult::Outcome::timedOut) {
        binaryManagerConsole(QStringLiteral("%1 --version timed out").arg(displayName(type)));
        co_return std::nullopt;
    }
    if (result.outcome != ToolRunResult::Outcome::finished) {
        binaryManagerConsole(QStringLiteral("%1 could not be run: %2").arg(displayName(type), result.startError));
        co_return std::nullopt;
    }
    if (result.exitCode != 0)
        co_return std::nullopt;
    co_return formatVersionOutput(type, result.standardOutput);
}

std::optional<QString> BinaryManager::formatVersionOutput(BinaryType type, const QByteArray& output)
{
    // The second trim removes the carriage return that Windows line endings leave on the first
    // line.
    const QString line = QString::fromUtf8(output).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    // "ffmpeg version 7.0.2-static built with gcc" gives "7.0.2-static", and a web address joined
    // to the version by a hyphen is cut off. A line that does not match falls through to the
    // general rule of the first 50 characters.
    if (type == BinaryType::ffmpeg) {
        static const QRegularExpression versionPattern(QStringLiteral("^ffmpeg version\\s+([^\\s]+)"));
        static const QRegularExpression urlTail(QStringLiteral("-https?://.*$"));
        const auto match = versionPattern.match(line);
        if (match.hasMatch())
            return match.captured(1).remove(urlTail);
    }
    return line.left(50);
}

// Size and time are taken from the program as it is now, and they are what lookUpVersion later
// compares. Only file system errors are swallowed.
void BinaryManager::writeVersionNote(const QString& path, const QString& version)
{
    const QFileInfo program(path);
    Json note = Json::object();
    note["size"] = program.size();
    note["modified"] = modifiedMs(program);
    note["version"] = version.toStdString();
    try {
        writeFileDurably(ToolFiles::versionNote(path), QByteArray::fromStdString(note.dump()));
    } catch (const FileSystemException&) {
        // A missing note only means the version is read from the tool again.
    }
}

} // namespace korvel
