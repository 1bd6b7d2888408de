#include "features/library/wiring/service_library_file_work.h"

#include "features/library/data/library_discovery.h"
#include "features/library/data/library_media_move.h"

namespace korvel {

ServiceLibraryFileWork::ServiceLibraryFileWork(std::shared_ptr<LibraryMediaMoveService> moves,
                                               std::shared_ptr<LibraryDiscoveryService> discovery)
    : m_moves(std::move(moves))
    , m_discovery(std::move(discovery))
{
}

QCoro::Task<Result<std::monostate>> ServiceLibraryFileWork::moveMedia(std::optional<QString> targetCollectionId,
                                                                      QList<LibraryMediaItem> items, QString root)
{
    const std::shared_ptr<LibraryMediaMoveService> moves = m_moves;
    co_return co_await moves->move(std::move(targetCollectionId), std::move(items), std::move(root));
}

QCoro::Task<> ServiceLibraryFileWork::reconcile(QString root)
{
    const std::shared_ptr<LibraryDiscoveryService> discovery = m_discovery;
    co_await discovery->reconcile(std::move(root));
}

} // namespace korvel
