/*
 * Forwards the explorer's file work to the library services for moves, discovery and folder
 * deletion. Each operation is a coroutine that first copies its service's shared pointer into its
 * own frame, then awaits the service and passes the outcome on unchanged. Nothing is kept here but
 * the service pointers.
 */
#include "features/library/wiring/service_library_file_work.h"

#include "features/library/data/library_discovery.h"
#include "features/library/data/library_folder_deletion.h"
#include "features/library/data/library_media_move.h"

namespace korvel {

ServiceLibraryFileWork::ServiceLibraryFileWork(std::shared_ptr<LibraryMediaMoveService> moves,
                                               std::shared_ptr<LibraryDiscoveryService> discovery,
                                               std::shared_ptr<LibraryFolderDeletionService> deletion)
    : m_moves(std::move(moves))
    , m_discovery(std::move(discovery))
    , m_deletion(std::move(deletion))
{
}

QCoro::Task<Result<std::monostate>> ServiceLibraryFileWork::moveMedia(std::optional<QString> targetCollectionId,
                                                                      QList<LibraryMediaItem> items, QString root)
{
    // The copy lives in the coroutine frame, so the service stays alive across the suspension even
    // when this object is destroyed meanwhile. Awaiting through m_moves would tie its lifetime to
    // this object.
    const std::shared_ptr<LibraryMediaMoveService> moves = m_moves;
    co_return co_await moves->move(std::move(targetCollectionId), std::move(items), std::move(root));
}

QCoro::Task<> ServiceLibraryFileWork::reconcile(QString root)
{
    // There is no result to carry a failure, so an exception from the service reaches whoever
    // awaits this task.
    const std::shared_ptr<LibraryDiscoveryService> discovery = m_discovery;
    co_await discovery->reconcile(std::move(root));
}

QCoro::Task<Result<LibraryFolderDeleteImpact>> ServiceLibraryFileWork::measureFolder(QString collectionId, QString root)
{
    const std::shared_ptr<LibraryFolderDeletionService> deletion = m_deletion;
    co_return co_await deletion->measure(std::move(collectionId), std::move(root));
}

QCoro::Task<Result<std::monostate>> ServiceLibraryFileWork::deleteFolder(LibraryCollection collection, QString root,
                                                                         LibraryFolderDeleteMode mode)
{
    const std::shared_ptr<LibraryFolderDeletionService> deletion = m_deletion;
    co_return co_await deletion->deleteFolder(std::move(collection), std::move(root), mode);
}

} // namespace korvel
