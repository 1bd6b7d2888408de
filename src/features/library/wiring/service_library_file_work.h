/*
 * Declares the adapter that lets the explorer start moves, reconciles and folder deletions without
 * knowing the services that do them.
 */
#pragma once

#include "features/library/domain/library_file_work.h"

#include <memory>

namespace korvel {

// Forward declarations are enough, as the class holds the services only through shared_ptr; the
// source file includes the full types.
class LibraryDiscoveryService;
class LibraryFolderDeletionService;
class LibraryMediaMoveService;

// The explorer's file work done by the library's move and discovery services.
class ServiceLibraryFileWork final : public LibraryFileWork {
public:
    ServiceLibraryFileWork(std::shared_ptr<LibraryMediaMoveService> moves,
                           std::shared_ptr<LibraryDiscoveryService> discovery,
                           std::shared_ptr<LibraryFolderDeletionService> deletion);

    // Arguments come by value because a coroutine keeps its own copies of them; a reference could
    // dangle once the task suspends and the caller moves on.
    QCoro::Task<Result<std::monostate>> moveMedia(std::optional<QString> targetCollectionId,
                                                 QList<LibraryMediaItem> items, QString root) override;
    QCoro::Task<> reconcile(QString root) override;
    QCoro::Task<Result<LibraryFolderDeleteImpact>> measureFolder(QString collectionId, QString root) override;
    QCoro::Task<Result<std::monostate>> deleteFolder(LibraryCollection collection, QString root,
                                                    LibraryFolderDeleteMode mode) override;

private:
    std::shared_ptr<LibraryMediaMoveService> m_moves;
    std::shared_ptr<LibraryDiscoveryService> m_discovery;
    std::shared_ptr<LibraryFolderDeletionService> m_deletion;
};

} // namespace korvel
