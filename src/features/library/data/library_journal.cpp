#include "features/library/data/library_journal.h"
#include "features/library/data/library_tables.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"

#include <QUuid>

namespace korvel {

namespace {

// A row of one owner (the column the CHECK counts), always "prepared".
void insertOperation(DatabaseSession& s, const QString& id, const QString& kind, const QString& ownerColumn,
                     SqlValue owner, const std::optional<QString>& oldPath, const std::optional<QString>& newPath)
{
    Companion op(AppSchema::table(kLibraryOperationsTable));
    op.set(QStringLiteral("id"), id)
        .set(QStringLiteral("kind"), kind)
        .set(ownerColumn, std::move(owner))
        .set(QStringLiteral("old_path"), oldPath)
        .set(QStringLiteral("new_path"), newPath)
        .set(QStringLiteral("phase"), LibraryJournal::prepared)
        .set(QStringLiteral("created_at"), s.now())
        .set(QStringLiteral("updated_at"), s.now());
    s.insert(op);
}
} // namespace

QString LibraryJournal::newOperationId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void LibraryJournal::insertCollectionOperation(DatabaseSession& s, const QString& id, const QString& kind,
                                               const QString& collectionId, const std::optional<QString>& oldPath,
                                               const std::optional<QString>& newPath)
{
    insertOperation(s, id, kind, QStringLiteral("collection_id"), collectionId, oldPath, newPath);
}

void LibraryJournal::insertDownloadOperation(DatabaseSession& s, const QString& id, qint64 downloadId,
                                             const QString& oldPath, const QString& newPath)
{
    insertOperation(s, id, downloadMove, QStringLiteral("download_id"), downloadId, oldPath, newPath);
}

void LibraryJournal::insertMediaOperation(DatabaseSession& s, const QString& id, const QString& mediaItemId,
                                          const QString& oldPath, const QString& newPath)
{
    insertOperation(s, id, mediaMove, QStringLiteral("media_item_id"), mediaItemId, oldPath, newPath);
}

void LibraryJournal::setOperationTarget(DatabaseSession& s, const QString& id, const QString& newPath)
{
    Companion op(AppSchema::table(kLibraryOperationsTable));
    op.set(QStringLiteral("new_path"), newPath).set(QStringLiteral("updated_at"), s.now());
    s.update(op, QStringLiteral("id = ?1"), {id});
}

void LibraryJournal::markOperation(DatabaseSession& s, const QString& id, const QString& phase)
{
    Companion op(AppSchema::table(kLibraryOperationsTable));
    op.set(QStringLiteral("phase"), phase).set(QStringLiteral("updated_at"), s.now());
    s.update(op, QStringLiteral("id = ?1"), {id});
}

void LibraryJournal::deleteOperation(DatabaseSession& s, const QString& id)
{
    s.remove(kLibraryOperationsTable, QStringLiteral("id = ?1"), {id});
}

bool LibraryJournal::anyOperation(DatabaseSession& s)
{
    return !s.rows(kLibraryOperationsTable, QStringLiteral("LIMIT 1")).empty();
}

QList<LibraryFileOperation> LibraryJournal::readOperations(DatabaseSession& s)
{
    QList<LibraryFileOperation> out;
    for (const TableRow& row : s.rows(kLibraryOperationsTable, QStringLiteral("ORDER BY created_at ASC"))) {
        const std::optional<qint64> download = row.optInteger(QStringLiteral("download_id"));
        out.append({row.text(QStringLiteral("id")), row.text(QStringLiteral("kind")), download,
                    row.optText(QStringLiteral("collection_id")), row.optText(QStringLiteral("media_item_id")),
                    row.optText(QStringLiteral("old_path")),
                    row.optText(QStringLiteral("new_path")), row.text(QStringLiteral("phase"))});
    }
    return out;
}

void LibraryJournal::setDurableCommits(DatabaseSession& s, bool durable)
{
    s.connection().execute(durable ? QStringLiteral("PRAGMA synchronous = FULL")
                                   : QStringLiteral("PRAGMA synchronous = NORMAL"));
}

} // namespace korvel
