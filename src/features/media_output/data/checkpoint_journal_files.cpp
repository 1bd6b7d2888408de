/*
 * Reads and writes the numbered revision files in a checkpoint's state folder. Reading lists the
 * folder, refuses foreign names, gaps and oversized files, then walks the revisions from 0000 up,
 * hashing each one. Leading revisions whose digests CheckpointHistoryCache knows are not validated
 * again; the rest are checked against their predecessors. The digests go back to the cache only
 * after the whole walk has succeeded. Writing goes through a staging name that the reader passes
 * over.
 */
#include "features/media_output/data/checkpoint_journal_files.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "features/media_output/data/checkpoint_history_cache.h"
#include "features/media_output/data/checkpoint_revision_rules.h"
#include "features/media_output/data/media_output_checkpoint.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::CheckpointJournalFiles {
namespace {

constexpr int kOrdinaryLimit = 256;

[[noreturn]] void failJournalRead(const QString& call, const QString& path) {
    // Saved before the message is built, as the calls that build it may change errno.
    const int error = errno;
    throw FileSystemException(QStringLiteral("Checkpoint journal is not readable"), path,
                              osErrorFromErrno(call, error));
}

// Pads to four digits, so 7 with .json gives 0007.json. The equal width makes the text sort in
// readLatest a numeric one.
QString numbered(int number, const char* suffix) {
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) + QLatin1String(suffix);
}

// A revision file of the state folder, opened relative to the folder and
// never through a link, read into `buffer` (kept from file to file). One
// byte more than a revision may hold is read so that an oversized file shows.
QByteArray readNoFollow(int folder, const QString& stateDirectory, const QString& name, QByteArray& buffer) {
    const QString path = stateDirectory + QLatin1Char('/') + name;
    const int fd = ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        failJournalRead(QStringLiteral("open"), path);
    buffer.resize(MediaOutputCheckpoint::kMaxRevisionBytes + 1);
    qsizetype size = 0;
    // read may deliver less than asked, so it is repeated until the end of the file or a full
    // buffer.
    while (size < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + size, size_t(buffer.size() - size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close may overwrite errno, which failJournalRead still has to report.
            const int error = errno;
            ::close(fd);
            errno = error;
            failJournalRead(QStringLiteral("read"), path);
        }
        if (n == 0)
            break;
        size += n;
    }
    ::close(fd);
    // The result does not own its bytes but points into the buffer, so it is valid only until that
    // buffer is filled again.
    return QByteArray::fromRawData(buffer.constData(), size);
}

// A regular file, not followed through a link; the listing's own type saves
// a stat where the file system gives it.
bool isPlainFile(int folder, const dirent& entry, const QString& stateDirectory) {
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_REG;
    struct stat st {};
    if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        failJournalRead(QStringLiteral("fstatat"), stateDirectory);
    return S_ISREG(st.st_mode);
}

// Refuses text that does not parse and also valid JSON of another kind, such as an array, since
// the rules read named fields.
Json parseRevision(const QByteArray& bytes) {
    Json revision = parseJsonLenient(bytes);
    if (revision.is_discarded() || !revision.is_object())
        throw JsonFieldTypeError(QStringLiteral("A checkpoint revision must be a JSON object"));
    return revision;
}

} // namespace

// Returns the newest revision once the whole history is accepted, or none when the folder holds no
// revision. Any entry it does not recognise fails the read.
std::optional<Json> readLatest(const QString& stateDirectory, qint64 downloadId, const QString& workspace) {
    static const QRegularExpression revisionName(QStringLiteral("^\\d{4}\\.json$"));
    static const QRegularExpression stagingName(QStringLiteral("^\\d{4}\\.write$"));
    const QByteArray folder = QFile::encodeName(stateDirectory);
    // The handle closes the folder on every way out, exceptions included. It stays open for the
    // whole walk because its descriptor is what the files are opened against.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir)
        failJournalRead(QStringLiteral("opendir"), stateDirectory);
    QStringList revisions;
    int entries = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QStringLiteral(".") || name == QStringLiteral(".."))
            continue;
        // Counted before the lock and staging files are skipped, so they use up the allowance as
        // well.
        if (++entries > MediaOutputCheckpoint::kMaxEntries)
            throw FormatError(QStringLiteral("Too many checkpoint artifacts"));
        if (name == QStringLiteral(".lock") || stagingName.match(name).hasMatch())
            continue;
        if (!revisionName.match(name).hasMatch() || !isPlainFile(::dirfd(dir.get()), *entry, stateDirectory))
            throw FormatError(QStringLiteral("Unknown checkpoint artifact"));
        if (revisions.size() >= MediaOutputCheckpoint::kMaxRevisionFiles)
            throw FormatError(QStringLiteral("Too many revisions"));
        revisions << name;
    }
    // readdir gives no particular order, while the walk below needs the oldest revision first.
    std::sort(revisions.begin(), revisions.end());
    // Revisions that hash as a validated history of this lease's identity
    // need no second parse and check; from the first one that differs on,
    // each is checked against its predecessor as ever.
    const CheckpointHistoryCache::Identity identity{stateDirectory, downloadId, workspace};
    CheckpointHistoryCache& history = CheckpointHistoryCache::instance();
    const std::vector<QByteArray> known = history.validated(identity);
    std::vector<QByteArray> digests;
    digests.reserve(size_t(revisions.size()));
    std::optional<Json> previous;
    // Two buffers in turn, so the bytes of the revision before stay readable.
    QByteArray buffer;
    QByteArray spare;
    QByteArray previousBytes;
    bool matching = true;
    for (int i = 0; i < revisions.size(); ++i) {
        // The names must run from 0000 without a gap: 0000 followed by 0002 fails at index 1.
        if (revisions[i] != numbered(i, ".json"))
            throw FormatError(QStringLiteral("Invalid checkpoint sequence"));
        const QByteArray bytes = readNoFollow(::dirfd(dir.get()), stateDirectory, revisions[i], buffer);
        // The buffer holds one byte more than the limit, so an oversized file shows here as limit
        // plus one, however large it is.
        if (bytes.size() > MediaOutputCheckpoint::kMaxRevisionBytes)
            throw FormatError(QStringLiteral("Invalid checkpoint sequence"));
        digests.push_back(CheckpointHistoryCache::digestOf(bytes));
        if (matching && size_t(i) < known.size() && known[size_t(i)] == digests.back()) {
            previousBytes = bytes;
            // The swap exchanges storage without moving bytes, so previousBytes stays valid in
            // spare while the next file is read into the other buffer.
            buffer.swap(spare);
            continue;
        }
        // The first revision that is not known needs its predecessor, which was skipped unparsed.
        // With three known digests and four files, 0 to 2 are skipped, then 2 is parsed here and 3
        // is validated against it.
        if (matching && i > 0)
            previous = parseRevision(previousBytes);
        // Stays false from here on, even if a later digest matches, because a verdict holds only
        // together with the revisions before it.
        matching = false;
        Json revision = parseRevision(bytes);
        CheckpointRevisionRules::validate(revision, i, previous, downloadId, workspace);
        previous = std::move(revision);
    }
    // Every revision was known, so none has been parsed yet; only the newest is needed for the
    // result.
    if (matching && !revisions.isEmpty())
        previous = parseRevision(previousBytes);
    // Reached only when nothing above threw, so a history that failed a check is never remembered.
    history.remember(identity, std::move(digests));
    return previous;
}

// Adds one revision under a number that must still be free; an existing revision is never
// overwritten.
void writeRevision(const QString& stateDirectory, int number, const Json& revision) {
    const std::string text = revision.dump();
    const QByteArray bytes = QByteArray::fromStdString(text);
    // Revisions that retire the checkpoint, or that record stopped writers in one of these two
    // stages, get the wider limit. Ordinary ones end at number 255, so a long history does not by
    // itself block the settling ones.
    const bool settling =
        revision.value("retired", false) == true ||
        (revision.value("writersStopped", false) == true &&
         (revision.value("stage", "") == "processing" || revision.value("stage", "") == "outputVerified"));
    const int limit = settling ? MediaOutputCheckpoint::kMaxRevisionFiles : kOrdinaryLimit;
    if (number >= limit || bytes.size() > MediaOutputCheckpoint::kMaxRevisionBytes)
        throw StateError(QStringLiteral("Checkpoint limit exceeded"));
    const QDir dir(stateDirectory);
    const QString finalPath = dir.filePath(numbered(number, ".json"));
    const QString stagingPath = dir.filePath(numbered(number, ".write"));
    struct stat st {};
    // lstat does not follow links, so even a dangling link under the final name counts as taken.
    if (::lstat(QFile::encodeName(finalPath).constData(), &st) == 0)
        throw StateError(QStringLiteral("Checkpoint revision exists"));
    // A regular file under the staging name is a leftover of an earlier write and is removed to
    // make way; anything else there is refused and left alone.
    if (::lstat(QFile::encodeName(stagingPath).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw StateError(QStringLiteral("Invalid staging artifact"));
        if (::unlink(QFile::encodeName(stagingPath).constData()) != 0)
            failJournalRead(QStringLiteral("unlink"), stagingPath);
    }
    writeFileDurably(finalPath, bytes, {.mode = 0600, .replaceExisting = false, .stagingPath = stagingPath});
}

} // namespace korvel::CheckpointJournalFiles
