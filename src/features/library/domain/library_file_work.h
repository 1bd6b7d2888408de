#pragma once

#include "core/errors/result.h"
#include "features/library/domain/library_collection.h"
#include "features/library/domain/library_media.h"

#include <QCoroTask>
#include <QList>
#include <optional>
#include <variant>

namespace korvel {

enum class LibraryFolderDeleteMode { emptyOnly, moveContentsToParent, deleteContents };

// What a collection folder holds, counted without following links.
struct LibraryFolderDeleteImpact {
    qint64 fileCount = 0;
    qint64 totalBytes = 0;
    qint64 directoryCount = 0;
    qint64 linkCount = 0;
    bool operator==(const LibraryFolderDeleteImpact&) const = default;
};

// The work on library files the explorer starts: moves of media between
// collections and the reconcile of the database with the folders on disk.
class LibraryFileWork {
public:
    virtual ~LibraryFileWork() = default;
    // None is the Library Root itself (Unsorted).
    virtual QCoro::Task<Result<std::monostate>> moveMedia(std::optional<QString> targetCollectionId,
                                                         QList<LibraryMediaItem> items, QString root) = 0;
    virtual QCoro::Task<> reconcile(QString root) = 0;
    virtual QCoro::Task<Result<LibraryFolderDeleteImpact>> measureFolder(QString collectionId, QString root) = 0;
    virtual QCoro::Task<Result<std::monostate>> deleteFolder(LibraryCollection collection, QString root,
                                                            LibraryFolderDeleteMode mode) = 0;
};

} // namespace korvel
