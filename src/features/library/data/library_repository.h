/*
 * Declares the database-backed library repository and the shared reader of collection rows.
 * Changes and one-off reads return a task holding a Result, while the watch methods take callbacks
 * for values and errors and return a Watch. The repository keeps shared pointers to its
 * collaborators and no cached collections, so answers come from the database and the disk at the
 * time of asking.
 */
#pragma once

#include "features/library/data/library_sync.h"
#include "features/library/domain/library_repository.h"

#include <QList>
#include <memory>

namespace korvel {

// Forward declarations are enough here, as these types appear only behind pointers and references.
class AppDatabase;
class DatabaseSession;
class LibraryWorkQueue;
class PlaybackFileUse;

// Every collection row, ordered by parent, sibling position and id.
QList<LibraryCollection> readLibraryCollections(DatabaseSession& session);

class LibraryRepositoryImpl final : public LibraryRepository {
public:
    // Without a queue the repository's changes take turns among themselves
    // only; without a player port no file counts as playing. Its file
    // changes wait for the disk through `sync`.
    explicit LibraryRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<LibraryWorkQueue> queue = {},
                                   std::shared_ptr<const PlaybackFileUse> playback = {},
                                   std::shared_ptr<LibrarySync> sync = systemLibrarySync());

    QCoro::Task<Result<QList<LibraryCollection>>> getCollections() override;
    // Fails when the folder is not on disk, so it also serves as a check that the collection can
    // be opened.
    QCoro::Task<Result<QString>> resolveCollectionPath(std::optional<QString> collectionId, QString root) override;
    QCoro::Task<Result<LibraryCollection>> createCollection(QString root, QString name,
                                                            std::optional<QString> parentId) override;
    // Repeating it with the same id, parent and name returns the existing collection; the same id
    // with another parent or name is a validation error.
    QCoro::Task<Result<LibraryCollection>> createProvisionalCollection(QString requestedId, QString root,
                                                                       QString name,
                                                                       std::optional<QString> parentId) override;
    // Succeeds without removing the collection when it is not provisional or already has media
    // assigned.
    QCoro::Task<Result<Done>> discardProvisionalCollection(QString collectionId, QString root) override;
    QCoro::Task<Result<LibraryCollection>> renameCollection(QString collectionId, QString root,
                                                            QString newName) override;
    QCoro::Task<Result<LibraryCollection>> moveCollection(QString collectionId, QString root,
                                                          std::optional<QString> newParentId,
                                                          std::optional<qint64> siblingPosition) override;
    QCoro::Task<Result<Done>> deleteEmptyCollection(QString collectionId, QString root) override;
    QCoro::Task<Result<Done>> recreateCollectionDirectory(QString collectionId, QString root) override;
    // Answered outside the queue, unlike the changes around it.
    QCoro::Task<Result<bool>> isCollectionDirectoryAvailable(QString collectionId, QString root) override;
    QCoro::Task<Result<Done>> moveCompletedDownloads(std::optional<QString> targetCollectionId,
                                                     QList<qint64> downloadIds, QString root) override;
    Watch watchMedia(LibraryMediaQuery query, std::function<void(const QList<LibraryMediaItem>&)> onItems,
                     OnError onError) override;
    Watch watchMediaCount(LibraryMediaQuery query, std::function<void(qint64)> onCount, OnError onError) override;
    Watch watchCollectionDirectCounts(std::function<void(const QHash<QString, qint64>&)> onCounts,
                                      OnError onError) override;
    // A single read, with no later updates.
    QCoro::Task<Result<QList<LibraryMediaItem>>> getCollectionItemsSnapshot(QString collectionId,
                                                                           LibrarySort sort) override;

private:
    // Shared, because queued changes hold their own copy and may outlive the repository.
    std::shared_ptr<AppDatabase> m_database;
    // Never null after construction. Repositories given the same queue take turns with each other.
    std::shared_ptr<LibraryWorkQueue> m_queue;
    // Never null after construction; asked anew for each rename, collection move and download
    // move.
    std::shared_ptr<const PlaybackFileUse> m_playback;
    std::shared_ptr<LibrarySync> m_sync;
};

} // namespace korvel
