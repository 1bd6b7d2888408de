/*
 * Takes fingerprints of checkpoint files and compares recorded ones with the disk. A fingerprint
 * is built from the resolved path: the digest comes from a process-wide cache when the file's
 * identity is unchanged, else from hashing the file, and a file that changes meanwhile is tried
 * again. mismatch takes fresh fingerprints through take and turns its failures into short reasons.
 * The cache is keyed by canonical path, so whatever reads or fills it must resolve the path first.
 */
#include "features/media_output/data/checkpoint_fingerprints.h"

#include "core/utils/files/file_digest.h"
#include "core/utils/files/file_system_exception.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/domain/media_source_bundle.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <qcorotimer.h>

namespace korvel::CheckpointFingerprints {
namespace {

using namespace std::chrono_literals;

// Shared by take and isValidList, so a list that take returns is never refused for its length.
constexpr int kMaxEntries = 256;
constexpr int kMaxCached = 1024;
const std::chrono::milliseconds kRehashDelays[] = {250ms, 750ms};

struct CachedDigest {
    QString path;
    QString identity;
    QString sha256;
};

// Process-wide and used from the main loop only.
QList<CachedDigest>& digests() {
    static QList<CachedDigest> cache;
    return cache;
}

// Grows only when digestOf really hashes a file; an answer from the cache leaves it as it is.
qint64& hashed() {
    static qint64 bytes = 0;
    return bytes;
}

// Keeps at most one digest per path. Without an identity the path is just forgotten, since a later
// lookup could not tell whether the file had changed.
void remember(const QString& path, const std::optional<QString>& identity, const QString& sha256) {
    digests().removeIf([&](const CachedDigest& d) { return d.path == path; });
    if (!identity)
        return;
    // Entries stand in the order they were stored, and a lookup does not move them, so the one
    // stored longest ago goes.
    if (digests().size() >= kMaxCached)
        digests().removeFirst();
    digests().append({path, *identity, sha256});
}

std::optional<QString> cached(const QString& path, const std::optional<QString>& identity) {
    if (!identity)
        return std::nullopt;
    for (const CachedDigest& d : digests()) {
        if (d.path == path && d.identity == *identity)
            return d.sha256;
    }
    return std::nullopt;
}

// Thrown by digestOf and caught in stableFingerprint, where it leads to another attempt instead of
// a failure.
class ChangedWhileHashing final {
public:
    QString reason;
};

QCoro::Task<QString> digestOf(QString path, qint64 size) {
    const std::optional<QString> identity = co_await FileDigest::identityOf(path);
    if (const auto known = cached(path, identity))
        co_return *known;
    const QString sha256 = co_await FileDigest::sha256Of(path);
    hashed() += size;
    const std::optional<QString> after = co_await FileDigest::identityOf(path);
    // The digest holds for the identity only if that was the same before and after the read;
    // otherwise the bytes may mix two states of the file. Nothing is cached in that case.
    if (identity != after)
        throw ChangedWhileHashing{QStringLiteral("identity")};
    remember(path, identity, sha256);
    co_return sha256;
}

// Makes up to three attempts, with waits of 250 ms and 750 ms between them. An attempt counts only
// if size and modification time are the same on both sides of the digest. An empty file fails at
// once, without a retry.
QCoro::Task<Json> stableFingerprint(QString name, QString path) {
    int changes = 0;
    while (true) {
        QString reason;
        try {
            const QFileInfo before(path);
            const qint64 size = before.size();
            const QDateTime modified = before.lastModified();
            if (size < 1)
                throw StateError(QStringLiteral("Checkpoint asset is empty"));
            const QString sha256 = co_await digestOf(path, size);
            // A new QFileInfo is needed, as the first one may answer from its cached values.
            const QFileInfo after(path);
            if (after.size() == size && after.lastModified() == modified) {
                Json entry = Json::object();
                entry["name"] = name.toStdString();
                entry["bytes"] = size;
                entry["sha256"] = sha256.toStdString();
                co_return entry;
            }
            reason = QStringLiteral("size or time");
        } catch (const ChangedWhileHashing& changed) {
            reason = changed.reason;
        }
        // This check also keeps the index into kRehashDelays within its two entries.
        if (changes >= 2)
            throw StateError(QStringLiteral("Checkpoint asset changed while hashing (") + reason +
                             QLatin1Char(')'));
        // The wait stands outside the handler because C++ does not allow co_await inside a catch
        // block; the reason is carried out in a variable.
        co_await QCoro::sleepFor(kRehashDelays[changes++]);
    }
}

} // namespace

bool isSafeName(const QString& name) {
    try {
        // The asset is built only for the name check in its constructor, which reports a bad name
        // as FormatError.
        [[maybe_unused]] const MediaSourceAsset asset(1, name, MediaAssetRole::media);
    } catch (const FormatError&) {
        return false;
    }
    // Only the first path component is compared, so for a/b that is a; this shuts out the state
    // folder and everything below it.
    return name.section(QLatin1Char('/'), 0, 0) != MediaOutputCheckpoint::kStateFolder;
}

Json listOf(const Json& entry) {
    Json list = Json::array();
    list.push_back(entry);
    return list;
}

bool isValidList(const Json& list) {
    static const QRegularExpression hex(QStringLiteral("^[a-f0-9]{64}$"));
    if (!list.is_array() || list.empty() || list.size() > kMaxEntries)
        return false;
    QSet<QString> names;
    for (const Json& entry : list) {
        // Three fields with these three names present means there is no other field.
        if (!entry.is_object() || entry.size() != 3 || !entry.contains("name") || !entry.contains("bytes") ||
            !entry.contains("sha256"))
            return false;
        const Json& name = entry["name"];
        const Json& bytes = entry["bytes"];
        const Json& sha = entry["sha256"];
        if (!name.is_string() || !bytes.is_number_integer() || bytes.get<qint64>() <= 0 || !sha.is_string() ||
            !hex.match(jsonString(sha)).hasMatch())
            return false;
        const QString text = jsonString(name);
        if (!isSafeName(text) || names.contains(text))
            return false;
        names.insert(text);
    }
    return true;
}

// Checks all names before touching the disk, then fingerprints the files one after another. The
// entries keep the order of the names, which mismatch relies on when it compares by position.
QCoro::Task<Json> take(QString folder, QStringList names) {
    const QSet<QString> distinct(names.begin(), names.end());
    if (names.isEmpty() || names.size() > kMaxEntries || distinct.size() != names.size() ||
        !std::all_of(names.begin(), names.end(), isSafeName))
        throw StateError(QStringLiteral("Invalid checkpoint assets"));
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        throw FileSystemException(QStringLiteral("Checkpoint folder is missing"), folder,
                                  OsError{QStringLiteral("No such file or directory"), kErrorFileNotFound});
    Json list = Json::array();
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString joined = QDir(root).filePath(name);
        const QFileInfo info(joined);
        // A dangling link does not exist but is a link; it passes here and fails below as an
        // invalid path, not as a missing file.
        if (!info.exists() && !info.isSymLink())
            throw FileSystemException(
                QStringLiteral("Checkpoint asset is missing"), joined,
                OsError{QStringLiteral("No such file or directory"), kErrorFileNotFound});
        const QString resolved = info.canonicalFilePath();
        // The slash after the root keeps a sibling out: with root /a/b, the file /a/bc/x does not
        // match. The check on seen refuses two names that lead to the same file through links.
        if (resolved.isEmpty() || !resolved.startsWith(root + QLatin1Char('/')) || seen.contains(resolved) ||
            !QFileInfo(resolved).isFile())
            throw StateError(QStringLiteral("Invalid checkpoint asset path"));
        seen.insert(resolved);
        list.push_back(co_await stableFingerprint(name, resolved));
    }
    co_return list;
}

// Only a malformed name entry or an exception of another type leaves as an exception; file system
// and state errors from take come back as the reason text.
QCoro::Task<std::optional<QString>> mismatch(QString folder, Json recorded) {
    QStringList names;
    for (const Json& entry : recorded) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
            throw JsonFieldTypeError(QStringLiteral("Fingerprint name is not a text"));
        names << jsonString(entry["name"]);
    }
    Json fresh;
    try {
        fresh = co_await take(folder, names);
    } catch (const FileSystemException& error) {
        const int code = error.osError().code;
        if (code == kErrorFileNotFound || code == 3)
            co_return QStringLiteral("missing");
        co_return code ? QStringLiteral("unreadable, os error ") + QString::number(code)
                       : QStringLiteral("unreadable");
    } catch (const StateError& error) {
        if (error.message() == QStringLiteral("Invalid checkpoint asset path"))
            co_return QStringLiteral("not a file");
        co_return error.message();
    }
    // Comparing the whole text also catches differences outside size and digest, such as an extra
    // recorded field, which ends as "manifest changed".
    if (fresh.dump() == recorded.dump())
        co_return std::nullopt;
    for (size_t i = 0; i < std::min(fresh.size(), recorded.size()); ++i) {
        // Size is looked at before the digest because a changed size nearly always changes the
        // digest too: 10 bytes grown to 12 is reported as a size change.
        if (fresh[i]["bytes"] != recorded[i]["bytes"])
            co_return QStringLiteral("size changed");
        if (fresh[i]["sha256"] != recorded[i]["sha256"])
            co_return QStringLiteral("content changed");
    }
    co_return QStringLiteral("manifest changed");
}

// Never hashes: it answers only from the cache, and a missing file gives none.
QCoro::Task<std::optional<QString>> provenDigestOf(QString path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> identity = co_await FileDigest::identityOf(resolved);
    co_return cached(resolved, identity);
}

// Stores a digest the caller vouches for, under each path's present identity; the contents are not
// read here. Paths that do not resolve are skipped.
QCoro::Task<> rememberProvenDigest(QStringList paths, QString sha256) {
    for (const QString& path : paths) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (resolved.isEmpty())
            continue;
        const std::optional<QString> identity = co_await FileDigest::identityOf(resolved);
        remember(resolved, identity, sha256);
    }
}

qint64 hashedBytes() {
    return hashed();
}

} // namespace korvel::CheckpointFingerprints
