/*
 * Brings the database into line with the media files found on disk under one root folder. A pass
 * reads the paths of unfinished changes, then loads the known collections and assets while a
 * worker thread walks the folders. It compares the two folder by folder, parents first, and writes
 * only where they differ. Known assets the walk did not meet are then marked missing, which relies
 * on what the folder loop filed and on the snapshot read before it. Last, it reads the collections
 * afresh and drops empty ones whose folders have vanished.
 */
#include "features/library/data/library_discovery.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/utils/files/worker.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/library/data/library_assignments.h"
#include "features/library/data/library_disk.h"
#include "features/library/data/library_folder_deletion.h"
#include "features/library/data/library_journal.h"
#include "features/library/data/library_repository.h"
#include "features/library/data/library_tables.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/library_path_policy.h"
#include "features/settings/data/app_settings_queries.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUuid>
#include <algorithm>
#include <array>
#include <string_view>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace korvel {

namespace {

const QString kDiscoveredAssets = QStringLiteral("physical_assets");

// The media extensions, lower case, dot first.
constexpr std::array<std::string_view, 19> kMediaExtensions{
    ".aac", ".avi", ".bmp", ".flac", ".gif", ".jpeg", ".jpg", ".m4a", ".mkv", ".mov",
    ".mp3", ".mp4", ".ogg", ".opus", ".png", ".wav", ".webm", ".webp", ".wma"};

// On the bytes of a name as the disk gives them: the walk asks this of
// every file before it makes a text of its name.
bool hasMediaExtension(std::string_view name)
{
    // The last dot counts, so "Clip.final.MP4" is tested as ".mp4". The longest listed extensions
    // have five bytes with their dot, and the length check keeps longer tails out of the five-byte
    // buffer below; a longer entry in the list needs both numbers raised.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot > 5)
        return false;
    char lower[5];
    // Only A to Z are folded, so the bytes of other characters pass through unchanged, whatever
    // the locale.
    for (size_t i = dot; i < name.size(); ++i)
        lower[i - dot] = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
    const std::string_view extension(lower, name.size() - dot);
    return std::find(kMediaExtensions.begin(), kMediaExtensions.end(), extension) != kMediaExtensions.end();
}

// The id is the prefix followed by a random UUID in its 36-character dashed form.
QString newId(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The stored availability as the walk needs it: one text fewer a row.
enum class Availability { available, pendingOrMissing, other };

struct KnownAsset {
    QString id;
    Availability availability = Availability::other;
    qint64 size = 0;
};

// A folder's known assets by file name.
using KnownFiles = QHash<QString, KnownAsset>;

// What the database holds before the walk.
struct KnownState {
    // Both maps are keyed by clean folder paths, because they are matched as plain text against
    // the paths the walk builds.
    QHash<QString, QString> collectionByFolder;
    QHash<QString, KnownFiles> assetsByFolder;
};

// What the walk needs of a collection: where its folder is.
struct CollectionLink {
    QString id;
    std::optional<QString> parentId;
    QString name;
};

// Read without the rest of each row: turning the stored times into dates
// is most of the cost of reading collections whole.
QList<CollectionLink> readCollectionLinks(DatabaseSession& s)
{
    QList<CollectionLink> out;
    s.connection().selectEach(QStringLiteral("SELECT id, parent_id, name FROM library_collections"), {},
                              [&out](SqlRow&& row) { out.append({row.at(0).toText(), row.at(1).optText(), row.at(2).toText()}); });
    return out;
}

// Each collection's folder, memoised; a broken parent chain is an error.
QHash<QString, QString> collectionFolders(const QString& root, const QList<CollectionLink>& collections)
{
    QHash<QString, const CollectionLink*> byId;
    for (const CollectionLink& c : collections)
        byId.insert(c.id, &c);
    QHash<QString, QString> folders;
    // Climbs to the topmost parent first and builds the paths on the way back: with root "/lib", B
    // under A becomes "/lib/A/B". The finished folders must be looked up before the cycle test,
    // since ids stay in resolving after they are done. A parent id without a row throws as well,
    // so no collection gets a guessed place.
    std::function<QString(const QString&, QSet<QString>&)> resolve = [&](const QString& id, QSet<QString>& resolving) {
        if (const auto known = folders.constFind(id); known != folders.cend())
            return *known;
        if (resolving.contains(id))
            throw StateError(QStringLiteral("Collection cycle detected"));
        const CollectionLink* c = byId.value(id);
        if (!c)
            throw StateError(QStringLiteral("Collection missing: ") + id);
        resolving.insert(id);
        const QString parent = c->parentId ? resolve(*c->parentId, resolving) : root;
        const QString folder = QDir::cleanPath(QDir(parent).filePath(c->name));
        folders.insert(id, folder);
        return folder;
    };
    for (const CollectionLink& c : collections) {
        QSet<QString> resolving;
        resolve(c.id, resolving);
    }
    return folders;
}

// Paths of changes left unfinished: the walk keeps out of them. A
// provisional collection's folder is an ordinary folder meanwhile.
QStringList readBusyPaths(DatabaseSession& s)
{
    QStringList busy;
    for (const LibraryFileOperation& op : LibraryJournal::readOperations(s)) {
        if (op.kind == LibraryJournal::collectionPrepare)
            continue;
        // Both ends of a change count, since an interrupted one may have left files at either
        // path.
        for (const std::optional<QString>& path : {op.oldPath, op.newPath})
            if (path)
                busy << QDir::cleanPath(*path);
    }
    return busy;
}

// Stored folders are clean as a rule; the few that are not are cleaned.
QString cleanFolder(const QString& folder)
{
    // The keys must equal the walk's paths letter for letter, so "/lib/A/" has to become "/lib/A".
    // The tests look only for forms that need work, and a stored path without them is returned
    // without a call to cleanPath.
    const bool clean = !folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.contains(QLatin1String("//")) &&
                       !folder.contains(QLatin1String("/./")) && !folder.contains(QLatin1String("/../")) &&
                       !folder.endsWith(QLatin1String("/.")) && !folder.endsWith(QLatin1String("/.."));
    return clean ? folder : QDir::cleanPath(folder);
}

KnownState readKnown(DatabaseSession& s, const QString& root)
{
    KnownState known;
    const QHash<QString, QString> folders = collectionFolders(root, readCollectionLinks(s));
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        known.collectionByFolder.insert(it.value(), it.key());
    QString lastFolder;
    KnownFiles* files = nullptr;
    s.connection().selectEach(
        QStringLiteral("SELECT id, path, filename, CASE availability WHEN 'available' THEN 0 "
                       "WHEN 'pending' THEN 1 WHEN 'missing' THEN 1 ELSE 2 END, size_bytes FROM physical_assets"),
        {},
        [&](SqlRow&& row) {
            QString name = row.at(2).toText();
            QString folder = row.at(1).toText();
            // A name with a separator belongs to a folder below.
            if (name.contains(QLatin1Char('/'))) {
                // A row with path "/lib/A" and filename "sub/x.mp4" is split anew into folder
                // "/lib/A/sub" and name "x.mp4", the way the walk reports that file.
                const QString file = QDir::cleanPath(folder + QLatin1Char('/') + name);
                folder = QFileInfo(file).path();
                name = QFileInfo(file).fileName();
                files = nullptr;
            } else if (!files || folder != lastFolder) {
                lastFolder = folder;
                files = nullptr;
            }
            if (!files)
                files = &known.assetsByFolder[cleanFolder(folder)];
            // The query's CASE yields 0, 1 or 2, and the cast takes these as the enumerators in
            // their declared order, so Availability and the query can only change together. A null
            // size counts as 0, which makes a found file of any other size look changed.
            files->insert(name, {row.at(0).toText(), Availability(row.at(3).toInt()), row.at(4).optInt().value_or(0)});
        });
    return known;
}

struct FoundFile {
    QString name;
    qint64 size = 0;
    // Seconds since the epoch; turned into times only for new rows.
    qint64 created = 0;
    qint64 modified = 0;
};

struct FoundFolder {
    QString path;
    QList<FoundFile> files;
    // The root has depth 0 and its direct subfolders 1.
    int depth = 0;
};

// A listed path closes off itself and everything below it: with "/lib/A" in the list, both
// "/lib/A" and "/lib/A/x.mp4" match. The reconcile loop uses the same test for folders that could
// not become collections.
bool isBusy(const QStringList& busy, const QString& path)
{
    return std::any_of(busy.begin(), busy.end(), [&](const QString& b) {
        return path == b || LibraryPathPolicy::isStrictlyInside(b, path);
    });
}

// The name is resolved against the open folder, so no full path is needed. A file that vanished
// after it was listed gives nothing instead of an error, and the walk goes on without it.
std::optional<FoundFile> fileAt(int folder, const char* raw, QString name)
{
    struct statx info {};
    if (::statx(folder, raw, AT_SYMLINK_NOFOLLOW, STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.stx_mode))
        return std::nullopt;
    const qint64 modified = qint64(info.stx_mtime.tv_sec);
    // Not every filesystem records a birth time; the returned mask tells whether the field was
    // filled, and the modification time stands in when it was not.
    const qint64 created = info.stx_mask & STATX_BTIME ? qint64(info.stx_btime.tv_sec) : modified;
    return FoundFile{std::move(name), qint64(info.stx_size), created, modified};
}

// The folders under the root, parents before children, with their media
// files; links are never followed and the library's own work is skipped.
void walk(const QString& folder, int depth, const QStringList& busy, QList<FoundFolder>& out)
{
    // A folder that cannot be opened throws and ends the whole pass before anything is written.
    // Taking it for an empty folder would get its known assets marked missing. O_NOFOLLOW also
    // makes the open fail if the folder was replaced by a link after its parent was listed.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw AppException::storage(QStringLiteral("Library folder could not be read"), folder);
    // On success the stream owns the descriptor and closedir closes both; on failure the
    // descriptor is still ours to close. It stays usable for the fstatat and statx calls while the
    // stream is open.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        throw AppException::storage(QStringLiteral("Library folder could not be read"), folder);
    }
    out.append({folder, {}, depth});
    const qsizetype self = out.size() - 1;
    QStringList subfolders;
    // Paths are made only where a folder goes on the list or a busy path
    // may hold the entry: a plain file costs its name and its statx.
    const auto pathOf = [&folder](const QString& name) { return folder + QLatin1Char('/') + name; };
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        const size_t bytes = std::strlen(raw);
        // The entries "." and ".." would lead the walk back to this folder or up to its parent.
        if ((raw[0] == '.' && (bytes == 1 || (bytes == 2 && raw[1] == '.'))) || bytes > size_t(LibraryPathPolicy::kMaxNameBytes))
            continue;
        unsigned char type = entry->d_type;
        // Some filesystems do not report the type with the entry, so it is asked for here. What is
        // neither folder nor regular file is filed as a link, which the next test drops.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, raw, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        if ((type != DT_DIR && type != DT_REG) || (type == DT_REG && !hasMediaExtension({raw, bytes})))
            continue;
        // fromRawData does not copy: the bytes belong to the directory entry and may be
        // overwritten by the next readdir, so the name is decoded into its own text at once.
        QString name = QFile::decodeName(QByteArray::fromRawData(raw, qsizetype(bytes)));
        if (type == DT_DIR) {
            const QString path = pathOf(name);
            // A folder at depth kMaxDepth is still listed with its files, but its subfolders are
            // not entered.
            if (!name.startsWith(QLatin1String(".dunvale-")) && depth < LibraryDiscovery::kMaxDepth && !isBusy(busy, path))
                subfolders << path;
        } else if (busy.isEmpty() || !isBusy(busy, pathOf(name))) {
            if (std::optional<FoundFile> file = fileAt(fd, raw, std::move(name)))
                out[self].files.append(std::move(*file));
        }
    }
    ::closedir(dir);
    // readdir gives names in no set order. Sorting makes the walk repeatable and lets new sibling
    // collections take their positions in path order. The recursion starts after the directory is
    // closed, so one descriptor is open at a time however deep the tree is.
    subfolders.sort();
    for (const QString& sub : subfolders)
        walk(sub, depth + 1, busy, out);
}

// Writes one folder's news: its collection when it has none (none given
// back when the folder cannot be one), then its files.
struct FolderOutcome {
    bool skipped = false;
    // Empty for the root as well, whose files belong to no collection; only skipped tells that a
    // folder was refused.
    std::optional<QString> collectionId;
    int collectionsAdded = 0;
    int mediaAdded = 0;
    // Known unchanged, and no asset of the folder left unseen.
    bool sawEveryAsset = false;
};

std::optional<QString> createCollectionFor(DatabaseSession& s, const QString& folder,
                                           const std::optional<QString>& parent)
{
    const QString base = QFileInfo(folder).fileName();
    const Caught<NormalizedCollectionName> name = runCatchingSync([&] { return CollectionNamePolicy::normalize(base); });
    // A name the policy would change could not be found again from the
    // collection: the folder stays outside the library.
    if (name.isFailure() || name.dataOrThrow().name != base)
        return std::nullopt;
    const QString id = newId("col_");
    const Caught<void> inserted = runCatchingSync([&] {
        // IS, unlike =, also matches a null parent, so top-level collections are numbered among
        // themselves. MAX over no rows is null and gives position 0; after a last position of 4
        // the new one is 5.
        const SqlValue last = s.connection().scalar(
            QStringLiteral("SELECT MAX(sibling_position) FROM library_collections WHERE parent_id IS ?1"), {parent});
        Companion row(AppSchema::table(kLibraryCollectionsTable));
        row.set(QStringLiteral("id"), id)
            .set(QStringLiteral("parent_id"), parent)
            .set(QStringLiteral("name"), name.dataOrThrow().name)
            .set(QStringLiteral("name_key"), name.dataOrThrow().key)
            .set(QStringLiteral("sibling_position"), last.optInt() ? *last.optInt() + 1 : 0)
            .set(QStringLiteral("created_at"), s.now())
            .set(QStringLiteral("updated_at"), s.now());
        s.insert(row);
    });
    // A failed read or insert refuses this one folder and whatever lies below it, and the pass
    // goes on with the others.
    if (inserted.isFailure())
        return std::nullopt;
    return id;
}

const KnownFiles* knownFilesOf(const KnownState& known, const QString& folder)
{
    const auto files = known.assetsByFolder.constFind(folder);
    return files == known.assetsByFolder.cend() ? nullptr : &*files;
}

// A known folder whose files are all known as they are: nothing to write.
std::optional<FolderOutcome> unchanged(const QString& root, const FoundFolder& found, const KnownState& known)
{
    // Decides from the snapshot alone, without a database job; an empty result sends the folder to
    // applyFolder. With three files found and five assets known, the folder can still count as
    // unchanged, but sawEveryAsset stays false and markUnseenMissing looks for the other two.
    FolderOutcome out;
    if (found.path != root) {
        const auto existing = known.collectionByFolder.constFind(found.path);
        if (existing == known.collectionByFolder.cend())
            return std::nullopt;
        out.collectionId = *existing;
    }
    const KnownFiles* files = knownFilesOf(known, found.path);
    for (const FoundFile& file : found.files) {
        if (!files)
            return std::nullopt;
        const auto asset = files->constFind(file.name);
        if (asset == files->cend() || asset->availability != Availability::available || asset->size != file.size)
            return std::nullopt;
    }
    // Every found file is a distinct known asset: with as many of each, every asset was seen.
    out.sawEveryAsset = files ? files->size() == found.files.size() : true;
    return out;
}

// Takes the folders that unchanged turned down. It leaves sawEveryAsset false, so a folder written
// here is compared again when unseen assets are marked. The parent must already have its
// collection, which the walk's order of parents before children provides.
FolderOutcome applyFolder(DatabaseSession& s, const QString& root, const FoundFolder& found,
                          const std::optional<QString>& parent, const KnownState& known)
{
    FolderOutcome out;
    if (found.path == root) {
        out.collectionId = std::nullopt;
    } else if (const auto existing = known.collectionByFolder.constFind(found.path);
               existing != known.collectionByFolder.cend()) {
        out.collectionId = *existing;
    } else {
        out.collectionId = createCollectionFor(s, found.path, parent);
        if (!out.collectionId) {
            out.skipped = true;
            return out;
        }
        ++out.collectionsAdded;
    }
    const KnownFiles* files = knownFilesOf(known, found.path);
    s.transaction([&] {
        for (const FoundFile& file : found.files) {
            // The default iterator is a mere placeholder when the folder has no known assets; the
            // next test checks files first and never compares it.
            const auto asset = files ? files->constFind(file.name) : KnownFiles::const_iterator();
            if (!files || asset == files->cend()) {
                const QString media = newId("media_");
                Companion item(AppSchema::table(QStringLiteral("media_items")));
                item.set(QStringLiteral("id"), media)
                    .set(QStringLiteral("created_at"), file.created)
                    .set(QStringLiteral("updated_at"), file.modified);
                // The media item goes in before the asset row that carries its id, and before the
                // assignment made for it.
                s.insert(item);
                Companion row(AppSchema::table(kDiscoveredAssets));
                row.set(QStringLiteral("id"), newId("asset_"))
                    .set(QStringLiteral("media_item_id"), media)
                    .set(QStringLiteral("path"), found.path)
                    .set(QStringLiteral("filename"), file.name)
                    .set(QStringLiteral("size_bytes"), file.size)
                    .set(QStringLiteral("availability"), QStringLiteral("available"))
                    .set(QStringLiteral("created_at"), file.created)
                    .set(QStringLiteral("updated_at"), file.modified);
                s.insert(row);
                if (out.collectionId)
                    LibraryAssignments::setForMedia(s, out.collectionId, media);
                ++out.mediaAdded;
            } else if (asset->availability != Availability::available || asset->size != file.size) {
                // Covers a file whose size changed and one that is back after being missing or
                // pending. The asset keeps its id and its media item, so its collection assignment
                // is not touched here.
                Companion row(AppSchema::table(kDiscoveredAssets));
                row.set(QStringLiteral("size_bytes"), file.size)
                    .set(QStringLiteral("availability"), QStringLiteral("available"))
                    .set(QStringLiteral("updated_at"), s.now());
                s.update(row, QStringLiteral("id = ?1"), {asset->id});
            }
        }
    });
    return out;
}

// The folders the walk filed, each with its files' names: a known asset
// not among them is missing.
using SeenFolders = QHash<QString, const FoundFolder*>;

// The name set is built on the first question about a folder and kept by the caller for the rest
// of that folder's assets, so names must be empty again before the next folder. A folder that was
// not filed has seen nothing.
bool wasSeen(const SeenFolders& seen, const QString& folder, const QString& name,
             std::optional<QSet<QString>>& names)
{
    const FoundFolder* found = seen.value(folder);
    if (!found)
        return false;
    if (!names) {
        names.emplace();
        names->reserve(found->files.size());
        for (const FoundFile& file : found->files)
            names->insert(file.name);
    }
    return names->contains(name);
}

// Works through the assets known before the walk, so rows added during this pass are not looked
// at. Folders outside the root are passed over: the walk never went there, and its silence says
// nothing about them.
void markUnseenMissing(DatabaseSession& s, const QString& root, const KnownState& known, const SeenFolders& seen,
                       const QSet<QString>& complete, const QStringList& busy)
{
    s.transaction([&] {
        for (auto folder = known.assetsByFolder.cbegin(); folder != known.assetsByFolder.cend(); ++folder) {
            if (complete.contains(folder.key()) ||
                (folder.key() != root && !LibraryPathPolicy::isStrictlyInside(root, folder.key())))
                continue;
            // An unchanged folder with as many files as it has assets saw every one of them.
            const FoundFolder* found = seen.value(folder.key());
            // Equal counts alone do not prove it: with a, b and c known and a, b and d found, both
            // have three, but d is not among the known names, so the folder is examined and c is
            // marked missing.
            if (found && found->files.size() == folder->size() && std::all_of(found->files.cbegin(), found->files.cend(),
                                                                              [&](const FoundFile& file) { return folder->contains(file.name); }))
                continue;
            std::optional<QSet<QString>> names;
            for (auto it = folder->cbegin(); it != folder->cend(); ++it) {
                // Assets already missing need no second write, and pending ones keep their state
                // while their file has not been seen.
                if (it->availability == Availability::pendingOrMissing ||
                    wasSeen(seen, folder.key(), it.key(), names))
                    continue;
                const QString file = folder.key() + QLatin1Char('/') + it.key();
                // The walk kept out of busy paths, so a file absent from its result may well be
                // there.
                if (isBusy(busy, file))
                    continue;
                Companion row(AppSchema::table(kDiscoveredAssets));
                row.set(QStringLiteral("availability"), QStringLiteral("missing")).set(QStringLiteral("updated_at"), s.now());
                s.update(row, QStringLiteral("id = ?1"), {it->id});
            }
        }
    });
}

// An empty collection and its folder, a candidate for forgetting.
struct Candidate {
    QString id;
    std::optional<QString> parentId;
    QString folder;
    // Filled in on a worker thread between the two database jobs, so that forget need not touch
    // the disk.
    bool gone = false;
};

struct Forgetting {
    QList<Candidate> candidates;
    // Counts direct children of every kind, not just candidates, so a collection with a child that
    // stays is kept too.
    QHash<QString, int> children;
};

// Gives nothing while a journaled change or a folder deletion is unfinished, as a folder absent at
// that moment may be part of that work. Otherwise it lists the collections without assignments;
// whether their folders are gone is decided later.
std::optional<Forgetting> readForgetting(DatabaseSession& s, const QString& root)
{
    const std::optional<QString> folderDelete = AppSettingsSql::getSetting(s, LibraryFolderDeletionService::journalKey);
    if (LibraryJournal::anyOperation(s) || (folderDelete && !folderDelete->trimmed().isEmpty()))
        return std::nullopt;
    const QList<CollectionLink> collections = readCollectionLinks(s);
    const QHash<QString, QString> folders = collectionFolders(root, collections);
    // Looked up collection by collection in the assignments' index, not read whole.
    QSet<QString> unassigned;
    for (const SqlRow& row : s.connection().select(
             QStringLiteral("SELECT id FROM library_collections c WHERE NOT EXISTS "
                            "(SELECT 1 FROM library_collection_assignments a WHERE a.collection_id = c.id)")))
        unassigned.insert(row.at(0).toText());
    Forgetting out;
    for (const CollectionLink& c : collections) {
        if (c.parentId)
            ++out.children[*c.parentId];
        if (unassigned.contains(c.id))
            out.candidates.append({c.id, c.parentId, folders.value(c.id)});
    }
    return out;
}

// Gone when, climbing from the folder inside the root, the first path that
// exists is another folder, or nothing exists up to the root.
bool collectionFolderIsGone(const QString& root, const QString& folder)
{
    // For "/lib/A/B" the climb tries B, then A, and stops at the root "/lib". If B exists in any
    // form, the collection is kept. If B is absent and A is a folder, B is gone; if A turns out to
    // be something else, such as a file, the answer is no. The root itself is not tested here, so
    // the caller has to check it.
    for (QString path = folder; LibraryPathPolicy::isStrictlyInside(root, path);
         path = QFileInfo(path).absolutePath()) {
        const LibraryDisk::Entry entry = LibraryDisk::entryAt(path);
        if (entry != LibraryDisk::Entry::none)
            return entry == LibraryDisk::Entry::folder && path != folder;
    }
    return true;
}

QSet<QString> forget(DatabaseSession& s, Forgetting plan)
{
    // Deeper folders have more slashes and come first. With empty A at "/lib/A" and empty B at
    // "/lib/A/B", both gone, B is removed first, which lowers A's child count from 1 to 0 and lets
    // A go in the same run. In the other order A would be kept for its child.
    std::stable_sort(plan.candidates.begin(), plan.candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.folder.count(QLatin1Char('/')) > b.folder.count(QLatin1Char('/'));
    });
    QSet<QString> forgotten;
    s.transaction([&] {
        for (const Candidate& c : plan.candidates) {
            if (!c.gone || plan.children.value(c.id) > 0)
                continue;
            s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {c.id});
            forgotten.insert(c.id);
            if (c.parentId)
                --plan.children[*c.parentId];
        }
    });
    return forgotten;
}

} // namespace


// Applies the walk's own test to a name already held as text, so both agree on what counts as
// media.
bool LibraryDiscovery::isMediaFile(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    return hasMediaExtension({bytes.constData(), size_t(bytes.size())});
}

// Without a queue the service makes one of its own, and its passes then take turns only with each
// other. Work that must not overlap with a pass has to share the queue given here.
LibraryDiscoveryService::LibraryDiscoveryService(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<LibraryWorkQueue> queue)
    : m_database(std::move(database))
    , m_queue(queue ? std::move(queue) : std::make_shared<LibraryWorkQueue>())
{
}

QCoro::Task<LibraryDiscoveryReport> LibraryDiscoveryService::reconcile(QString rootText) const
{
    // Local copies keep the database and the queue alive across the suspensions below, and nothing
    // after them reads the service's members.
    const std::shared_ptr<AppDatabase> db = m_database;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const QString root = LibraryPathPolicy::canonical(rootText);
    // The turn is held in a local until the coroutine ends, so it covers the walk and all the
    // writes. It is taken before the journal is read, so the busy paths are those of this turn.
    const auto turn = co_await queue->enter();
    auto checking = runOnWorker([root] { return LibraryDisk::isFolder(root); });
    // Without a root folder the pass ends before any database work, so an absent root does not
    // turn the whole library missing.
    if (!co_await std::move(checking))
        co_return LibraryDiscoveryReport{0, 0, true, {}};

    auto readingBusy = db->run(&readBusyPaths);
    const QStringList busy = co_await std::move(readingBusy);
    // The walk and the database's read go side by side.
    auto walking = runOnWorker([root, busy] {
        // The thread works on its own copies of root and busy and fills its own list, so it shares
        // nothing with the database read that runs meanwhile.
        QList<FoundFolder> found;
        walk(root, 0, busy, found);
        return found;
    });
    auto reading = db->run([root](DatabaseSession& s) { return readKnown(s, root); });
    const KnownState known = co_await std::move(reading);
    const QList<FoundFolder> found = co_await std::move(walking);

    LibraryDiscoveryReport report;
    // Holds pointers into found, which is const and stays in place until the pass is over.
    SeenFolders seen;
    QSet<QString> complete;
    QHash<QString, std::optional<QString>> collectionOf{{root, std::nullopt}};
    QStringList skipped;
    // One folder's writes at a time, so other queries get their turns.
    for (const FoundFolder& folder : found) {
        // Below a refused folder there is no parent collection to file into. With "/lib/A"
        // skipped, "/lib/A/B" is passed over as well and does not enter seen.
        if (isBusy(skipped, folder.path))
            continue;
        // The parent was handled earlier in the loop, so its entry is there. An entry without a
        // collection means the root, which makes the new collection a top-level one.
        const std::optional<QString> parent =
            folder.path == root ? std::nullopt : collectionOf.value(QFileInfo(folder.path).absolutePath());
        std::optional<FolderOutcome> outcome = unchanged(root, folder, known);
        if (!outcome) {
            auto applying = db->run([root, folder, parent, &known](DatabaseSession& s) {
                return applyFolder(s, root, folder, parent, known);
            });
            outcome = co_await std::move(applying);
        }
        if (outcome->skipped) {
            skipped << folder.path;
            continue;
        }
        collectionOf.insert(folder.path, outcome->collectionId);
        report.collectionsAdded += outcome->collectionsAdded;
        report.mediaAdded += outcome->mediaAdded;
        seen.insert(folder.path, &folder);
        if (outcome->sawEveryAsset)
            complete.insert(folder.path);
    }
    // The captured references point into this coroutine's frame, which is why the job is awaited
    // before the pass moves on.
    auto marking = db->run([root, &known, &seen, &complete, &busy](DatabaseSession& s) {
        markUnseenMissing(s, root, known, seen, complete, busy);
    });
    co_await std::move(marking);

    // Planned only now, when the collections and assignments added by the loop are in the database
    // and keep their collections off the list.
    auto planning = db->run([root](DatabaseSession& s) { return readForgetting(s, root); });
    std::optional<Forgetting> plan = co_await std::move(planning);
    if (plan) {
        auto looking = runOnWorker([root, plan = *plan]() mutable {
            for (Candidate& c : plan.candidates)
                c.gone = collectionFolderIsGone(root, c.folder);
            return std::pair{plan, LibraryDisk::isFolder(root)};
        });
        const auto [looked, rootThere] = co_await std::move(looking);
        // The root is checked after the candidates. Had it vanished during the looking, for
        // instance through an unmounted drive, every folder would seem gone, and all the empty
        // collections would be forgotten.
        if (rootThere) {
            auto forgetting = db->run([looked](DatabaseSession& s) { return forget(s, looked); });
            report.forgottenCollectionIds = co_await std::move(forgetting);
        }
    }
    co_return report;
}

} // namespace korvel
