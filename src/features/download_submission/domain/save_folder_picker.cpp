/*
 * Finds a folder that exists before the folder dialog opens on it, asking, recreating or falling
 * back to the default on the way. `choose` drives one choice: `prepare` settles on the wanted
 * folder or hands over to `prepareDefault`, and a dialog that fails on a vanished path sends that
 * path through `prepare` once more. Disk work goes to a worker, and members are touched after an
 * await only once the picker is known to be alive. The asked folders and the resolved default are
 * members reset by `choose`, so one picker serves one choice at a time.
 */
#include "features/download_submission/domain/save_folder_picker.h"

#include "core/errors/result.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/required_port.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The folder picker's "path not found", beside the file-not-found code.
constexpr int kErrorPathNotFound = 3;

// Gives two spellings of a path one text, so that they can be compared: `/data/a/../clips/`
// becomes `/data/clips`. Links are not resolved.
QString normalizeFolderPath(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Outer spaces are ignored, so ` /data ` passes and the caller has to trim before use; `~/clips`,
// `clips` and a blank text are refused.
bool isUsableAbsolute(const std::optional<QString>& folder) {
    if (!folder) {
        return false;
    }
    const QString trimmed = folder->trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith("~/"_L1) && trimmed.startsWith(QLatin1Char('/'));
}

// The work handed to the worker is built outside any coroutine body, and
// the coroutine that awaits it keeps it alive until the worker is done.
std::function<FileEntityType()> entityTypeLookup(const QString& path) {
    return [path] {
        // QFileInfo follows links, so a link whose target is gone counts as not found and a link
        // to a folder as a directory.
        const QFileInfo info(path);
        if (!info.exists()) {
            return FileEntityType::notFound;
        }
        return info.isDir()    ? FileEntityType::directory
               : info.isFile() ? FileEntityType::file
                               : FileEntityType::other;
    };
}

std::function<void()> directoryCreation(const QString& path) {
    return [path] {
        std::error_code error;
        // The overload with an error code does not throw for a system error, which lets the
        // failure leave as the FileSystemException that `prepare` catches. A folder that already
        // exists is no error.
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()), error);
        if (error) {
            throw FileSystemException(u"Could not create folder"_s, path,
                                      osErrorFromErrno(u"mkdir"_s, error.value()));
        }
    };
}

QCoro::Task<FileEntityType> diskEntityType(QString path) {
    auto look = entityTypeLookup(path);
    auto looking = runOnWorker(std::move(look));
    co_return co_await std::move(looking);
}

QCoro::Task<void> createDiskDirectory(QString path) {
    auto create = directoryCreation(path);
    auto creating = runOnWorker(std::move(create));
    co_await std::move(creating);
}

// Raises a failure found by looking at the disk. From `prepare` it is caught and leads to the
// default folder; from `prepareDefault` it reaches the caller of `choose`.
[[noreturn]] void failWith(const QString& message, const QString& path) {
    throw FileSystemException(message, path, OsError{});
}

} // namespace

// Not a coroutine itself: the task belongs to a free function that owns the path, so nothing reads
// `this` while the worker runs.
QCoro::Task<FileEntityType> WorkerSaveFolderFiles::entityType(QString path) {
    return diskEntityType(std::move(path));
}

QCoro::Task<void> WorkerSaveFolderFiles::createDirectory(QString path) {
    return createDiskDirectory(std::move(path));
}

SaveFolderPicker::SaveFolderPicker(Ports ports)
    : m_ports(std::move(ports)) {
    // The checks read `m_ports`, as `ports` has already been moved from.
    requiredPort(m_ports.picker, "SaveFolderPicker", "FolderPickerDialog");
    requiredPort(m_ports.owner, "SaveFolderPicker", "SaveFolderOwner");
    requiredPort(m_ports.files, "SaveFolderPicker", "SaveFolderFiles");
}

QCoro::Task<std::optional<QString>> SaveFolderPicker::choose(std::optional<QString> wantedFolder) {
    // `life` has to be tested before `active()`, which reads `m_ports` through `this` and must not
    // run once the picker is destroyed.
    const Lifetime life(m_scope);
    // The ports are held by the choice: the picker may go while one answers.
    const Ports ports = m_ports;
    m_asked.clear();
    m_default.reset();
    auto preparing = prepare(wantedFolder);
    std::optional<QString> prepared = co_await std::move(preparing);
    // Two openings at most: the first, and one more after a missing-path error. A `prepare` that
    // gives none ends the loop, and the choice with it.
    for (int attempt = 0; attempt < 2 && prepared; ++attempt) {
        if (!life || !active()) {
            co_return std::nullopt;
        }
        // The failure is kept as a value because the retry below awaits, and `co_await` is not
        // allowed inside a catch handler.
        auto picking = caught(ports.picker->openPicker(prepared));
        Result<std::optional<QString>> picked = co_await std::move(picking);
        if (!life) {
            co_return std::nullopt;
        }
        if (picked.isSuccess()) {
            co_return active() ? std::move(picked).dataOrThrow() : std::nullopt;
        }
        const std::exception_ptr failure = picked.exceptionOrNull();
        if (attempt > 0 || !isMissingPathError(failure)) {
            std::rethrow_exception(failure);
        }
        // Takes `prepared` and not `wantedFolder`, as the folder that vanished may be the default
        // one. A folder already in `m_asked` is recreated here without a second question.
        auto again = prepare(prepared);
        prepared = co_await std::move(again);
    }
    co_return std::nullopt;
}

// Gives a normalized folder that was seen on disk, or none to end the choice. With `/data/clips/`
// wanted, a directory gives `/data/clips`, a file there leads to the default unasked, and a
// missing path leads to the question unless it matches the default.
QCoro::Task<std::optional<QString>> SaveFolderPicker::prepare(std::optional<QString> folder) {
    const Lifetime life(m_scope);
    const Ports ports = m_ports;
    if (!life || !active()) {
        co_return std::nullopt;
    }
    if (!isUsableAbsolute(folder)) {
        auto preparing = prepareDefault();
        co_return co_await std::move(preparing);
    }
    const QString wanted = normalizeFolderPath(folder->trimmed());
    FileEntityType type = FileEntityType::notFound;
    // Carries the outcome out of the `try`, since the fallback awaits and cannot do so in the
    // handler. Only file-system errors lead to the default; other exceptions pass on to the
    // caller.
    bool inspected = false;
    try {
        auto looking = ports.files->entityType(wanted);
        type = co_await std::move(looking);
        inspected = true;
    } catch (const FileSystemException&) {
        if (life) {
            ports.owner->prepareFailed(std::current_exception());
        }
    }
    if (!inspected) {
        auto preparing = prepareDefault();
        co_return co_await std::move(preparing);
    }
    if (!life || !active()) {
        co_return std::nullopt;
    }
    if (type == FileEntityType::directory) {
        co_return wanted;
    }
    auto resolving = resolveDefault();
    const QString defaultFolder = co_await std::move(resolving);
    if (!life || !active()) {
        co_return std::nullopt;
    }
    // The path is no directory at this point. A missing folder equal to the default is left to
    // `prepareDefault`, which creates it without asking, and a file or other entry is never
    // replaced.
    if (identity(wanted) == identity(defaultFolder) || type != FileEntityType::notFound) {
        auto preparing = prepareDefault();
        co_return co_await std::move(preparing);
    }
    if (!m_asked.contains(identity(wanted))) {
        auto asking = ports.owner->askMissingFolder(wanted);
        const std::optional<MissingSaveFolderChoice> choice = co_await std::move(asking);
        // A question closed without an answer counts as a cancel; `!choice` has to come before
        // `*choice` is read.
        if (!life || !active() || !choice || *choice == MissingSaveFolderChoice::cancel) {
            co_return std::nullopt;
        }
        if (*choice == MissingSaveFolderChoice::useDefault) {
            auto preparing = prepareDefault();
            co_return co_await std::move(preparing);
        }
        // Reached only when the answer was neither cancel nor default, so just the consent to
        // recreate is remembered.
        m_asked.insert(identity(wanted));
    }
    bool recreated = false;
    try {
        auto creating = ports.files->createDirectory(wanted);
        co_await std::move(creating);
        if (!life || !active()) {
            co_return std::nullopt;
        }
        // Creation is believed only after a second look. If no directory is found, the throw lands
        // in the handler below, is reported to the owner and ends at the default folder.
        auto looking = ports.files->entityType(wanted);
        const FileEntityType after = co_await std::move(looking);
        if (after != FileEntityType::directory) {
            failWith(u"Could not create folder"_s, wanted);
        }
        recreated = true;
    } catch (const FileSystemException&) {
        if (life) {
            ports.owner->prepareFailed(std::current_exception());
        }
    }
    if (!recreated) {
        auto preparing = prepareDefault();
        co_return co_await std::move(preparing);
    }
    co_return life && active() ? std::optional<QString>(wanted) : std::nullopt;
}

// Catches nothing: no further fallback exists after the default folder, so its errors leave
// through `prepare` and `choose`.
QCoro::Task<std::optional<QString>> SaveFolderPicker::prepareDefault() {
    const Lifetime life(m_scope);
    const Ports ports = m_ports;
    if (!life || !active()) {
        co_return std::nullopt;
    }
    auto resolving = resolveDefault();
    const QString defaultFolder = co_await std::move(resolving);
    if (!life || !active()) {
        co_return std::nullopt;
    }
    auto looking = ports.files->entityType(defaultFolder);
    const FileEntityType type = co_await std::move(looking);
    if (!life || !active()) {
        co_return std::nullopt;
    }
    if (type == FileEntityType::notFound) {
        auto creating = ports.files->createDirectory(defaultFolder);
        co_await std::move(creating);
        if (!life || !active()) {
            co_return std::nullopt;
        }
    } else if (type != FileEntityType::directory) {
        failWith(u"The default folder path is not a directory"_s, defaultFolder);
    }
    // Looks again even when nothing had to be created, so the returned path was a directory at the
    // last look.
    auto checking = ports.files->entityType(defaultFolder);
    const FileEntityType after = co_await std::move(checking);
    if (after != FileEntityType::directory) {
        failWith(u"Could not create the default folder"_s, defaultFolder);
    }
    co_return life && active() ? std::optional<QString>(defaultFolder) : std::nullopt;
}

// Asks the owner once and keeps the normalized answer, so `prepare` can compare with the default
// and `prepareDefault` then use it without a second request.
QCoro::Task<QString> SaveFolderPicker::resolveDefault() {
    const Lifetime life(m_scope);
    const std::shared_ptr<SaveFolderOwner> owner = m_ports.owner;
    if (!m_default) {
        auto resolving = owner->defaultFolder();
        const QString resolved = co_await std::move(resolving);
        // With the picker gone `m_default` cannot be written. The raw answer only completes the
        // task, as both callers test `life` next and drop it.
        if (!life) {
            co_return resolved;
        }
        m_default = normalizeFolderPath(resolved);
    }
    // A copy: GCC 12 moves out of a member named in co_return.
    co_return QString(*m_default);
}

// Works without an owner: nothing is asked, created or replaced by a default, and the start folder
// is trimmed but not normalized.
QCoro::Task<std::optional<QString>>
SaveFolderPicker::openAtExistingFolder(std::optional<QString> startFolder,
                                       std::shared_ptr<FolderPickerDialog> picker) {
    requiredPort(picker, "SaveFolderPicker::openAtExistingFolder", "FolderPickerDialog");
    std::optional<QString> start;
    if (startFolder && !startFolder->trimmed().isEmpty()) {
        const QString trimmed = startFolder->trimmed();
        bool exists = false;
        try {
            auto looking = diskEntityType(trimmed);
            const FileEntityType type = co_await std::move(looking);
            exists = type == FileEntityType::directory;
        } catch (const FileSystemException&) {
            // A folder that cannot be inspected is treated as missing, so the dialog still opens,
            // without a start folder.
            exists = false;
        }
        if (exists) {
            start = trimmed;
        }
    }
    auto picking = caught(picker->openPicker(start));
    Result<std::optional<QString>> picked = co_await std::move(picking);
    if (picked.isSuccess()) {
        co_return std::move(picked).dataOrThrow();
    }
    const std::exception_ptr failure = picked.exceptionOrNull();
    // Without a start folder a second opening would repeat the same request, so the failure goes
    // to the caller. A failure of the second opening is not caught either.
    if (!start || !isMissingPathError(failure)) {
        std::rethrow_exception(failure);
    }
    auto again = picker->openPicker(std::nullopt);
    co_return co_await std::move(again);
}

bool SaveFolderPicker::isMissingPathError(const std::exception_ptr& error) {
    // Rethrowing a null exception pointer is undefined behaviour, so it is answered first.
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemException& fileError) {
        // For a file-system error the code alone decides; its text is not searched.
        return fileError.osError().code == kErrorFileNotFound ||
               fileError.osError().code == kErrorPathNotFound;
    } catch (const std::exception& other) {
        // Other exceptions are judged by their text: `0x80070002` and `0X80070003` match as whole
        // words, `0x800700021` does not.
        static const QRegularExpression hresult(u"\\b0x8007000[23]\\b"_s,
                                                QRegularExpression::CaseInsensitiveOption);
        return hresult.match(QString::fromUtf8(other.what())).hasMatch();
    } catch (...) {
        return false;
    }
}

} // namespace korvel
