/*
 * Turns library requests into database work and folder changes. Requests that change collections
 * or downloads go through `inTurn`, which holds a queue turn until the change has ended, while
 * reads and watches skip the queue and can run beside a change. Creating and discarding a
 * provisional collection are written out here; renames, moves, deletions and folder repair are
 * handed to other modules with the database and whatever else they take. A creation commits its
 * collection row and a journal row before it touches the disk, then makes the folder, and an
 * ordinary creation finally clears its journal row.
 */
#include "features/library/data/library_repository.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "features/library/data/library_collection_changes.h"
#include "features/library/data/library_database_job.h"
#include "features/library/data/library_download_move.h"
#include "features/library/data/library_journal.h"
#include "features/library/data/library_media_queries.h"
#include "features/library/data/library_tables.h"
#include "features/library/data/library_work_queue.h"
#include "features/library/data/library_folders.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/collection_tree_policy.h"
#include "features/library/domain/library_path_policy.h"
#include "features/library/domain/playback_file_use.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// The change `start` makes, begun once the queue gives it its turn and
// holding that turn until it ends: the library's changes run one at a time,
// in the order they were asked for, each reading the time and the tree as
// they are when its turn comes.
template <typename T, typename Start>
QCoro::Task<Result<T>> inTurn(std::shared_ptr<LibraryWorkQueue> queue, Start start)
{
    // A named local, so the turn lives in the coroutine frame until the change below has finished;
    // an unnamed temporary would give it up at the end of this statement.
    const auto turn = co_await queue->enter();
    // Called only now, so whatever `start` evaluates in its own body is evaluated after the wait.
    auto changing = start();
    co_return co_await std::move(changing);
}


// The braces fill the fields by position, so the order here must match the declaration of
// LibraryCollection. Neighbours such as `name` and `name_key` are both text, and swapping them
// would still compile.
LibraryCollection mapLibraryCollection(const TableRow& row)
{
    return {row.text(QStringLiteral("id")),
            row.optText(QStringLiteral("parent_id")),
            row.text(QStringLiteral("name")),
            row.text(QStringLiteral("name_key")),
            row.integer(QStringLiteral("sibling_position")),
            row.dateTime(QStringLiteral("created_at")),
            row.dateTime(QStringLiteral("updated_at"))};
}

// One past the highest position among the children of `parent`, or 0 when there are none. Siblings
// at 0, 1 and 4 give 5: gaps are not refilled. Two empty parents compare equal, so top-level
// collections count as siblings of each other.
qint64 nextLibrarySiblingPosition(const QList<LibraryCollection>& collections, const std::optional<QString>& parent)
{
    qint64 next = 0;
    for (const LibraryCollection& c : collections)
        if (c.parentId == parent)
            next = std::max(next, c.siblingPosition + 1);
    return next;
}

// Both deletions share one transaction, so neither a journal row without its collection nor a
// collection without its journal row is left behind. A failed creation and a completed discard
// both end here.
void removeCollectionAndOperation(DatabaseSession& s, const QString& collectionId, const QString& operationId)
{
    s.transaction([&] {
        s.remove(kLibraryOperationsTable, QStringLiteral("id = ?1"), {operationId});
        s.remove(kLibraryCollectionsTable, QStringLiteral("id = ?1"), {collectionId});
    });
}

// Ties a problem code to the `collectionName` field, so that a validation failure carries the
// field it concerns as well as its message.
ValidationErrors collectionNameError(const QString& problem)
{
    return {{QStringLiteral("collectionName"), problem}};
}

// What an ordinary and a provisional creation have in common, letting one function serve both.
struct CollectionRequest {
    QString root;
    QString name;
    std::optional<QString> parentId;
    // Must be set when `provisional` is true, because the creation dereferences it without a
    // check. Left empty, a new id is generated.
    std::optional<QString> requestedId;
    // Selects the journal kind, allows a repeated request to succeed, and keeps the journal row
    // after the folder is made.
    bool provisional = false;
};

// Checks come first and throw before a row is written. Then the rows are committed, the folder is
// made and the journal is advanced. The name, depth and position are judged from one earlier read
// of the tree, so this relies on the caller holding the queue turn.
LibraryCollection createLibraryCollection(DatabaseSession& s, const CollectionRequest& request)
{
    const QString root = LibraryFolders::validatedRoot(request.root);
    const NormalizedCollectionName name = CollectionNamePolicy::normalize(request.name);
    const QList<LibraryCollection> collections = readLibraryCollections(s);
    // Repeating a provisional request is harmless: when the id already exists with the same parent
    // and name key, the stored collection is returned and no second row is inserted.
    if (request.provisional) {
        for (const LibraryCollection& c : collections) {
            if (c.id != *request.requestedId)
                continue;
            // Names are compared by key, not by spelling, so a repeat whose name normalizes to the
            // same key is accepted and gets back the name stored the first time.
            if (c.parentId != request.parentId || c.nameKey != name.key)
                throw AppException::validation(QStringLiteral("Provisional Collection identity was reused"));
            // Puts the folder back if it has gone missing since the first request; mkpath also
            // succeeds when the folder is already there.
            QDir().mkpath(LibraryFolders::resolvePath(root, c.id, collections));
            return c;
        }
    }
    // The depth tested is the parent's, before the new level is added, hence `>=`: a parent
    // already at maxDepth cannot take a child, while one level less still can.
    if (CollectionTreePolicy::depthOf(request.parentId, collections) >= CollectionTreePolicy::maxDepth)
        throw AppException::validation(QStringLiteral("Collections can be nested up to 8 levels"),
                                       collectionNameError(QStringLiteral("maxDepth")));
    const QString parentFolder = LibraryFolders::resolvePath(root, request.parentId, collections);
    const QString target = LibraryFolders::containedPath(root, QDir(parentFolder).filePath(name.name));
    LibraryPathPolicy::ensureCollectionDirectory(target);
    // Looks at the disk and not at the collection rows, so a plain file or a folder the database
    // knows nothing of also blocks the name.
    if (QFileInfo::exists(target))
        throw AppException::validation(QStringLiteral("A file or Collection with this name already exists"),
                                       collectionNameError(QStringLiteral("alreadyExists")));
    // The prefix test below covers ids handed in by the caller as well as generated ones, and runs
    // before anything is stored.
    const QString id = request.requestedId.value_or(newLibraryCollectionId());
    if (!id.startsWith(QLatin1String("col_")))
        throw AppException::validation(QStringLiteral("Invalid Collection identity"));
    const QString operationId = LibraryJournal::newOperationId();
    const QDateTime now = s.now();
    const qint64 position = nextLibrarySiblingPosition(collections, request.parentId);
    // The collection row and the journal row are committed together and before the folder is made.
    // If the process stops between this commit and the mkdir, the journal still records the
    // intended target; with the folder made first, nothing would point to it.
    LibraryJournal::durably(s, [&] { s.transaction([&] {
        Companion row(AppSchema::table(kLibraryCollectionsTable));
        row.set(QStringLiteral("id"), id)
            .set(QStringLiteral("parent_id"), request.parentId)
            .set(QStringLiteral("name"), name.name)
            .set(QStringLiteral("name_key"), name.key)
            .set(QStringLiteral("sibling_position"), position)
            .set(QStringLiteral("created_at"), now)
            .set(QStringLiteral("updated_at"), now);
        s.insert(row);
        LibraryJournal::insertCollectionOperation(
            s, operationId, request.provisional ? LibraryJournal::collectionPrepare : LibraryJournal::collectionCreate,
            id, std::nullopt, target);
    }); });
    // Failures are caught here so that the rows committed above can be taken back before the
    // caller hears of them.
    const Caught<void> made = runCatchingSync([&] {
        // Without its parent folder the collection cannot be made here.
        if (!QDir().mkdir(target))
            throw AppException::storage(QStringLiteral("Collection directory could not be created"), target);
        LibraryJournal::markOperation(s, operationId, LibraryJournal::filesystemApplied);
        // An ordinary creation is finished and drops its journal row. A provisional one keeps its
        // `collectionPrepare` row, which is how discardLibraryCollection later recognises that the
        // collection may still be withdrawn.
        if (!request.provisional) {
            LibraryJournal::markOperation(s, operationId, LibraryJournal::databaseCommitted);
            LibraryJournal::deleteOperation(s, operationId);
        }
    });
    if (made.isFailure()) {
        removeCollectionAndOperation(s, id, operationId);
        // Passes on the first exception itself, so the caller sees the type and message of the
        // real cause.
        std::rethrow_exception(made.exceptionOrNull());
    }
    // Built from the values just inserted instead of a second read; both timestamps are the same
    // `now`.
    return {id, request.parentId, name.name, name.key, position, now, now};
}

// Withdraws a provisional collection that has stayed unused. The `collectionPrepare` journal row
// decides whether there is anything to withdraw, and assigned media turns the discard into keeping
// the collection.
std::monostate discardLibraryCollection(DatabaseSession& s, const QString& collectionId, const QString& rootText)
{
    const std::optional<TableRow> operation = s.singleRow(
        kLibraryOperationsTable, QStringLiteral("collection_id = ?1 AND kind = ?2"), {collectionId, LibraryJournal::collectionPrepare});
    // Without a prepare row the collection was never provisional, or was already kept or
    // discarded. That counts as success and changes nothing, so calling this twice does no harm
    // and an ordinary collection cannot be removed this way.
    if (!operation)
        return {};
    const QString operationId = operation->text(QStringLiteral("id"));
    // One assignment is enough to show the collection is in use, hence LIMIT 1. Only the journal
    // row goes then: the collection and its folder stay, and a later discard finds nothing to do.
    if (!s.rows(QStringLiteral("library_collection_assignments"), QStringLiteral("WHERE collection_id = ?1 LIMIT 1"),
                {collectionId})
             .empty()) {
        s.remove(kLibraryOperationsTable, QStringLiteral("id = ?1"), {operationId});
        return {};
    }
    // The root is validated only from here on, since the earlier exits do not touch the disk.
    const QString root = LibraryFolders::validatedRoot(rootText);
    const QString folder = LibraryFolders::resolvePath(root, collectionId, readLibraryCollections(s));
    const QDir dir(folder);
    // A folder that is already gone is no obstacle; the rows are still removed.
    if (dir.exists()) {
        // Hidden and system entries are listed too, so a folder holding just a dot file counts as
        // occupied. The throw leaves both rows in place, and the discard can be tried again once
        // the folder is empty.
        if (!dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
            throw AppException::storage(QStringLiteral("Provisional Collection contains files"), folder);
        // rmdir removes an empty directory only, so a file arriving after the listing is not
        // deleted with it.
        QDir().rmdir(folder);
    }
    // The rows go after the folder: if the process stops in between, the prepare row is still
    // there for a repeated discard.
    removeCollectionAndOperation(s, collectionId, operationId);
    return {};
}

} // namespace

QList<LibraryCollection> readLibraryCollections(DatabaseSession& s)
{
    QList<LibraryCollection> out;
    // The id settles ties, so siblings that share a position come back in the same order on each
    // read.
    for (const TableRow& row :
         s.rows(kLibraryCollectionsTable, QStringLiteral("ORDER BY parent_id ASC, sibling_position ASC, id ASC")))
        out.append(mapLibraryCollection(row));
    return out;
}

// A null queue or player port is replaced here, which lets the methods below use both without
// testing them. The database and `sync` are stored as given.
LibraryRepositoryImpl::LibraryRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<LibraryWorkQueue> queue,
                                             std::shared_ptr<const PlaybackFileUse> playback,
                                             std::shared_ptr<LibrarySync> sync)
    : m_database(std::move(database))
    , m_queue(queue ? std::move(queue) : std::make_shared<LibraryWorkQueue>())
    , m_playback(playback ? std::move(playback) : std::make_shared<const NoPlaybackFileUse>())
    , m_sync(std::move(sync))
{
}

// Takes no queue turn, so it does not wait behind a long move.
QCoro::Task<Result<QList<LibraryCollection>>> LibraryRepositoryImpl::getCollections()
{
    return runLibraryJob<QList<LibraryCollection>>(m_database, &readLibraryCollections);
}

QCoro::Task<Result<QString>> LibraryRepositoryImpl::resolveCollectionPath(std::optional<QString> collectionId,
                                                                          QString root)
{
    return runLibraryJob<QString>(m_database, [collectionId, root](DatabaseSession& s) {
        const QString folder =
            LibraryFolders::resolvePath(LibraryFolders::validatedRoot(root), collectionId, readLibraryCollections(s));
        // isDir is false both for a missing folder and for a file standing in its place, so a
        // returned path was a directory at the time of the check.
        if (!QFileInfo(folder).isDir())
            throw AppException::storage(QStringLiteral("Collection directory is unavailable"), folder);
        return folder;
    });
}

QCoro::Task<Result<LibraryCollection>> LibraryRepositoryImpl::createCollection(QString root, QString name,
                                                                               std::optional<QString> parentId)
{
    const CollectionRequest request{root, name, parentId, std::nullopt, false};
    // The request and the database pointer are captured by value because the lambda may run long
    // after this call has returned, when its turn comes.
    return inTurn<LibraryCollection>(m_queue, [database = m_database, request] {
        return runLibraryJob<LibraryCollection>(
            database, [request](DatabaseSession& s) { return createLibraryCollection(s, request); });
    });
}

// Same path as createCollection, but with an id chosen by the caller, so the call can be repeated
// with the same arguments. The result stays open to discardProvisionalCollection while its journal
// row exists.
QCoro::Task<Result<LibraryCollection>>
LibraryRepositoryImpl::createProvisionalCollection(QString requestedId, QString root, QString name,
                                                   std::optional<QString> parentId)
{
    const CollectionRequest request{root, name, parentId, requestedId, true};
    return inTurn<LibraryCollection>(m_queue, [database = m_database, request] {
        return runLibraryJob<LibraryCollection>(
            database, [request](DatabaseSession& s) { return createLibraryCollection(s, request); });
    });
}

QCoro::Task<Result<LibraryRepository::Done>> LibraryRepositoryImpl::discardProvisionalCollection(QString collectionId,
                                                                                                 QString root)
{
    return inTurn<Done>(m_queue, [database = m_database, collectionId, root] {
        return runLibraryJob<Done>(database, [collectionId, root](DatabaseSession& s) {
            return discardLibraryCollection(s, collectionId, root);
        });
    });
}

QCoro::Task<Result<LibraryCollection>> LibraryRepositoryImpl::renameCollection(QString collectionId, QString root,
                                                                               QString newName)
{
    return inTurn<LibraryCollection>(
        m_queue, [database = m_database, sync = m_sync, playback = m_playback, collectionId, root, newName] {
            // `playback->now()` sits inside the lambda on purpose: what is playing is asked when
            // the turn comes. Read before queueing, it could be out of date after waiting for
            // another change.
            return caught(LibraryCollectionChanges::rename(database, sync, collectionId, root, newName, playback->now()));
        });
}

QCoro::Task<Result<LibraryCollection>> LibraryRepositoryImpl::moveCollection(QString collectionId, QString root,
                                                                             std::optional<QString> newParentId,
                                                                             std::optional<qint64> siblingPosition)
{
    return inTurn<LibraryCollection>(m_queue, [database = m_database, sync = m_sync, playback = m_playback,
                                               collectionId, root, newParentId, siblingPosition] {
        // Playback is read at the start of the turn here too, as for a rename.
        return caught(LibraryCollectionChanges::move(database, sync, collectionId, root, newParentId, siblingPosition,
                                                     playback->now()));
    });
}

QCoro::Task<Result<LibraryRepository::Done>> LibraryRepositoryImpl::deleteEmptyCollection(QString collectionId,
                                                                                          QString root)
{
    return inTurn<Done>(m_queue, [database = m_database, sync = m_sync, collectionId, root] {
        return caught(LibraryCollectionChanges::deleteEmpty(database, sync, collectionId, root));
    });
}

QCoro::Task<Result<LibraryRepository::Done>> LibraryRepositoryImpl::recreateCollectionDirectory(QString collectionId,
                                                                                                QString root)
{
    return inTurn<Done>(m_queue, [database = m_database, collectionId, root] {
        return caught(LibraryCollectionChanges::recreateFolder(database, collectionId, root));
    });
}

// Asks without a queue turn, so a change under way can make the answer outdated by the time it
// arrives.
QCoro::Task<Result<bool>> LibraryRepositoryImpl::isCollectionDirectoryAvailable(QString collectionId, QString root)
{
    auto looking = caught(LibraryCollectionChanges::isFolderAvailable(m_database, collectionId, root));
    co_return co_await std::move(looking);
}

QCoro::Task<Result<LibraryRepository::Done>>
LibraryRepositoryImpl::moveCompletedDownloads(std::optional<QString> targetCollectionId, QList<qint64> downloadIds,
                                              QString root)
{
    return inTurn<Done>(m_queue, [database = m_database, sync = m_sync, playback = m_playback, targetCollectionId,
                                  downloadIds, root] {
        // The playback state comes before `sync` here, unlike in the rename and move calls above.
        return caught(LibraryDownloadMove::move(database, targetCollectionId, downloadIds, root, playback->now(), sync));
    });
}

LibraryRepository::Watch LibraryRepositoryImpl::watchMedia(LibraryMediaQuery query,
                                                          std::function<void(const QList<LibraryMediaItem>&)> onItems,
                                                          OnError onError)
{
    // The query is captured by value, since the watch may run it again after this call has
    // returned. The table list names what the result depends on.
    return m_database->watch<QList<LibraryMediaItem>>(
        LibraryMediaSql::mediaTables(), [query](DatabaseSession& s) { return LibraryMediaSql::media(s, query); },
        std::move(onItems), std::move(onError));
}

LibraryRepository::Watch LibraryRepositoryImpl::watchMediaCount(LibraryMediaQuery query,
                                                               std::function<void(qint64)> onCount, OnError onError)
{
    // Uses the same table list and query type as watchMedia, so a list and its count can be
    // watched under the same conditions.
    return m_database->watch<qint64>(
        LibraryMediaSql::mediaTables(), [query](DatabaseSession& s) { return LibraryMediaSql::mediaCount(s, query); },
        std::move(onCount), std::move(onError));
}

LibraryRepository::Watch
LibraryRepositoryImpl::watchCollectionDirectCounts(std::function<void(const QHash<QString, qint64>&)> onCounts,
                                                   OnError onError)
{
    // Depends on the assignments table alone, so the watch is not tied to changes in collection
    // names or media details.
    return m_database->watch<QHash<QString, qint64>>({QStringLiteral("library_collection_assignments")},
                                                     &LibraryMediaSql::collectionDirectCounts, std::move(onCounts),
                                                     std::move(onError));
}

QCoro::Task<Result<QList<LibraryMediaItem>>> LibraryRepositoryImpl::getCollectionItemsSnapshot(QString collectionId,
                                                                                              LibrarySort sort)
{
    // Fields not set here keep their defaults, so only the collection and the sort order shape the
    // result. The query is the one watchMedia uses, run once.
    LibraryMediaQuery query;
    query.collectionId = collectionId;
    query.sort = sort;
    return runLibraryJob<QList<LibraryMediaItem>>(
        m_database, [query](DatabaseSession& s) { return LibraryMediaSql::media(s, query); });
}

} // namespace korvel
