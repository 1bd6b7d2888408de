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
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace korvel {

namespace {

const QString kDiscoveredAssets = QStringLiteral("physical_assets");

QString newId(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct KnownAsset {
    QString id;
    QString availability;
    qint64 size = 0;
};

// What the database holds before the walk.
struct KnownState {
    QHash<QString, QString> collectionByFolder;
    QHash<QString, KnownAsset> assetByFile;
    // Paths of changes left unfinished: the walk keeps out of them.
    QStringList busyPaths;
};

// Each collection's folder, memoised; a broken parent chain is an error.
QHash<QString, QString> collectionFolders(const QString& root, const QList<LibraryCollection>& collections)
{
    QHash<QString, const LibraryCollection*> byId;
    for (const LibraryCollection& c : collections)
        byId.insert(c.id, &c);
    QHash<QString, QString> folders;
    std::function<QString(const QString&, QSet<QString>&)> resolve = [&](const QString& id, QSet<QString>& resolving) {
        if (const auto known = folders.constFind(id); known != folders.cend())
            return *known;
        if (resolving.contains(id))
            throw StateError(QStringLiteral("Collection cycle detected"));
        const LibraryCollection* c = byId.value(id);
        if (!c)
            throw StateError(QStringLiteral("Collection missing: ") + id);
        resolving.insert(id);
        const QString parent = c->parentId ? resolve(*c->parentId, resolving) : root;
        const QString folder = QDir::cleanPath(QDir(parent).filePath(c->name));
        folders.insert(id, folder);
        return folder;
    };
    for (const LibraryCollection& c : collections) {
        QSet<QString> resolving;
        resolve(c.id, resolving);
    }
    return folders;
}

KnownState readKnown(DatabaseSession& s, const QString& root)
{
    KnownState known;
    const QHash<QString, QString> folders = collectionFolders(root, readLibraryCollections(s));
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        known.collectionByFolder.insert(it.value(), it.key());
    s.connection().selectEach(QStringLiteral("SELECT id, path, filename, availability, size_bytes FROM physical_assets"), {},
                              [&](SqlRow&& row) {
                                  const QString file =
                                      QDir::cleanPath(row.at(1).toText() + QLatin1Char('/') + row.at(2).toText());
                                  known.assetByFile.insert(file, {row.at(0).toText(), row.at(3).toText(),
                                                                  row.at(4).optInt().value_or(0)});
                              });
    // A provisional collection's folder is an ordinary folder meanwhile.
    for (const LibraryFileOperation& op : LibraryJournal::readOperations(s)) {
        if (op.kind == LibraryJournal::collectionPrepare)
            continue;
        for (const std::optional<QString>& path : {op.oldPath, op.newPath})
            if (path)
                known.busyPaths << QDir::cleanPath(*path);
    }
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
    int depth = 0;
};

bool isBusy(const QStringList& busy, const QString& path)
{
    return std::any_of(busy.begin(), busy.end(), [&](const QString& b) {
        return path == b || LibraryPathPolicy::isStrictlyInside(b, path);
    });
}

std::optional<FoundFile> fileAt(int folder, const QByteArray& name)
{
    struct statx info {};
    if (::statx(folder, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.stx_mode))
        return std::nullopt;
    const qint64 modified = qint64(info.stx_mtime.tv_sec);
    const qint64 created = info.stx_mask & STATX_BTIME ? qint64(info.stx_btime.tv_sec) : modified;
    return FoundFile{QFile::decodeName(name), qint64(info.stx_size), created, modified};
}

// The folders under the root, parents before children, with their media
// files; links are never followed and the library's own work is skipped.
void walk(const QString& folder, int depth, const QStringList& busy, QList<FoundFolder>& out)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw AppException::storage(QStringLiteral("Library folder could not be read"), folder);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        throw AppException::storage(QStringLiteral("Library folder could not be read"), folder);
    }
    out.append({folder, {}, depth});
    const qsizetype self = out.size() - 1;
    QStringList subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == ".." || raw.size() > LibraryPathPolicy::kMaxNameBytes)
            continue;
        const QString name = QFile::decodeName(raw);
        const QString path = folder + QLatin1Char('/') + name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, raw.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR) {
            if (!name.startsWith(QLatin1String(".dunvale-")) && depth < LibraryDiscovery::kMaxDepth && !isBusy(busy, path))
                subfolders << path;
        } else if (type == DT_REG && LibraryDiscovery::isMediaFile(name) && !isBusy(busy, path)) {
            if (std::optional<FoundFile> file = fileAt(fd, raw))
                out[self].files.append(std::move(*file));
        }
    }
    ::closedir(dir);
    subfolders.sort();
    for (const QString& sub : subfolders)
        walk(sub, depth + 1, busy, out);
}

// Writes one folder's news: its collection when it has none (none given
// back when the folder cannot be one), then its files.
struct FolderOutcome {
    bool skipped = false;
    std::optional<QString> collectionId;
    int collectionsAdded = 0;
    int mediaAdded = 0;
    QStringList seen;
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
    if (inserted.isFailure())
        return std::nullopt;
    return id;
}

// A known folder whose files are all known as they are: nothing to write.
std::optional<FolderOutcome> unchanged(const QString& root, const FoundFolder& found, const KnownState& known)
{
    FolderOutcome out;
    if (found.path != root) {
        const auto existing = known.collectionByFolder.constFind(found.path);
        if (existing == known.collectionByFolder.cend())
            return std::nullopt;
        out.collectionId = *existing;
    }
    for (const FoundFile& file : found.files) {
        const QString path = found.path + QLatin1Char('/') + file.name;
        const auto asset = known.assetByFile.constFind(path);
        if (asset == known.assetByFile.cend() || asset->availability != QLatin1String("available") ||
            asset->size != file.size)
            return std::nullopt;
        out.seen << path;
    }
    return out;
}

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
    s.transaction([&] {
        for (const FoundFile& file : found.files) {
            const QString path = found.path + QLatin1Char('/') + file.name;
            out.seen << path;
            const auto asset = known.assetByFile.constFind(path);
            if (asset == known.assetByFile.cend()) {
                const QString media = newId("media_");
                Companion item(AppSchema::table(QStringLiteral("media_items")));
                item.set(QStringLiteral("id"), media)
                    .set(QStringLiteral("created_at"), file.created)
                    .set(QStringLiteral("updated_at"), file.modified);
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
            } else if (asset->availability != QLatin1String("available") || asset->size != file.size) {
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

void markUnseenMissing(DatabaseSession& s, const QString& root, const KnownState& known, const QSet<QString>& seen)
{
    s.transaction([&] {
        for (auto it = known.assetByFile.cbegin(); it != known.assetByFile.cend(); ++it) {
            const QString& file = it.key();
            if (it->availability == QLatin1String("pending") || it->availability == QLatin1String("missing") ||
                seen.contains(file) || isBusy(known.busyPaths, file))
                continue;
            if (!LibraryPathPolicy::isStrictlyInside(root, file))
                continue;
            Companion row(AppSchema::table(kDiscoveredAssets));
            row.set(QStringLiteral("availability"), QStringLiteral("missing")).set(QStringLiteral("updated_at"), s.now());
            s.update(row, QStringLiteral("id = ?1"), {it->id});
        }
    });
}

// An empty collection and its folder, a candidate for forgetting.
struct Candidate {
    QString id;
    std::optional<QString> parentId;
    QString folder;
    bool gone = false;
};

struct Forgetting {
    QList<Candidate> candidates;
    QHash<QString, int> children;
};

std::optional<Forgetting> readForgetting(DatabaseSession& s, const QString& root)
{
    const std::optional<QString> folderDelete = AppSettingsSql::getSetting(s, LibraryFolderDeletionService::journalKey);
    if (LibraryJournal::anyOperation(s) || (folderDelete && !folderDelete->trimmed().isEmpty()))
        return std::nullopt;
    const QList<LibraryCollection> collections = readLibraryCollections(s);
    const QHash<QString, QString> folders = collectionFolders(root, collections);
    QSet<QString> assigned;
    for (const SqlRow& row : s.connection().select(
             QStringLiteral("SELECT DISTINCT collection_id FROM library_collection_assignments")))
        assigned.insert(row.at(0).toText());
    Forgetting out;
    for (const LibraryCollection& c : collections) {
        if (c.parentId)
            ++out.children[*c.parentId];
        if (!assigned.contains(c.id))
            out.candidates.append({c.id, c.parentId, folders.value(c.id)});
    }
    return out;
}

// Gone when, climbing from the folder inside the root, the first path that
// exists is another folder, or nothing exists up to the root.
bool collectionFolderIsGone(const QString& root, const QString& folder)
{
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

bool LibraryDiscovery::isMediaFile(const QString& name)
{
    static const QSet<QString> extensions{
        QStringLiteral(".aac"), QStringLiteral(".avi"), QStringLiteral(".bmp"),  QStringLiteral(".flac"),
        QStringLiteral(".gif"), QStringLiteral(".jpeg"), QStringLiteral(".jpg"), QStringLiteral(".m4a"),
        QStringLiteral(".mkv"), QStringLiteral(".mov"), QStringLiteral(".mp3"),  QStringLiteral(".mp4"),
        QStringLiteral(".ogg"), QStringLiteral(".opus"), QStringLiteral(".png"), QStringLiteral(".wav"),
        QStringLiteral(".webm"), QStringLiteral(".webp"), QStringLiteral(".wma")};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(name.mid(dot).toLower());
}

LibraryDiscoveryService::LibraryDiscoveryService(std::shared_ptr<AppDatabase> database,
                                                 std::shared_ptr<LibraryWorkQueue> queue)
    : m_database(std::move(database))
    , m_queue(queue ? std::move(queue) : std::make_shared<LibraryWorkQueue>())
{
}

QCoro::Task<LibraryDiscoveryReport> LibraryDiscoveryService::reconcile(QString rootText) const
{
    const std::shared_ptr<AppDatabase> db = m_database;
    const std::shared_ptr<LibraryWorkQueue> queue = m_queue;
    const QString root = LibraryPathPolicy::canonical(rootText);
    const auto turn = co_await queue->enter();
    auto checking = runOnWorker([root] { return LibraryDisk::isFolder(root); });
    if (!co_await std::move(checking))
        co_return LibraryDiscoveryReport{0, 0, true, {}};

    auto reading = db->run([root](DatabaseSession& s) { return readKnown(s, root); });
    const KnownState known = co_await std::move(reading);
    auto walking = runOnWorker([root, busy = known.busyPaths] {
        QList<FoundFolder> found;
        walk(root, 0, busy, found);
        return found;
    });
    const QList<FoundFolder> found = co_await std::move(walking);

    LibraryDiscoveryReport report;
    QSet<QString> seen;
    QHash<QString, std::optional<QString>> collectionOf{{root, std::nullopt}};
    QStringList skipped;
    // One folder's writes at a time, so other queries get their turns.
    for (const FoundFolder& folder : found) {
        if (isBusy(skipped, folder.path))
            continue;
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
        for (const QString& file : outcome->seen)
            seen.insert(file);
    }
    auto marking = db->run([root, &known, &seen](DatabaseSession& s) { markUnseenMissing(s, root, known, seen); });
    co_await std::move(marking);

    auto planning = db->run([root](DatabaseSession& s) { return readForgetting(s, root); });
    std::optional<Forgetting> plan = co_await std::move(planning);
    if (plan) {
        auto looking = runOnWorker([root, plan = *plan]() mutable {
            for (Candidate& c : plan.candidates)
                c.gone = collectionFolderIsGone(root, c.folder);
            return std::pair{plan, LibraryDisk::isFolder(root)};
        });
        const auto [looked, rootThere] = co_await std::move(looking);
        if (rootThere) {
            auto forgetting = db->run([looked](DatabaseSession& s) { return forget(s, looked); });
            report.forgottenCollectionIds = co_await std::move(forgetting);
        }
    }
    co_return report;
}

} // namespace korvel
