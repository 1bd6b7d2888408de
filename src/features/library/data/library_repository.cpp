#include "features/library/data/library_repository.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "features/library/data/library_database_job.h"
#include "features/library/data/library_folders.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/collection_tree_policy.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace korvel {

namespace {

const QString kCollectionsTable = QStringLiteral("library_collections");
const QString kOperationsTable = QStringLiteral("library_file_operations");
const QString kPrepareKind = QStringLiteral("organization_collection_prepare");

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

qint64 nextLibrarySiblingPosition(const QList<LibraryCollection>& collections, const std::optional<QString>& parent)
{
    qint64 next = 0;
    for (const LibraryCollection& c : collections)
        if (c.parentId == parent)
            next = std::max(next, c.siblingPosition + 1);
    return next;
}

void insertLibraryOperation(DatabaseSession& s, const QString& id, const QString& kind, const QString& collectionId,
                            const QString& newPath)
{
    Companion op(AppSchema::table(kOperationsTable));
    op.set(QStringLiteral("id"), id)
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("collection_id"), collectionId)
        .set(QStringLiteral("new_path"), newPath)
        .set(QStringLiteral("phase"), QStringLiteral("prepared"))
        .set(QStringLiteral("created_at"), s.now())
        .set(QStringLiteral("updated_at"), s.now());
    s.insert(op);
}

void markLibraryOperation(DatabaseSession& s, const QString& id, const QString& phase)
{
    Companion op(AppSchema::table(kOperationsTable));
    op.set(QStringLiteral("phase"), phase).set(QStringLiteral("updated_at"), s.now());
    s.update(op, QStringLiteral("id = ?1"), {id});
}

void removeCollectionAndOperation(DatabaseSession& s, const QString& collectionId, const QString& operationId)
{
    s.transaction([&] {
        s.remove(kOperationsTable, QStringLiteral("id = ?1"), {operationId});
        s.remove(kCollectionsTable, QStringLiteral("id = ?1"), {collectionId});
    });
}

ValidationErrors collectionNameError(const QString& problem)
{
    return {{QStringLiteral("collectionName"), problem}};
}

struct CollectionRequest {
    QString root;
    QString name;
    std::optional<QString> parentId;
    std::optional<QString> requestedId;
    bool provisional = false;
};

LibraryCollection createLibraryCollection(DatabaseSession& s, const CollectionRequest& request)
{
    const QString root = LibraryFolders::validatedRoot(request.root);
    const NormalizedCollectionName name = CollectionNamePolicy::normalize(request.name);
    const QList<LibraryCollection> collections = readLibraryCollections(s);
    if (request.provisional) {
        for (const LibraryCollection& c : collections) {
            if (c.id != *request.requestedId)
                continue;
            if (c.parentId != request.parentId || c.nameKey != name.key)
                throw AppException::validation(QStringLiteral("Provisional Collection identity was reused"));
            QDir().mkpath(LibraryFolders::resolvePath(root, c.id, collections));
            return c;
        }
    }
    if (CollectionTreePolicy::depthOf(request.parentId, collections) >= CollectionTreePolicy::maxDepth)
        throw AppException::validation(QStringLiteral("Collections can be nested up to 8 levels"),
                                       collectionNameError(QStringLiteral("maxDepth")));
    const QString parentFolder = LibraryFolders::resolvePath(root, request.parentId, collections);
    const QString target = LibraryFolders::containedPath(root, QDir(parentFolder).filePath(name.name));
    LibraryPathPolicy::ensureCollectionDirectory(target);
    if (QFileInfo::exists(target))
        throw AppException::validation(QStringLiteral("A file or Collection with this name already exists"),
                                       collectionNameError(QStringLiteral("alreadyExists")));
    const QString id = request.requestedId.value_or(newLibraryCollectionId());
    if (!id.startsWith(QLatin1String("col_")))
        throw AppException::validation(QStringLiteral("Invalid Collection identity"));
    const QString operationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = s.now();
    const qint64 position = nextLibrarySiblingPosition(collections, request.parentId);
    s.transaction([&] {
        Companion row(AppSchema::table(kCollectionsTable));
        row.set(QStringLiteral("id"), id)
            .set(QStringLiteral("parent_id"), request.parentId)
            .set(QStringLiteral("name"), name.name)
            .set(QStringLiteral("name_key"), name.key)
            .set(QStringLiteral("sibling_position"), position)
            .set(QStringLiteral("created_at"), now)
            .set(QStringLiteral("updated_at"), now);
        s.insert(row);
        insertLibraryOperation(s, operationId,
                               request.provisional ? kPrepareKind : QStringLiteral("collection_create"), id, target);
    });
    const Caught<void> made = runCatchingSync([&] {
        // Without its parent folder the collection cannot be made here.
        if (!QDir().mkdir(target))
            throw AppException::storage(QStringLiteral("Collection directory could not be created"), target);
        markLibraryOperation(s, operationId, QStringLiteral("filesystem_applied"));
        if (!request.provisional) {
            markLibraryOperation(s, operationId, QStringLiteral("database_committed"));
            s.remove(kOperationsTable, QStringLiteral("id = ?1"), {operationId});
        }
    });
    if (made.isFailure()) {
        removeCollectionAndOperation(s, id, operationId);
        std::rethrow_exception(made.exceptionOrNull());
    }
    return {id, request.parentId, name.name, name.key, position, now, now};
}

std::monostate discardLibraryCollection(DatabaseSession& s, const QString& collectionId, const QString& rootText)
{
    const std::optional<TableRow> operation = s.singleRow(
        kOperationsTable, QStringLiteral("collection_id = ?1 AND kind = ?2"), {collectionId, kPrepareKind});
    if (!operation)
        return {};
    const QString operationId = operation->text(QStringLiteral("id"));
    if (!s.rows(QStringLiteral("library_collection_assignments"), QStringLiteral("WHERE collection_id = ?1 LIMIT 1"),
                {collectionId})
             .empty()) {
        s.remove(kOperationsTable, QStringLiteral("id = ?1"), {operationId});
        return {};
    }
    const QString root = LibraryFolders::validatedRoot(rootText);
    const QString folder = LibraryFolders::resolvePath(root, collectionId, readLibraryCollections(s));
    const QDir dir(folder);
    if (dir.exists()) {
        if (!dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
            throw AppException::storage(QStringLiteral("Provisional Collection contains files"), folder);
        QDir().rmdir(folder);
    }
    removeCollectionAndOperation(s, collectionId, operationId);
    return {};
}

} // namespace

QList<LibraryCollection> readLibraryCollections(DatabaseSession& s)
{
    QList<LibraryCollection> out;
    for (const TableRow& row :
         s.rows(kCollectionsTable, QStringLiteral("ORDER BY parent_id ASC, sibling_position ASC, id ASC")))
        out.append(mapLibraryCollection(row));
    return out;
}

LibraryRepositoryImpl::LibraryRepositoryImpl(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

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
        if (!QFileInfo(folder).isDir())
            throw AppException::storage(QStringLiteral("Collection directory is unavailable"), folder);
        return folder;
    });
}

QCoro::Task<Result<LibraryCollection>> LibraryRepositoryImpl::createCollection(QString root, QString name,
                                                                               std::optional<QString> parentId)
{
    const CollectionRequest request{root, name, parentId, std::nullopt, false};
    return runLibraryJob<LibraryCollection>(
        m_database, [request](DatabaseSession& s) { return createLibraryCollection(s, request); });
}

QCoro::Task<Result<LibraryCollection>>
LibraryRepositoryImpl::createProvisionalCollection(QString requestedId, QString root, QString name,
                                                   std::optional<QString> parentId)
{
    const CollectionRequest request{root, name, parentId, requestedId, true};
    return runLibraryJob<LibraryCollection>(
        m_database, [request](DatabaseSession& s) { return createLibraryCollection(s, request); });
}

QCoro::Task<Result<LibraryRepository::Done>> LibraryRepositoryImpl::discardProvisionalCollection(QString collectionId,
                                                                                                 QString root)
{
    return runLibraryJob<Done>(m_database, [collectionId, root](DatabaseSession& s) {
        return discardLibraryCollection(s, collectionId, root);
    });
}

} // namespace korvel
