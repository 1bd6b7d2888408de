/*
 * Makes file names that fit both Windows and Linux, and does small folder and file jobs on disk.
 * Name work is plain text handling on the calling thread: a raw title is cleaned, then its stem is
 * shortened to fit the path and byte limits. Jobs that touch the disk return tasks and run their
 * blocking calls on a worker with captured copies of their arguments. Two units of length are in
 * play, UTF-16 units for whole paths and UTF-8 bytes for single names, so a name may pass one
 * limit and still fail the other.
 */
#include "core/utils/files/file_utils.h"

#include "core/config/app_constants.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korvel {
namespace {

// Entries are lower case with their dot, the form `getExtension` returns; a new entry in another
// form would never match.
const QStringList& imageExtensions() {
    static const QStringList list{".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp", ".svg"};
    return list;
}

const QStringList& videoExtensions() {
    static const QStringList list{".mp4", ".mkv", ".avi", ".mov", ".wmv", ".flv", ".webm", ".m4v", ".ts"};
    return list;
}

const QStringList& audioExtensions() {
    static const QStringList list{".mp3", ".wav", ".flac", ".aac", ".ogg", ".opus", ".m4a", ".wma"};
    return list;
}

// Matches the whole name or the part before its first dot, as Windows reserves both: "con" and
// "LPT1.txt" match, "console" and "com0" do not.
const QRegularExpression& reservedDeviceName() {
    static const QRegularExpression pattern(QStringLiteral("^(?:con|prn|aux|nul|com[1-9]|lpt[1-9])(?:\\.|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// One to 35 characters, with a letter or digit at both ends: "en" and "pt-BR" match, "-en" does
// not.
const QRegularExpression& subtitleLanguageCode() {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9_.-]{0,33}[A-Za-z0-9])?$"));
    return pattern;
}

bool isDotOrBlank(QChar c) {
    return c == u'.' || c == u' ';
}

QString stripDotsAndBlanks(QString text, bool leading) {
    if (leading) {
        qsizetype start = 0;
        while (start < text.size() && isDotOrBlank(text[start]))
            ++start;
        return text.mid(start);
    }
    qsizetype end = text.size();
    while (end > 0 && isDotOrBlank(text[end - 1]))
        --end;
    return text.left(end);
}

QString trimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

int utf8Size(char32_t codePoint) {
    if (codePoint <= 0x7F)
        return 1;
    if (codePoint <= 0x7FF)
        return 2;
    if (codePoint <= 0xFFFF)
        return 3;
    return 4;
}

// The longest prefix of whole code points whose UTF-8 form fits `maxBytes`.
QString utf8Prefix(const QString& text, int maxBytes) {
    int total = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype width = 1;
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        // A lone surrogate counts as the three bytes of its replacement.
        const int size = utf8Size(codePoint);
        // Stops at the first code point that does not fit instead of skipping it, so the result
        // stays a prefix. For "aé€" and 5 bytes, 1 + 2 = 3 fits and 3 + 3 = 6 does not, which
        // leaves "aé".
        if (total + size > maxBytes)
            break;
        total += size;
        i += width;
    }
    return text.left(i);
}

// Splits at the last dot and keeps it with the extension: "a.tar.gz" gives "a.tar" and ".gz". A
// dot in first place starts a hidden name, so ".nomedia" is all stem. Joining the two parts
// restores the name.
std::pair<QString, QString> splitExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

qsizetype longestFolder(const QStringList& folders) {
    qsizetype longest = 0;
    for (const QString& folder : folders)
        longest = std::max(longest, folder.size());
    return longest;
}

// Cuts the stem to `budget` UTF-16 units without splitting a surrogate pair.
QString cutStem(const QString& stem, qsizetype budget) {
    if (stem.size() <= budget)
        return stem;
    qsizetype keep = budget;
    // When the last kept unit is a high surrogate, its partner lies past the cut, so it goes too.
    if (keep > 0 && stem[keep - 1].isHighSurrogate())
        --keep;
    // The cut can expose a trailing dot or blank, which Windows does not keep. The result may be
    // empty; the caller handles that.
    return stripDotsAndBlanks(stem.left(keep), false);
}

// A name that Linux can create: the stem is cut until the whole name fits.
std::optional<QString> boundToLinuxNameBytes(const QString& stem, const QString& tail) {
    const QString name = stem + tail;
    if (name.toUtf8().size() <= FileUtils::kLinuxNameBytes)
        return name;
    // A tail of ".mp4" takes 4 of the 255 bytes and leaves 251 for the stem.
    const int stemBytes = FileUtils::kLinuxNameBytes - int(tail.toUtf8().size());
    // With fewer than 8 bytes left not even "download" would fit, so there is no name to offer.
    // Past this check the fallback below is sure to fit.
    if (stemBytes < int(FileUtils::kFallbackName.size()))
        return std::nullopt;
    QString cut = stripDotsAndBlanks(trimEnd(utf8Prefix(stem, stemBytes)), false);
    return (cut.isEmpty() ? FileUtils::kFallbackName : cut) + tail;
}

bool isPlainFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

// Read without a QFileInfo: the thumbnail queue asks it of every row of a
// long history.
QString FileUtils::getExtension(const QString& path) {
    // Only the part after the last slash is searched, so "/a.b/clip" has no extension. Without a
    // slash, lastIndexOf gives -1 and the whole text is taken.
    const QStringView name = QStringView(path).mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot).toString().toLower();
}

bool FileUtils::isImageFile(const QString& path) {
    return imageExtensions().contains(getExtension(path));
}
bool FileUtils::isVideoFile(const QString& path) {
    return videoExtensions().contains(getExtension(path));
}
bool FileUtils::isAudioFile(const QString& path) {
    return audioExtensions().contains(getExtension(path));
}

QString FileUtils::truncateToUtf8Bytes(const QString& text, int maxBytes) {
    if (text.isEmpty())
        return text;
    const QString kept = trimEnd(utf8Prefix(text, maxBytes));
    return kept.isEmpty() ? kFallbackName : kept;
}

// The order of steps matters. Control characters become blanks before runs are collapsed, so "
// a:b\t\tc?. " turns into "a_b c_".
QString FileUtils::sanitizeFilename(const QString& raw) {
    QString name;
    name.reserve(raw.size());
    for (const QChar c : raw) {
        if (c.unicode() == 0)
            continue;
        if (QStringView(u"<>:\"/\\|?*").contains(c))
            name.append(u'_');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            name.append(u' ');
        else
            name.append(c);
    }
    static const QRegularExpression blankRuns(QStringLiteral(" {2,}"));
    name = name.replace(blankRuns, QStringLiteral(" ")).trimmed();
    // Must come before the device name test, or "..con" would pass it and then be stripped to
    // "con".
    name = stripDotsAndBlanks(stripDotsAndBlanks(name, true), false);
    if (reservedDeviceName().match(name).hasMatch())
        name.prepend(u'_');
    // The cut follows the prefix so that the added underscore is counted, and the ends are
    // stripped again because the cut may leave a dot last.
    name = stripDotsAndBlanks(truncateToUtf8Bytes(name, kSanitizedNameBytes), false);
    return name.isEmpty() ? kFallbackName : name;
}

// Puts the suffix between stem and extension and shortens only the stem. Gives none when the fixed
// parts leave too little room.
std::optional<QString> FileUtils::boundFilenameToPathLimit(const QStringList& folders, const QString& name,
                                                           const QString& suffix) {
    auto [stem, extension] = splitExtension(name);
    // Without folders there is no path to measure, so only the byte limit of a single name
    // applies.
    if (folders.isEmpty())
        return boundToLinuxNameBytes(stem, suffix + extension);
    // The longest folder decides, so the name fits in each of them; the 1 is the separator. A
    // folder of 60 units and ".mp4" without a suffix leave 260 - 60 - 1 - 48 - 4 = 147 units for
    // the stem.
    const qsizetype budget = kWindowsPathLimit - longestFolder(folders) - 1 - kToolSuffixReserve -
                             extension.size() - suffix.size();
    if (budget < 1)
        return std::nullopt;
    if (stem.size() > budget) {
        stem = cutStem(stem, budget);
        // Happens when the kept part was only dots and blanks.
        if (stem.isEmpty()) {
            if (budget < kFallbackName.size())
                return std::nullopt;
            stem = kFallbackName;
        }
    }
    // The byte limit is still needed: 147 characters of three bytes each make 441 bytes, well over
    // 255.
    return boundToLinuxNameBytes(stem, suffix + extension);
}

QStringList FileUtils::windowsTrimFilenamesArgs(const QStringList& folders) {
    if (folders.isEmpty())
        return {};
    const qsizetype n = kWindowsPathLimit - longestFolder(folders) - 1 - kToolSuffixReserve;
    // A limit under 16 is not passed on, so the tool then gets no length option at all.
    if (n < 16)
        return {};
    return {QStringLiteral("--trim-filenames"), QString::number(n)};
}

QCoro::Task<QString> FileUtils::getUniqueFilename(QString folder, QString name) {
    auto work = [folder, name] {
        const QDir dir(folder);
        if (!isPlainFile(dir.filePath(name)))
            return name;
        const auto [stem, extension] = splitExtension(name);
        // Tries "clip (1).mp4", "clip (2).mp4" and so on. The name is looked up, not reserved, so
        // another process can take it before the caller creates the file.
        for (qint64 n = 1;; ++n) {
            const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
            if (!isPlainFile(dir.filePath(candidate)))
                return candidate;
        }
    };
    co_return co_await runOnWorker(std::move(work));
}

QCoro::Task<bool> FileUtils::canWriteToDirectory(QString folder) {
    const QString probeName = QStringLiteral(".%1_write_test_%2")
                                  .arg(AppConstants::databaseName())
                                  .arg(QDateTime::currentMSecsSinceEpoch());
    auto work = [folder, probeName] {
        if (!QFileInfo(folder).isDir())
            return false;
        QFile probe(QDir(folder).filePath(probeName));
        // NewOnly refuses an existing file, so the probe never overwrites, or later removes, one
        // it did not make.
        if (!probe.open(QIODevice::NewOnly | QIODevice::WriteOnly) || probe.write("test") != 4)
            return false;
        probe.close();
        // A folder where the probe cannot be deleted counts as not writable.
        return probe.remove();
    };
    co_return co_await runOnWorker(std::move(work));
}

QCoro::Task<QString> FileUtils::ensureDirectoryExists(QString folder) {
    auto work = [folder] {
        QFileInfo info(folder);
        if (info.isDir())
            return folder;
        if (!QDir().mkpath(folder)) {
            // Read right after `mkpath`, before another call can change errno; 0 means no cause is
            // known.
            const int error = errno;
            const QString osMessage =
                error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("unknown");
            throw FileSystemException(QStringLiteral("Cannot create directory (%1)").arg(osMessage), folder,
                                      osErrorFromErrno(osMessage, error));
        }
        return folder;
    };
    co_return co_await runOnWorker(std::move(work));
}

QCoro::Task<bool> FileUtils::deleteFile(QString path) {
    auto work = [path] {
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        // `lstat` looks at a link itself, so a link to a folder is deleted as a link and its
        // target stays. A path that is already gone counts as deleted.
        if (::lstat(native.constData(), &st) != 0)
            return errno == ENOENT;
        if (S_ISDIR(st.st_mode))
            return false;
        // ENOENT here means that the file vanished after the check above, which is success too.
        return ::unlink(native.constData()) == 0 || errno == ENOENT;
    };
    co_return co_await runOnWorker(std::move(work));
}

QCoro::Task<std::optional<qint64>> FileUtils::getAvailableBytes(QString folder) {
    auto work = [folder]() -> std::optional<qint64> {
        if (!QFileInfo(folder).isDir())
            return std::nullopt;
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
            return std::nullopt;
        // f_bavail counts the blocks open to ordinary users, without those reserved for root, in
        // units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    };
    co_return co_await runOnWorker(std::move(work));
}

QCoro::Task<bool> FileUtils::hasEnoughSpace(qint64 requiredBytes, QString folder) {
    const std::optional<qint64> available = co_await getAvailableBytes(std::move(folder));
    co_return !available || *available >= requiredBytes;
}

std::optional<QString> FileUtils::resolvePathWithinRoot(const QString& relativePath, const QString& root) {
    if (relativePath.trimmed().isEmpty() || root.trimmed().isEmpty() || relativePath.contains(QChar(0)))
        return std::nullopt;
    if (QDir::isAbsolutePath(relativePath))
        return std::nullopt;
    const QString base = QDir::cleanPath(QDir(root).absolutePath());
    // Cleaning resolves ".." before the comparison: under "/data", "a/../b" becomes "/data/b" and
    // is kept, while "a/../../etc" becomes "/etc" and is refused. This works on text alone, so the
    // result need not exist.
    const QString candidate = QDir::cleanPath(base + u'/' + relativePath);
    // The closing slash keeps "/data2/x" from passing as part of "/data"; the root "/" already has
    // one.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    if (candidate == base || !candidate.startsWith(prefix))
        return std::nullopt;
    return candidate;
}

// The pattern allows single dots inside, so "a..b" would match it and needs the separate test.
bool FileUtils::isSafeSubtitleLanguageCode(const QString& code) {
    return subtitleLanguageCode().match(code).hasMatch() && !code.contains(QStringLiteral(".."));
}

FileUtils::ScaledBytes FileUtils::scaleBytes(qint64 bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = 0;
    // The bound of 4 stops at TB, the last entry of the table, so larger counts stay in TB: 5 ×
    // 1024 TB reads 5120.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    return {value, QLatin1String(units[unit])};
}

// 1536 gives "1.50 KB" and 500 gives "500.00 B"; zero and negative counts give "0 B" without
// decimals.
QString FileUtils::formatBytes(qint64 bytes, int decimals) {
    if (bytes < 1)
        return QStringLiteral("0 B");
    const ScaledBytes scaled = scaleBytes(bytes);
    return QStringLiteral("%1 %2").arg(scaled.value, 0, 'f', decimals).arg(scaled.unit);
}

} // namespace korvel
