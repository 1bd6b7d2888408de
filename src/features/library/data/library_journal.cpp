/*
 * Reads and writes the rows that record library changes still in progress. The single inserts
 * share `insertOperation`, and the batch insert writes the same kind of row; both start in the
 * prepared phase, after which the phase can be advanced and the row finally deleted by its id. No
 * function here begins a transaction itself, so grouping these writes with other changes is up to
 * the caller. The batch forms pass their rows or ids as one JSON parameter, which keeps the
 * statement the same for any number of them.
 */
#include "features/library/data/library_journal.h"
#include "features/library/data/library_tables.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"

#include <QJsonObject>

#include <QUuid>

namespace korvel {

namespace {

// A row of one owner (the column the CHECK counts), always "prepared".
void insertOperation(DatabaseSession& s, const QString& id, const QString& kind, const QString& ownerColumn,
                     SqlValue owner, const std::optional<QString>& oldPath, const std::optional<QString>& newPath)
{
    // Only the owner column named by the caller is set; the other owner columns are left out of
    // the insert.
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

// The ids as a `json_each` list, rows picked by "id IN (SELECT value FROM json_each(?1))".
QString idList(const QStringList& ids) { return jsonEachText(QJsonArray::fromStringList(ids)); }
} // namespace

// Callers need the id before the insert, because the insert functions return nothing and later
// marks and deletes find the row by it.
QString LibraryJournal::newOperationId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void LibraryJournal::insertCollectionOperation(DatabaseSession& s, const QString& id, const QString& kind,
                                               const QString& collectionId, const std::optional<QString>& oldPath,
                                               const std::optional<QString>& newPath)
{
    insertOperation(s, id, kind, QStringLiteral("collection_id"), collectionId, oldPath, newPath);
}

// The kind is fixed here, so it always matches the owner column; `insertCollectionOperation` takes
// its kind from the caller.
void LibraryJournal::insertDownloadOperation(DatabaseSession& s, const QString& id, qint64 downloadId,
                                             const QString& oldPath, const QString& newPath)
{
    insertOperation(s, id, downloadMove, QStringLiteral("download_id"), downloadId, oldPath, newPath);
}

void LibraryJournal::insertDownloadOperations(DatabaseSession& s, const QList<DownloadOperation>& operations)
{
    QJsonArray rows;
    for (const DownloadOperation& op : operations)
        rows.append(QJsonObject{{QStringLiteral("id"), op.id},
                                {QStringLiteral("download"), op.downloadId},
                                {QStringLiteral("old"), op.oldPath},
                                {QStringLiteral("new"), op.newPath}});
    // Each array element becomes one row, with `->>` pulling its fields out as SQL values, so the
    // download id arrives as an integer. Kind, phase and time are bound once, which gives all rows
    // of a batch the same timestamps. A failure on one row leaves none of them inserted.
    s.connection().write(TableChange::insert, kLibraryOperationsTable,
                         QStringLiteral("INSERT INTO library_file_operations "
                                        "(id, kind, download_id, old_path, new_path, phase, created_at, updated_at) "
                                        "SELECT o.value->>'id', ?2, o.value->>'download', o.value->>'old', "
                                        "o.value->>'new', ?3, ?4, ?4 FROM json_each(?1) o"),
                         {jsonEachText(rows), downloadMove, prepared, s.now()});
}

void LibraryJournal::insertMediaOperation(DatabaseSession& s, const QString& id, const QString& mediaItemId,
                                          const QString& oldPath, const QString& newPath)
{
    insertOperation(s, id, mediaMove, QStringLiteral("media_item_id"), mediaItemId, oldPath, newPath);
}

// Leaves the phase as it was; only the target and the update time change.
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

// The ids are bound as one value, so a long list does not run into SQLite's limit on bound
// parameters; ids without a row are ignored.
void LibraryJournal::markOperations(DatabaseSession& s, const QStringList& ids, const QString& phase)
{
    s.connection().write(TableChange::update, kLibraryOperationsTable,
                         QStringLiteral("UPDATE library_file_operations SET phase = ?2, updated_at = ?3 "
                                        "WHERE id IN (SELECT value FROM json_each(?1))"),
                         {idList(ids), phase, s.now()});
}

void LibraryJournal::deleteOperations(DatabaseSession& s, const QStringList& ids)
{
    s.connection().write(TableChange::remove, kLibraryOperationsTable,
                         QStringLiteral("DELETE FROM library_file_operations WHERE id IN (SELECT value FROM json_each(?1))"),
                         {idList(ids)});
}

// Rows of any phase count, and one row is enough for the answer.
bool LibraryJournal::anyOperation(DatabaseSession& s)
{
    return !s.rows(kLibraryOperationsTable, QStringLiteral("LIMIT 1")).empty();
}

QList<LibraryFileOperation> LibraryJournal::readOperations(DatabaseSession& s)
{
    QList<LibraryFileOperation> out;
    // Rows with equal `created_at`, such as those of one batch, have no defined order among
    // themselves.
    for (const TableRow& row : s.rows(kLibraryOperationsTable, QStringLiteral("ORDER BY created_at ASC"))) {
        const std::optional<qint64> download = row.optInteger(QStringLiteral("download_id"));
        // The values match the fields of `LibraryFileOperation` by position. The collection and
        // media ids share a type, as do the two paths, so a swapped pair would still compile.
        out.append({row.text(QStringLiteral("id")), row.text(QStringLiteral("kind")), download,
                    row.optText(QStringLiteral("collection_id")), row.optText(QStringLiteral("media_item_id")),
                    row.optText(QStringLiteral("old_path")),
                    row.optText(QStringLiteral("new_path")), row.text(QStringLiteral("phase"))});
    }
    return out;
}

// The setting belongs to the connection and holds for later commits on it until changed. SQLite
// refuses to change it inside a transaction, so call this before one begins. `false` sets NORMAL
// whatever the earlier value was; in WAL mode, NORMAL does not sync at each commit, so a power cut
// may undo the latest ones.
void LibraryJournal::setDurableCommits(DatabaseSession& s, bool durable)
{
    s.connection().execute(durable ? QStringLiteral("PRAGMA synchronous = FULL")
                                   : QStringLiteral("PRAGMA synchronous = NORMAL"));
}

} // namespace korvel
