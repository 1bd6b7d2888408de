#include "features/browser/data/download_inbox_claim_store.h"

#include "core/logging/app_logger.h"
#include "core/utils/bounded_json.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/url/safe_uri.h"
#include "features/browser/domain/browser_format_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::browser {

namespace {

const QRegularExpression& handoffIdPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{7,127}$"));
    return pattern;
}

const QRegularExpression& acknowledgementCodePattern() {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]{1,80}$"));
    return pattern;
}

[[noreturn]] void failWith(const QString& message, const QString& path, const char* call, int errnoValue) {
    throw FileSystemException(message, path, osErrorFromErrno(QString::fromLatin1(call), errnoValue));
}

class Descriptor final {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The inbox folder opened without following a link, or none when it is
// missing or refused. A refusal is logged: someone else could write requests.
Descriptor openInboxFolder(const QString& folder, const QString& logPrefix, bool create) {
    const QByteArray name = QFile::encodeName(folder);
    if (create) {
        if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
            failWith(QStringLiteral("Cannot create folder"), folder, "mkdir", errno ? errno : EACCES);
        if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            failWith(QStringLiteral("Cannot create folder"), folder, "mkdir", errno);
    }
    Descriptor fd(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno != ENOENT)
            appLogger().warning(logPrefix + QStringLiteral(" inbox folder refused: not a folder"));
        return Descriptor();
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        failWith(QStringLiteral("Cannot read folder"), folder, "fstat", errno);
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        appLogger().warning(logPrefix + QStringLiteral(" inbox folder refused: writable by others"));
        return Descriptor();
    }
    return fd;
}

// Renames without replacing: only one of several handlers of one request
// wins, and an existing claimed file is never overwritten.
int renameWithoutReplacing(int folder, const char* from, const char* to) {
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a link fails on an existing name too.
    if (::linkat(folder, from, folder, to, 0) != 0)
        return errno;
    ::unlinkat(folder, from, 0);
    return 0;
}

void removeEntry(int folder, const char* name, const struct stat& info) {
    ::unlinkat(folder, name, S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
}

// The claimed file opened and locked; none when it is no regular file,
// is gone or another process holds it.
std::optional<int> lockClaimedFile(int folder, const QByteArray& claimed) {
    Descriptor fd(::openat(folder, claimed.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return std::nullopt;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // The holder before us may have deleted the name after we opened it:
    // the name must still lead to the file we locked.
    struct stat named {};
    if (::fstatat(folder, claimed.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
        return std::nullopt;
    return fd.release();
}

std::optional<int> claimIn(const QString& folderPath, const QString& logPrefix, const QString& id) {
    const Descriptor folder = openInboxFolder(folderPath, logPrefix, false);
    if (!folder)
        return std::nullopt;
    const QByteArray request = QFile::encodeName(id + QStringLiteral(".json"));
    const QByteArray claimed = QFile::encodeName(id + QStringLiteral(".claimed"));
    struct stat info {};
    if (::fstatat(folder.get(), request.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (renameWithoutReplacing(folder.get(), request.constData(), claimed.constData()) != 0)
            return std::nullopt; // busy, or taken by another handler
        if (::fstatat(folder.get(), claimed.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        if (!S_ISREG(info.st_mode)) {
            removeEntry(folder.get(), claimed.constData(), info);
            return std::nullopt;
        }
    }
    // A fresh claim, or one an interrupted run left behind.
    return lockClaimedFile(folder.get(), claimed);
}

DownloadInboxPayload readClaimed(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw BrowserFormatError(QStringLiteral("inbox_payload_type_invalid"));
    if (info.st_size < 1 || info.st_size > DownloadInboxClaimStore::kMaxRequestBytes)
        throw BrowserFormatError(QStringLiteral("inbox_payload_size_invalid"));
    // One byte more than the length, so a file that grew is seen as well.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype count = 0;
    while (count < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + count, size_t(bytes.size() - count), off_t(count));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failWith(QStringLiteral("Cannot read file"), QString(), "pread", errno);
        if (got == 0)
            break;
        count += got;
    }
    if (count != info.st_size)
        throw BrowserFormatError(QStringLiteral("inbox_payload_changed_during_read"));
    bytes.truncate(count);
    // The parser refuses malformed UTF-8 rather than repairing it.
    Json value = parseBoundedJson(bytes, JsonLimits{DownloadInboxClaimStore::kMaxRequestBytes, 64});
    if (!value.is_object())
        throw BrowserFormatError(QStringLiteral("inbox_payload_shape_invalid"));
    return value;
}

void writeAcknowledgement(const QString& folder, const QString& logPrefix, qint64 processId,
                          const QString& id, const QString& status, const QString& code) {
    if (!openInboxFolder(folder, logPrefix, true))
        failWith(QStringLiteral("Cannot write acknowledgement"), folder, "open", EACCES);
    const QString target = folder + QStringLiteral("/") + id + QStringLiteral(".ack.json");
    const QString temporary = folder + QStringLiteral("/.%1.ack.%2.tmp").arg(id).arg(processId);
    if (::unlink(QFile::encodeName(temporary).constData()) != 0 && errno != ENOENT)
        failWith(QStringLiteral("Cannot remove file"), temporary, "unlink", errno);
    Json acknowledgement = Json::object();
    acknowledgement["v"] = 1;
    acknowledgement["id"] = id.toStdString();
    acknowledgement["status"] = status.toStdString();
    acknowledgement["code"] = code.toStdString();
    // The rename replaces the earlier acknowledgement in one step, so the
    // companion browser never finds the name missing between two of them.
    writeFileDurably(target, QByteArray::fromStdString(acknowledgement.dump()),
                     DurableWriteOptions{.mode = 0600, .replaceExisting = true, .stagingPath = temporary});
}

void deleteClaimed(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        failWith(QStringLiteral("Cannot delete file"), path, "unlink", errno);
}

bool isInboxFileName(const QString& name) {
    return name.endsWith(QLatin1String(".json")) || name.endsWith(QLatin1String(".claimed")) ||
           (name.startsWith(QLatin1String("ck_")) && name.endsWith(QLatin1String(".txt"))) ||
           name.endsWith(QLatin1String(".json.tmp"));
}

void removeStaleIn(const QString& folderPath, const QString& logPrefix, qint64 cutOffSeconds) {
    Descriptor folder = openInboxFolder(folderPath, logPrefix, false);
    if (!folder)
        return;
    const int listed = ::dup(folder.get());
    if (listed < 0)
        failWith(QStringLiteral("Cannot list folder"), folderPath, "dup", errno);
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        const int error = errno;
        ::close(listed);
        failWith(QStringLiteral("Cannot list folder"), folderPath, "fdopendir", error);
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closing(entries, &::closedir);
    errno = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const QString name = QFile::decodeName(entry->d_name);
        struct stat info {};
        if (isInboxFileName(name) &&
            ::fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_mtim.tv_sec < cutOffSeconds &&
            ::unlinkat(folder.get(), entry->d_name, 0) != 0 && errno != ENOENT)
            failWith(QStringLiteral("Cannot delete file"), folderPath, "unlinkat", errno);
        errno = 0;
    }
    if (errno != 0)
        failWith(QStringLiteral("Cannot list folder"), folderPath, "readdir", errno);
}

} // namespace

class DownloadInboxClaim::Handle final {
public:
    explicit Handle(int fd)
        : m_fd(fd) {}
    ~Handle() { ::close(m_fd); } // also lets the lock go
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

DownloadInboxClaim::DownloadInboxClaim(QString handoffId, QString path, int descriptor)
    : m_handoffId(std::move(handoffId))
    , m_path(std::move(path))
    , m_handle(std::make_shared<Handle>(descriptor)) {}

int DownloadInboxClaim::descriptor() const {
    return m_handle->fd();
}

DownloadInboxClaimStore::DownloadInboxClaimStore(QString folder, QString logPrefix, qint64 processId)
    : m_folder(std::move(folder))
    , m_logPrefix(std::move(logPrefix))
    , m_processId(processId) {}

bool DownloadInboxClaimStore::isValidHandoffId(const QString& id) {
    return handoffIdPattern().match(id).hasMatch();
}

bool DownloadInboxClaimStore::isValidAcknowledgementStatus(const QString& status) {
    return status == QLatin1String("accepted") || status == QLatin1String("processing") ||
           status == QLatin1String("rejected");
}

QString DownloadInboxClaimStore::handoffIdOf(const Uri& link) {
    QString id;
    for (const auto& [key, value] : SafeUriQuery::safeQueryParameters(link))
        if (key == QLatin1String("id"))
            id = value;
    return id;
}

QStringList DownloadInboxClaimStore::candidateDirectories(const QString& supportFolder) {
    return {supportFolder + QStringLiteral("/inbox")};
}

QString DownloadInboxClaimStore::logPrefixFor(const QString& brandId) {
    return QStringLiteral("[") + brandId + QStringLiteral("-dl]");
}

QCoro::Task<std::optional<DownloadInboxClaim>> DownloadInboxClaimStore::claim(QString id) {
    if (!isValidHandoffId(id))
        co_return std::nullopt;
    auto work = [folder = m_folder, prefix = m_logPrefix, id]() -> std::optional<int> {
        try {
            return claimIn(folder, prefix, id);
        } catch (const FileSystemException&) {
            return std::nullopt;
        }
    };
    auto claiming = runOnWorker(std::move(work));
    const std::optional<int> fd = co_await std::move(claiming);
    if (!fd)
        co_return std::nullopt;
    co_return DownloadInboxClaim(id, m_folder + QStringLiteral("/") + id + QStringLiteral(".claimed"), *fd);
}

QCoro::Task<std::optional<DownloadInboxClaimed>>
DownloadInboxClaimStore::claimFirst(QString supportFolder, QString logPrefix, qint64 processId, QString id) {
    for (const QString& folder : candidateDirectories(supportFolder)) {
        DownloadInboxClaimStore store(folder, logPrefix, processId);
        auto claiming = store.claim(id);
        std::optional<DownloadInboxClaim> claim = co_await std::move(claiming);
        if (claim)
            co_return DownloadInboxClaimed{std::move(store), std::move(*claim)};
    }
    co_return std::nullopt;
}

QCoro::Task<DownloadInboxPayload> DownloadInboxClaimStore::read(DownloadInboxClaim claim) {
    // Handed back behind a pointer: a future copies its result, and a copy
    // of a large parsed request costs as much as its parse.
    auto work = [claim]() { return std::make_shared<DownloadInboxPayload>(readClaimed(claim.descriptor())); };
    auto reading = runOnWorker(std::move(work));
    const std::shared_ptr<DownloadInboxPayload> request = co_await std::move(reading);
    co_return std::move(*request);
}

QCoro::Task<> DownloadInboxClaimStore::complete(DownloadInboxClaim claim) {
    auto work = [claim]() { deleteClaimed(claim.path()); };
    co_await runOnWorker(std::move(work));
}

QCoro::Task<> DownloadInboxClaimStore::acknowledge(QString id, QString status, QString code) {
    if (!isValidHandoffId(id) || !isValidAcknowledgementStatus(status) ||
        !acknowledgementCodePattern().match(code).hasMatch())
        throw BrowserFormatError(QStringLiteral("inbox_acknowledgement_invalid"));
    auto work = [folder = m_folder, prefix = m_logPrefix, pid = m_processId, id, status, code]() {
        writeAcknowledgement(folder, prefix, pid, id, status, code);
    };
    co_await runOnWorker(std::move(work));
}

} // namespace korvel::browser

namespace korvel::browser {

QCoro::Task<> DownloadInboxClaimStore::cleanupStale(Instant now) const {
    const qint64 cutOff = toSecondsSinceEpoch(now) - 900;
    // The store may be gone once the sweep answers: its prefix is kept here.
    const QString prefix = m_logPrefix;
    auto work = [folder = m_folder, prefix, cutOff]() { removeStaleIn(folder, prefix, cutOff); };
    auto removing = runOnWorker(std::move(work));
    const Caught<void> outcome = co_await caught(std::move(removing));
    if (outcome.isFailure())
        appLogger().debug(prefix + QStringLiteral(" stale inbox cleanup skipped"));
}

} // namespace korvel::browser
