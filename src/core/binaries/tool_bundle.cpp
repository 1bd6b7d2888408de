/*
 * Installs a one-dir build so that it goes live only once it is complete and accepted.
 * installBundle unpacks the archive on a worker into a staging folder, checks its top level, runs
 * the optional verify hook, renames the folder to its live name and writes a JSON pointer last.
 * bundleProgramFromPointer goes the other way and turns the pointer into a program path. Writer
 * and reader must agree on the two keys and on the names isPointerName accepts.
 */
#include "core/binaries/tool_bundle.h"

#include "core/binaries/tool_archive.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/files/worker.h"
#include "core/platform/timer_source.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace korvel {

namespace {
const QString runtimeFolder = QStringLiteral("_internal");

// Waits between rename attempts: four attempts in all, with at most 0.5 + 1 + 2 = 3.5 seconds of
// waiting.
const std::chrono::milliseconds folderRenameRetries[] = {std::chrono::milliseconds(500),
                                                         std::chrono::seconds(1), std::chrono::seconds(2)};

// A slash is not accepted, so a pointer value stays a single path component.
bool isPointerName(const Json& value) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return value.is_string() && pattern.match(jsonString(value)).hasMatch();
}

// Only whether anyone may execute is kept from the archive's mode: 0750 becomes 0755 and 0600
// becomes 0644. Other bits, such as setuid, are dropped.
QFileDevice::Permissions permissionsOf(mode_t mode) {
    QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (mode & 0111)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return permissions;
}

void writeEntry(archive* handle, const QString& target, mode_t mode) {
    writeArchiveEntryData(handle, target);
    QFile::setPermissions(target, permissionsOf(mode));
}

// Unpacks every entry under `folder`. A name that leads outside it, or a link
// that could, refuses the whole archive before anything outside is written.
void extractTree(const QString& archivePath, const QString& folder) {
    ArchiveReader handle = openToolArchive(archivePath);
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(handle.get(), &entry);
        if (status == ARCHIVE_EOF)
            return;
        // A warning still comes with a usable header, so only statuses worse than ARCHIVE_WARN
        // stop the unpacking.
        if (status < ARCHIVE_WARN)
            throw ArchiveError(QStringLiteral("Invalid archive: ") +
                               QString::fromUtf8(archive_error_string(handle.get())));
        const char* rawName = archive_entry_pathname_utf8(entry);
        const QString name = QString(rawName ? QString::fromUtf8(rawName)
                                             : QString::fromLocal8Bit(archive_entry_pathname(entry)))
                                 .replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Cleaning resolves ".." before the test. With root /t/5.pending, the name ../5.pendingx/f
        // gives /t/5.pendingx/f, which the trailing slash in the prefix keeps out. An absolute
        // name needs its own test: /etc/f would become /t/5.pending/etc/f and pass the first one.
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (!target.startsWith(root + QLatin1Char('/')) || QDir::isAbsolutePath(name))
            throw BundleRejected(QStringLiteral("The archive names a path outside its folder."));
        // A hard link can carry the regular-file type, so the link target is asked for as well as
        // the type.
        if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
            throw BundleRejected(QStringLiteral("The archive holds a link entry (%1).").arg(name));
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            QDir().mkpath(target);
            continue;
        }
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        // An archive need not list a folder before the files in it.
        QDir().mkpath(QFileInfo(target).absolutePath());
        writeEntry(handle.get(), target, archive_entry_perm(entry));
    }
}

void writePointer(const QString& pointer, const QString& folder, const QString& executable) {
    const Json content = {{"folder", folder.toStdString()}, {"executable", executable.toStdString()}};
    try {
        writeFileDurably(pointer, QByteArray::fromStdString(content.dump()));
    } catch (const FileSystemException& e) {
        throw std::runtime_error(e.what());
    }
}

// Allows two top-level entries, the program and the runtime folder, both real and not links.
// Inside the runtime folder only the base library is looked for.
void checkShape(const QString& staging, BinaryType type) {
    const QString exe = executableName(type);
    const QString program = QDir(staging).filePath(exe);
    if (!QFileInfo(program).isFile() || !bundleRuntimeIntact(program))
        throw BundleRejected(QStringLiteral("The %1 archive has no %2 beside its runtime folder.")
                                 .arg(displayName(type), exe));
    // Hidden and System bring dot files and dangling links into the list, so they count as
    // unexpected too.
    const auto entries =
        QDir(staging).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const bool expected = (entry.fileName() == exe && entry.isFile() && !entry.isSymLink()) ||
                              (entry.fileName() == runtimeFolder && entry.isDir() && !entry.isSymLink());
        if (!expected)
            throw BundleRejected(QStringLiteral("The %1 archive holds an unexpected entry beside %2.")
                                     .arg(displayName(type), exe));
    }
}

// Only a std::runtime_error is tried again; another exception, or the fourth failure, goes to the
// caller. The failure is held as a value because co_await is not allowed inside a catch handler.
QCoro::Task<void> renameWithRetries(QString from, QString to, std::shared_ptr<TimerSource> timers) {
    for (size_t attempt = 0;; ++attempt) {
        const Caught<void> renamed = runCatchingSync([&] { renameOver(from, to); });
        if (renamed.isSuccess())
            co_return;
        if (attempt >= std::size(folderRenameRetries) || !errorIs<std::runtime_error>(renamed.exceptionOrNull()))
            std::rethrow_exception(renamed.exceptionOrNull());
        auto waiting = timers->delay(folderRenameRetries[attempt]);
        co_await std::move(waiting);
    }
}

// Unpacks, checks and moves the bundle into its live folder, then points at it.
QCoro::Task<> stageBundle(QString archivePath, QString staging, QString live, QString binDir, QString stamp,
                          BinaryType type, VerifyHook verify, std::shared_ptr<TimerSource> timers) {
    auto unpacking = runOnWorker([archivePath, staging] { extractTree(archivePath, staging); });
    co_await std::move(unpacking);
    checkShape(staging, type);
    // An empty hook skips this step. A text it returns is the refusal, and the build still has its
    // staging name at that point.
    if (verify) {
        auto verifying = verify(QDir(staging).filePath(executableName(type)));
        if (auto refusal = co_await std::move(verifying))
            throw BundleRejected(*refusal);
    }
    auto renaming = renameWithRetries(staging, live, timers);
    co_await std::move(renaming);
    // Comes after the rename, so the pointer does not name a folder that is not there yet, and a
    // failure in an earlier step leaves the previous pointer untouched.
    writePointer(bundlePointerPath(binDir, type), stamp, executableName(type));
}
} // namespace

BundleRejected::BundleRejected(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString bundlesPath(const QString& binDir, BinaryType type) {
    return QDir(binDir).filePath(executableName(type) + QStringLiteral(".bundles"));
}

QString bundlePointerPath(const QString& binDir, BinaryType type) {
    return QDir(binDir).filePath(executableName(type) + QStringLiteral(".bundle"));
}

bool bundleRuntimeIntact(const QString& programPath) {
    const QDir folder = QFileInfo(programPath).dir();
    return QFileInfo(folder.filePath(runtimeFolder + QStringLiteral("/base_library.zip"))).isFile();
}

// A missing, unreadable or malformed pointer gives none. The folder may not start with a dot,
// which rules out "..". Folder 5 with executable x gives TOOL.bundles/5/x.
std::optional<QString> bundleProgramFromPointer(const QString& binDir, BinaryType type) {
    QFile file(bundlePointerPath(binDir, type));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Json pointer = parseJsonLenient(file.read(64 * 1024));
    if (!pointer.is_object() || !pointer.contains("folder") || !pointer.contains("executable") ||
        !isPointerName(pointer["folder"]) || !isPointerName(pointer["executable"]) ||
        jsonString(pointer["folder"]).startsWith(QLatin1Char('.')))
        return std::nullopt;
    return QDir(bundlesPath(binDir, type))
        .filePath(jsonString(pointer["folder"]) + QLatin1Char('/') + jsonString(pointer["executable"]));
}

// Compares cleaned text without resolving links, so both paths must be given in the same form. The
// bundles folder itself does not count as inside.
bool isInsideBundles(const QString& binDir, BinaryType type, const QString& path) {
    const QString root = QDir::cleanPath(bundlesPath(binDir, type)) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(root);
}

QCoro::Task<QString> installBundle(QString archivePath, QString binDir, BinaryType type, VerifyHook verify,
                                   std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers) {
    const QString bundles = bundlesPath(binDir, type);
    if (!QDir().mkpath(bundles))
        throw std::runtime_error(("Cannot create " + bundles).toStdString());
    // The decimal tick count satisfies isPointerName and has no leading dot, so a pointer written
    // with it can be read back.
    const QString stamp = QString::number(clock->now().time_since_epoch().count());
    const QString staging = QDir(bundles).filePath(stamp + QStringLiteral(".pending"));
    const QString live = QDir(bundles).filePath(stamp);
    QDir().mkpath(staging);
    auto unpacking = stageBundle(archivePath, staging, live, binDir, stamp, type, std::move(verify), timers);
    // Holds the exception as a value so that the staging folder can be removed before it is passed
    // on.
    const Caught<void> staged = co_await caught(std::move(unpacking));
    if (staged.isFailure()) {
        if (QFileInfo::exists(staging))
            QDir(staging).removeRecursively();
        std::rethrow_exception(staged.exceptionOrNull());
    }
    co_return QDir(live).filePath(executableName(type));
}

} // namespace korvel
