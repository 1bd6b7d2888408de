/*
 * Measures and frees the disk space that a media checkpoint journal holds in its workspace. The
 * latest revision says what belongs to the journal: recorded files with fingerprints, and scratch
 * folders whose contents are found by walking them. A folder is registered while the stage is
 * processing, which also marks writers as running, and cleanup then stays blocked until a later
 * revision marks them stopped. Cleanup removes unrecorded scratch files first, and recorded files
 * only once the journal is retired. Both the size report and the cleanup rest on the same
 * inventory helpers, so they agree on what counts.
 */
#include "features/media_output/data/media_output_checkpoint.h"

#include "core/utils/files/file_system_exception.h"
#include "features/media_output/data/checkpoint_fingerprints.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {
namespace {

constexpr int kMaxScratchEntries = 256;

// Uses lstat so that a link is reported as a link; stat would describe its target and the link
// checks below would pass.
bool lstatOf(const QString& path, struct stat& st) {
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool exists(const QString& path) {
    struct stat st {};
    return lstatOf(path, st);
}

// The added slash keeps siblings apart: with root /w, the path /w/a is inside but /work/a is not.
bool isInside(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// Name → recorded fingerprint of every file the journal owns.
QMap<QString, Json> ownedAssets(const Json& revision) {
    QMap<QString, Json> owned;
    const auto add = [&owned](const Json& list) {
        // Optional lists such as editedSources arrive here as null when absent and add nothing.
        if (!list.is_array())
            return;
        for (const Json& entry : list) {
            const QString name = jsonString(entry["name"]);
            // The same name may appear in several lists, for instance a source kept as an output,
            // as long as the hash agrees. Two hashes for one name would leave no single
            // fingerprint to check before deletion.
            if (owned.contains(name) && owned[name]["sha256"] != entry["sha256"])
                throw StateError(QStringLiteral("Conflicting asset identity"));
            owned.insert(name, entry);
        }
    };
    add(revision["sources"]);
    add(revision.value("editedSources", Json()));
    for (const Json& superseded : revision.value("supersededEdits", Json::array()))
        add(superseded);
    add(revision["outputs"]);
    const Json items = revision.value("items", Json::object());
    for (const auto& item : items.items())
        add(item.value().value("outputs", Json()));
    return owned;
}

// The regular file at the name, or none; refuses anything reached through a link.
std::optional<QString> plainFile(const QString& workspace, const QString& name) {
    const QString path = QDir(workspace).filePath(name);
    struct stat st {};
    if (!lstatOf(path, st))
        return std::nullopt;
    // The canonical path also resolves parent folders, so a regular file below a linked folder is
    // refused too. This needs the workspace path to be canonical itself, otherwise every existing
    // file would fail here.
    if (!S_ISREG(st.st_mode) || QFileInfo(path).canonicalFilePath() != path)
        throw StateError(QStringLiteral("Cleanup does not follow links"));
    return path;
}

// Pending delivery blocks cleanup outright. Processing, and verified output from version 3 on,
// need writersStopped to be true, and a missing flag counts as false. Example: outputVerified
// without the flag can be cleaned in version 2 but not in version 3.
bool canClean(const Json& revision) {
    const QString stage = jsonString(revision["stage"]);
    const bool writersStopped = revision.value("writersStopped", false) == true;
    if (stage == QStringLiteral("deliveryPending"))
        return false;
    if (stage == QStringLiteral("processing") ||
        (stage == QStringLiteral("outputVerified") && revision["version"].get<int>() >= 3))
        return writersStopped;
    return true;
}

qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size();
}

} // namespace

QStringList MediaOutputCheckpoint::scratchFiles(const Json& revision) const {
    QStringList entries;
    for (const Json& entry : revision.value("scratch", Json::array()))
        entries << jsonString(entry);
    QStringList outer;
    for (const QString& entry : entries) {
        // Drops folders that lie below another entry, since the walk is recursive and would list
        // their files twice. From "a", "a/b" and "ab" the outer ones are "a" and "ab".
        const bool nested = std::any_of(entries.begin(), entries.end(), [&](const QString& other) {
            return other != entry && entry.startsWith(other + QLatin1Char('/'));
        });
        if (!nested)
            outer << entry;
    }
    QStringList files;
    int listed = 0;
    for (const QString& entry : outer) {
        const QString folder = QDir(m_workspace).filePath(entry);
        struct stat st {};
        // A registered folder that is already gone is normal, for example after an earlier
        // cleanup.
        if (!lstatOf(folder, st))
            continue;
        if (!S_ISDIR(st.st_mode) || QFileInfo(folder).canonicalFilePath() != folder)
            throw StateError(QStringLiteral("Unowned scratch path"));
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat entryStat {};
            // The count runs across all folders and includes subfolders, so entry 257 throws even
            // if few of them are files. One link anywhere rejects the whole inventory rather than
            // being skipped.
            if (++listed > kMaxScratchEntries || !lstatOf(path, entryStat) || S_ISLNK(entryStat.st_mode))
                throw StateError(QStringLiteral("Scratch inventory is unsafe or too large"));
            if (S_ISREG(entryStat.st_mode))
                files << path;
        }
    }
    return files;
}

QCoro::Task<> MediaOutputCheckpoint::registerScratch(QString folder) {
    auto self = shared_from_this();
    std::set<QString> stages{QStringLiteral("processing")};
    const Json latest = co_await required(stages);
    const QFileInfo info(folder);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString resolved = info.canonicalFilePath();
    // The folder must exist, must not itself be a link and must lie strictly below the workspace.
    // Links in its parent path are tolerated because they are resolved before the comparison.
    if (resolved.isEmpty() || parent.isEmpty() || resolved != QDir(parent).filePath(info.fileName()) ||
        !resolved.startsWith(m_workspace + QLatin1Char('/')))
        throw StateError(QStringLiteral("Unowned scratch directory"));
    // Everything found in a registered folder may later be deleted, so files that were there
    // beforehand must not be taken over.
    if (!QDir(resolved).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        throw StateError(QStringLiteral("Scratch must be newly created and empty"));
    Json scratch = Json::array();
    // Entries whose folder has vanished are dropped, which keeps the list from growing towards the
    // limit the revision rules set.
    for (const Json& entry : latest.value("scratch", Json::array())) {
        if (exists(QDir(m_workspace).filePath(jsonString(entry))))
            scratch.push_back(entry);
    }
    scratch.push_back(QDir(m_workspace).relativeFilePath(resolved).toStdString());
    Json changes = Json::object();
    changes["scratch"] = scratch;
    // Blocks canClean from now on, as a writer may be using the new folder.
    changes["writersStopped"] = false;
    co_await advance(latest, QStringLiteral("processing"), changes);
}

QCoro::Task<MediaRetentionState> MediaOutputCheckpoint::retentionState() {
    auto self = shared_from_this();
    const std::optional<Json> latest = co_await read();
    if (!latest)
        throw StateError(QStringLiteral("No owned media checkpoint"));
    // A set, because a recorded file can also lie in a scratch folder and its bytes must count
    // once.
    QSet<QString> paths;
    for (const QString& name : ownedAssets(*latest).keys()) {
        if (const auto path = plainFile(m_workspace, name))
            paths.insert(*path);
    }
    for (const QString& file : scratchFiles(*latest))
        paths.insert(file);
    MediaRetentionState state;
    for (const QString& path : paths)
        state.bytes += sizeOf(path);
    state.canClean = canClean(*latest);
    state.delivered = jsonString((*latest)["stage"]) == QStringLiteral("delivered");
    state.retired = latest->value("retired", false) == true;
    co_return state;
}

QCoro::Task<MediaCleanupResult> MediaOutputCheckpoint::cleanupRetention(bool retire) {
    auto self = shared_from_this();
    std::optional<Json> latest = co_await read();
    if (!latest)
        throw StateError(QStringLiteral("No owned media checkpoint"));
    MediaCleanupResult result;
    if (!canClean(*latest)) {
        result.retainedBytes = (co_await retentionState()).bytes;
        result.blocked = true;
        co_return result;
    }
    const bool delivered = jsonString((*latest)["stage"]) == QStringLiteral("delivered");
    const bool alreadyRetired = latest->value("retired", false) == true;
    if (delivered) {
        const QString destination = jsonString((*latest)["destination"]);
        // Files delivered into the workspace could be the very files cleanup would remove, so that
        // case is blocked.
        bool inside = isInside(destination, m_workspace);
        for (const Json& name : (*latest)["names"]) {
            const QString path = QDir(destination).filePath(jsonString(name));
            // Follows a link at the delivered name: /out/a.mp4 pointing to /w/a.mp4 counts as
            // inside /w.
            const QString resolved = QFileInfo(path).exists() ? QFileInfo(path).canonicalFilePath() : path;
            inside = inside || isInside(resolved, m_workspace);
        }
        if (inside) {
            result.retainedBytes = (co_await retentionState()).bytes;
            result.blocked = true;
            co_return result;
        }
    }
    // An already retired journal goes through the deletion again, so a cleanup that was
    // interrupted can be finished by a second call.
    const bool retiring = delivered || retire || alreadyRetired;
    // Both inventories are taken before the retired mark is written; if either throws, the journal
    // is unchanged.
    const QStringList scratch = scratchFiles(*latest);
    const QMap<QString, Json> owned = ownedAssets(*latest);
    if (retiring && !alreadyRetired) {
        // Marked before anything owned goes, so a crash never leaves a journal
        // that claims files which are gone.
        Json changes = Json::object();
        changes["retired"] = true;
        co_await advance(*latest, jsonString((*latest)["stage"]), changes);
        latest = co_await read();
    }
    for (const QString& file : scratch) {
        // A recorded file inside a scratch folder is left to the loop below, which checks its
        // fingerprint and runs only when retiring.
        if (owned.contains(QDir(m_workspace).relativeFilePath(file)))
            continue;
        try {
            // Checked again right before deletion, since the file may have vanished or been
            // replaced since the listing. A failure marks the result as blocked and the loop goes
            // on to the next file.
            if (const auto path = plainFile(m_workspace, QDir(m_workspace).relativeFilePath(file))) {
                const qint64 bytes = sizeOf(*path);
                if (!QFile::remove(*path))
                    throw StateError(QStringLiteral("Scratch file could not be deleted"));
                result.reclaimedBytes += bytes;
            }
        } catch (const StateError&) {
            result.blocked = true;
        }
    }
    if (retiring) {
        for (auto it = owned.begin(); it != owned.end(); ++it) {
            try {
                const auto path = plainFile(m_workspace, it.key());
                if (!path)
                    continue;
                // A file whose content no longer matches its recorded fingerprint is kept, as it
                // may hold something the journal did not write.
                const bool intact = co_await matches(CheckpointFingerprints::listOf(it.value()));
                if (!intact) {
                    result.blocked = true;
                    continue;
                }
                const qint64 bytes = sizeOf(*path);
                if (!QFile::remove(*path))
                    throw StateError(QStringLiteral("Owned file could not be deleted"));
                result.reclaimedBytes += bytes;
            } catch (const StateError&) {
                result.blocked = true;
            } catch (const FileSystemException&) {
                result.blocked = true;
            }
        }
    }
    // rmdir removes only empty folders, so a folder still holding a kept file or a subfolder
    // stays.
    for (const Json& entry : latest->value("scratch", Json::array()))
        QDir(m_workspace).rmdir(jsonString(entry));
    result.retainedBytes = (co_await retentionState()).bytes;
    co_return result;
}

} // namespace korvel
