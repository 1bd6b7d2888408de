/*
 * Stores each extraction as one JSON file whose name is a hash of the normalised URL. The file's
 * modification time serves as its time of last use and decides both expiry and the order of
 * eviction. The operations copy the settings they need into a lambda and run it on a worker.
 * Storing, reading and pruning collect their log lines there and emit them after the await.
 */
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"

#include "core/crypto/sha256.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/url/url_normalizer.h"
#include "features/ytdlp/data/recovery/recovery_files.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace korvel {

namespace {

struct LogLine {
    LogLevel level;
    QString text;
};
using LogLines = QList<LogLine>;

// Carries a worker's result back together with the lines it wants logged.
template <class T> struct Logged {
    T value;
    LogLines lines;
};

void emitLines(const RuntimeLog& log, const LogLines& lines) {
    // An empty log function is allowed and turns logging off.
    if (log)
        for (const LogLine& line : lines)
            log(line.level, line.text);
}

// Reads errno, so call it straight after the failing system call, before anything else can
// overwrite it.
[[noreturn]] void failWithErrno(const QString& message, const QString& path, const char* call) {
    throw FileSystemException(message, path, osErrorFromErrno(QString::fromLatin1(call), errno));
}

// Nanoseconds are cut to whole microseconds: 1,999 ns count as 1.
Instant modifiedAt(const struct stat& status) {
    return Instant(
        std::chrono::seconds(status.st_mtim.tv_sec) +
        std::chrono::duration_cast<Microseconds>(std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
}

Instant modifiedAt(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        failWithErrno(QStringLiteral("Cannot read file"), path, "stat");
    return modifiedAt(status);
}

// Sets the modification time alone; UTIME_OMIT leaves the access time as it is.
void touch(const QString& path, Instant now) {
    const auto sinceEpoch = now.time_since_epoch();
    // Rounds down instead of toward zero, so the remainder is never negative, as tv_nsec requires.
    // For -0.25 s this gives -1 s and 750,000,000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = seconds.count();
    times[1].tv_nsec =
        long(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        failWithErrno(QStringLiteral("Cannot set file time"), path, "utimensat");
}

struct EntryFile {
    QString path;
    qint64 size = 0;
    Instant modified;
};

// Calls `visit(name, status)` for each regular entry file directly in the
// folder; links, folders and other files are not the cache's. One listing
// and one lstat of each entry: the settings count 10,000 files while a
// person waits, so nothing here goes through QFileInfo.
template <class Visit> void forEachEntry(const QString& folder, Visit&& visit) {
    static const QByteArray suffix = ExtractionCacheService::entrySuffix.toLatin1();
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir)
        failWithErrno(QStringLiteral("Cannot list folder"), folder, "opendir");
    // Closes the folder on every way out, including an exception from visit.
    const std::unique_ptr<DIR, int (*)(DIR*)> closing(dir, &::closedir);
    const int fd = ::dirfd(dir);
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // therefore cleared before each call, also after a continue.
    for (errno = 0; const dirent* entry = ::readdir(dir); errno = 0) {
        const std::string_view name(entry->d_name);
        if (!name.ends_with(std::string_view(suffix.constData(), size_t(suffix.size()))))
            continue;
        // Drops folders and links without a stat. Some file systems do not report a type, and
        // those entries are settled by the check further down.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat status {};
        // Looks the name up relative to the open folder, so no path has to be built. Links are not
        // followed and so fail the regular file test.
        if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) // removed since the listing
                continue;
            failWithErrno(QStringLiteral("Cannot read file"),
                          folder + QLatin1Char('/') + QFile::decodeName(entry->d_name), "fstatat");
        }
        if (S_ISREG(status.st_mode))
            visit(entry->d_name, status);
    }
    // Still holds what the last readdir left: zero at the end of the listing, otherwise the error.
    if (errno != 0)
        failWithErrno(QStringLiteral("Cannot list folder"), folder, "readdir");
}

QList<EntryFile> entryFiles(const QString& folder) {
    QList<EntryFile> files;
    const QString prefix = folder + QLatin1Char('/');
    forEachEntry(folder, [&](const char* name, const struct stat& status) {
        files << EntryFile{prefix + QFile::decodeName(name), qint64(status.st_size), modifiedAt(status)};
    });
    return files;
}

ExtractionCacheService::Summary summaryOf(const QString& folder) {
    ExtractionCacheService::Summary summary;
    forEachEntry(folder, [&summary](const char*, const struct stat& status) {
        summary.bytes += qint64(status.st_size);
        ++summary.entries;
    });
    return summary;
}

bool folderExists(const QString& folder) {
    return QFileInfo(folder).isDir();
}

// Deletes the files unused for longest until the total fits. With a cap of 100 and sizes 40, 50
// and 30 from oldest to newest, the total of 120 drops to 80 after the first removal and the loop
// stops.
void evictIfNeeded(const QString& folder, qint64 maxSizeBytes, LogLines& lines) {
    if (!folderExists(folder))
        return;
    QList<EntryFile> files = entryFiles(folder);
    qint64 total = 0;
    for (const EntryFile& file : files)
        total += file.size;
    if (total <= maxSizeBytes)
        return;
    std::sort(files.begin(), files.end(),
              [](const EntryFile& a, const EntryFile& b) { return a.modified < b.modified; });
    int evicted = 0;
    for (const EntryFile& file : files) {
        if (total <= maxSizeBytes)
            break;
        RecoveryFiles::remove(file.path);
        total -= file.size;
        ++evicted;
    }
    if (evicted > 0)
        lines << LogLine{LogLevel::debug,
                         QStringLiteral("🗑️ [MetadataCache] LRU evicted %1 entries").arg(evicted)};
}

// Expects a name that ends in the entry suffix, as entryFileName builds it.
QString digestOf(const QString& fileName) {
    return fileName.left(fileName.size() - ExtractionCacheService::entrySuffix.size());
}

QString whatOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

QString ExtractionCacheService::folderIn(const QString& supportFolder) {
    return supportFolder + QStringLiteral("/extraction_metadata");
}

ExtractionCacheService::ExtractionCacheService(QString cacheDir, std::chrono::seconds maxAge,
                                               qint64 maxSizeBytes, std::shared_ptr<const Clock> clock,
                                               RuntimeLog log)
    : m_cacheDir(std::move(cacheDir))
    , m_maxAge(maxAge)
    , m_maxSizeBytes(maxSizeBytes)
    , m_clock(std::move(clock))
    , m_log(std::move(log)) {}

// The hash gives a name of fixed length without characters a path could trip over, whatever the
// URL contains.
QString ExtractionCacheService::entryFileName(const QString& url) {
    const QByteArray key = UrlNormalizer::extractionCacheKey(url).toUtf8();
    return QString::fromLatin1(crypto::sha256Hex(std::string_view(key.constData(), size_t(key.size())))) +
           entrySuffix;
}

QCoro::Task<> ExtractionCacheService::put(QString url, VideoInfo videoInfo) const {
    // Copied before the await, so that nothing after it depends on the service still existing.
    const RuntimeLog log = m_log;
    auto storing = [folder = m_cacheDir, cap = m_maxSizeBytes, clock = m_clock, url, videoInfo] {
        LogLines lines;
        try {
            if (!QDir().mkpath(folder))
                failWithErrno(QStringLiteral("Cannot create directory"), folder, "mkdir");
            const Instant now = clock->now();
            const CacheEntry entry{videoInfo, now, now, now, false};
            const QString name = entryFileName(url);
            const QString path = QDir(folder).filePath(name);
            // Invalid UTF-8 in a string is replaced, where the default handler would throw and the
            // entry would not be stored.
            writeFileDurably(path, QByteArray::fromStdString(
                                       entry.toJson().dump(-1, ' ', false, Json::error_handler_t::replace)));
            // Stamps the file with the injected clock, the same one expiry is measured against,
            // and not with the file system's time.
            touch(path, now);
            lines << LogLine{LogLevel::debug, QStringLiteral("💾 [MetadataCache] Stored: ") + name.left(8)};
            // Runs after the write so that the new file counts toward the total. It carries the
            // latest stamp and so normally goes last, but a file larger than the cap is itself
            // removed.
            evictIfNeeded(folder, cap, lines);
        } catch (const std::exception& error) {
            // A failed store ends in a warning; the caller is not told.
            lines << LogLine{LogLevel::warning,
                             QStringLiteral("⚠️ [MetadataCache] Write error: ") + whatOf(error)};
        }
        return lines;
    };
    auto task = runOnWorker(std::move(storing));
    const LogLines lines = co_await std::move(task);
    emitLines(log, lines);
}

QCoro::Task<std::optional<CacheEntry>> ExtractionCacheService::getEntry(QString url) const {
    const RuntimeLog log = m_log;
    auto reading = [folder = m_cacheDir, maxAge = m_maxAge, clock = m_clock, url] {
        Logged<std::optional<CacheEntry>> result;
        const QString name = entryFileName(url);
        const QString path = QDir(folder).filePath(name);
        try {
            // A missing file is an ordinary miss and leaves no log line.
            if (!RecoveryFiles::exists(path))
                return result;
            const Instant now = clock->now();
            // Age counts from the last use, as each hit stamps the file anew. With a limit of
            // 3,600 s, an entry stored at 0 and read at 3,000 is still served at 6,000. An age of
            // exactly the limit passes.
            if (now - modifiedAt(path) > maxAge) {
                RecoveryFiles::remove(path);
                result.lines << LogLine{LogLevel::debug,
                                        QStringLiteral("🗑️ [MetadataCache] Expired: ") + digestOf(name)};
                return result;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw FileSystemException(QStringLiteral("Cannot open file"), path,
                                          OsError{file.errorString(), 0});
            const Json json = parseJsonLenient(file.readAll());
            // Text that does not parse ends up here too, and is handled like any other read error.
            if (!json.is_object())
                throw std::runtime_error("the entry file is not a JSON object");
            CacheEntry entry = CacheEntry::fromJson(json);
            // Stamped after decoding, so an entry that cannot be decoded does not have its life
            // extended.
            touch(path, now);
            result.lines << LogLine{LogLevel::debug,
                                    QStringLiteral("✅ [MetadataCache] Hit: ") + name.left(8)};
            result.value = std::move(entry);
        } catch (const std::exception& error) {
            result.lines << LogLine{LogLevel::warning,
                                    QStringLiteral("⚠️ [MetadataCache] Read error: ") + whatOf(error)};
            // Whichever step failed, the file is given up and the caller sees a miss, so the URL
            // can be extracted and stored afresh.
            RecoveryFiles::removeQuietly(path);
            result.value.reset();
        }
        return result;
    };
    auto task = runOnWorker(std::move(reading));
    Logged<std::optional<CacheEntry>> result = co_await std::move(task);
    emitLines(log, result.lines);
    co_return std::move(result.value);
}

QCoro::Task<int> ExtractionCacheService::pruneExpired() const {
    const RuntimeLog log = m_log;
    auto pruning = [folder = m_cacheDir, maxAge = m_maxAge, clock = m_clock] {
        // There is no catch in this worker, unlike in put and getEntry: a failure to list the
        // folder is not turned into a log line.
        Logged<int> result{0, {}};
        if (!folderExists(folder))
            return result;
        const Instant now = clock->now();
        for (const EntryFile& file : entryFiles(folder)) {
            // Uses the time from the listing, which saves a second stat per file.
            if (now - file.modified > maxAge) {
                RecoveryFiles::remove(file.path);
                ++result.value;
            }
        }
        if (result.value > 0)
            result.lines << LogLine{
                LogLevel::debug,
                QStringLiteral("🗑️ [MetadataCache] Pruned %1 expired entries").arg(result.value)};
        return result;
    };
    auto task = runOnWorker(std::move(pruning));
    const Logged<int> result = co_await std::move(task);
    emitLines(log, result.lines);
    co_return result.value;
}

QCoro::Task<ExtractionCacheService::Summary> ExtractionCacheService::getSummary() const {
    // A folder that does not exist yet gives a summary of zeros instead of a listing error.
    auto measuring = [folder = m_cacheDir] { return folderExists(folder) ? summaryOf(folder) : Summary{}; };
    auto task = runOnWorker(std::move(measuring));
    co_return co_await std::move(task);
}

QCoro::Task<> ExtractionCacheService::clear() const {
    const RuntimeLog log = m_log;
    auto clearing = [folder = m_cacheDir] {
        if (!folderExists(folder))
            return false;
        // Removes entry files alone; the folder and whatever else lies in it stay.
        for (const EntryFile& file : entryFiles(folder))
            RecoveryFiles::remove(file.path);
        return true;
    };
    auto task = runOnWorker(std::move(clearing));
    const bool cleared = co_await std::move(task);
    // Nothing is logged when there was no folder to clear.
    if (cleared && log)
        log(LogLevel::info, QStringLiteral("🗑️ [MetadataCache] Cleared all entries"));
}

QString ExtractionCacheService::formatSize(qint64 bytes) {
    // Units step by 1,024, with one decimal above plain bytes: 1,536 gives "1.5 KB" and 5,242,880
    // gives "5.0 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1'048'576)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    // Tested before the megabyte case, which takes whatever is left.
    if (bytes >= 1'073'741'824)
        return QStringLiteral("%1 GB").arg(double(bytes) / 1'073'741'824.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / 1'048'576.0, 0, 'f', 1);
}

} // namespace korvel
