#pragma once

#include "core/errors/result.h"
#include "features/library/domain/library_collection.h"
#include "features/library/domain/library_media.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace korvel {

class DatabaseWatchBase;

// The collections of the library, each mirrored by a folder under the
// Library Root. Every operation reports through Result.
class LibraryRepository {
public:
    using Done = std::monostate;
    // A stream: the answer now and after every change, while it is held.
    using Watch = std::shared_ptr<DatabaseWatchBase>;
    using OnError = std::function<void(std::exception_ptr)>;
    virtual ~LibraryRepository() = default;

    // Ordered by parent, sibling position and id.
    virtual QCoro::Task<Result<QList<LibraryCollection>>> getCollections() = 0;
    // The folder of the collection under the root (the root for none); it must exist.
    virtual QCoro::Task<Result<QString>> resolveCollectionPath(std::optional<QString> collectionId, QString root) = 0;
    virtual QCoro::Task<Result<LibraryCollection>> createCollection(QString root, QString name,
                                                                    std::optional<QString> parentId) = 0;
    // A collection that stays provisional until a download is filed into it.
    // The same id, parent and name again returns it (its folder re-created).
    virtual QCoro::Task<Result<LibraryCollection>> createProvisionalCollection(QString requestedId, QString root,
                                                                               QString name,
                                                                               std::optional<QString> parentId) = 0;
    // Removes a provisional collection that received no download, with its
    // empty folder; one that did keeps the collection and loses the mark.
    virtual QCoro::Task<Result<Done>> discardProvisionalCollection(QString collectionId, QString root) = 0;
    // The folder renamed with the collection; what lies under it follows.
    virtual QCoro::Task<Result<LibraryCollection>> renameCollection(QString collectionId, QString root,
                                                                    QString newName) = 0;
    // Under another parent (none: the root), with its folder, or to another
    // place among the same siblings; without a position at the end.
    virtual QCoro::Task<Result<LibraryCollection>> moveCollection(QString collectionId, QString root,
                                                                  std::optional<QString> newParentId,
                                                                  std::optional<qint64> siblingPosition) = 0;
    // A collection without children, items or files, with its folder.
    virtual QCoro::Task<Result<Done>> deleteEmptyCollection(QString collectionId, QString root) = 0;
    virtual QCoro::Task<Result<Done>> recreateCollectionDirectory(QString collectionId, QString root) = 0;
    virtual QCoro::Task<Result<bool>> isCollectionDirectoryAvailable(QString collectionId, QString root) = 0;
    // Completed downloads' files into the collection's folder (none: the
    // root), all or none; a name taken there gets " (n)".
    // The items of a view (LibraryMediaViews) and their number.
    virtual Watch watchMedia(LibraryMediaQuery query, std::function<void(const QList<LibraryMediaItem>&)> onItems,
                             OnError onError) = 0;
    virtual Watch watchMediaCount(LibraryMediaQuery query, std::function<void(qint64)> onCount, OnError onError) = 0;
    // Items filed directly in each collection, running downloads included.
    virtual Watch watchCollectionDirectCounts(std::function<void(const QHash<QString, qint64>&)> onCounts,
                                              OnError onError) = 0;
    // Every listed item filed directly in the collection, unpaged.
    virtual QCoro::Task<Result<QList<LibraryMediaItem>>> getCollectionItemsSnapshot(QString collectionId,
                                                                                   LibrarySort sort) = 0;
    virtual QCoro::Task<Result<Done>> moveCompletedDownloads(std::optional<QString> targetCollectionId,
                                                             QList<qint64> downloadIds, QString root) = 0;
};

} // namespace korvel
