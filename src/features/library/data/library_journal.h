#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

class DatabaseSession;

// One library change that touches disk and database, in flight: written
// before the disk changes, deleted after the database commits.
struct LibraryFileOperation {
    QString id;
    QString kind;
    std::optional<qint64> downloadId;
    std::optional<QString> collectionId;
    std::optional<QString> mediaItemId;
    std::optional<QString> oldPath;
    std::optional<QString> newPath;
    QString phase;
};

namespace LibraryJournal {
inline const QString prepared = QStringLiteral("prepared");
inline const QString filesystemApplied = QStringLiteral("filesystem_applied");
inline const QString databaseCommitted = QStringLiteral("database_committed");

inline const QString collectionCreate = QStringLiteral("collection_create");
inline const QString collectionPrepare = QStringLiteral("organization_collection_prepare");
inline const QString collectionRename = QStringLiteral("collection_rename");
inline const QString collectionReparent = QStringLiteral("collection_reparent");
inline const QString collectionDelete = QStringLiteral("collection_delete");
inline const QString downloadMove = QStringLiteral("download_move");
// A file with no download, moved by the media move: old_path the source
// file, new_path the name it is being published under.
inline const QString mediaMove = QStringLiteral("media_move");

// A fresh operation id: a plain random UUID.
QString newOperationId();
void insertCollectionOperation(DatabaseSession& s, const QString& id, const QString& kind, const QString& collectionId,
                               const std::optional<QString>& oldPath, const std::optional<QString>& newPath);
void insertDownloadOperation(DatabaseSession& s, const QString& id, qint64 downloadId, const QString& oldPath,
                             const QString& newPath);
// A batch of download moves, one statement for all.
struct DownloadOperation {
    QString id;
    qint64 downloadId = 0;
    QString oldPath;
    QString newPath;
};
void insertDownloadOperations(DatabaseSession& s, const QList<DownloadOperation>& operations);
void insertMediaOperation(DatabaseSession& s, const QString& id, const QString& mediaItemId, const QString& oldPath,
                          const QString& newPath);
// The next name a publish tries, recorded before it is tried.
void setOperationTarget(DatabaseSession& s, const QString& id, const QString& newPath);
// A row already gone changes nothing.
void markOperation(DatabaseSession& s, const QString& id, const QString& phase);
void deleteOperation(DatabaseSession& s, const QString& id);
// The same for many rows in one statement each.
void markOperations(DatabaseSession& s, const QStringList& ids, const QString& phase);
void deleteOperations(DatabaseSession& s, const QStringList& ids);
bool anyOperation(DatabaseSession& s);
// Oldest first.
QList<LibraryFileOperation> readOperations(DatabaseSession& s);
// Runs the job with every commit waiting for the disk: a journal row and
// the commit that ends it must outlive a power cut, not only a crash.
template <class F>
auto durably(DatabaseSession& s, F&& job);
void setDurableCommits(DatabaseSession& s, bool durable);
} // namespace LibraryJournal

template <class F>
auto LibraryJournal::durably(DatabaseSession& s, F&& job)
{
    setDurableCommits(s, true);
    struct Restore {
        DatabaseSession& s;
        ~Restore() { setDurableCommits(s, false); }
    } restore{s};
    return job();
}

} // namespace korvel
