#include "features/executions/data/execution_item_downloads.h"

#include "features/executions/data/execution_engine.h"
#include "features/executions/data/execution_engine_ports.h"
#include "features/executions/data/execution_item_materializer.h"

#include <algorithm>

namespace korvel {

namespace {

// The most linked downloads an execution keeps unfinished beyond the parallel downloads.
constexpr int kInFlightHeadroom = 2;
constexpr int kInFlightParallelCap = 10;

} // namespace

ExecutionItemDownloads::ExecutionItemDownloads(QPointer<ExecutionEngine> engine,
                                               std::shared_ptr<ExecutionMedia> media,
                                               std::shared_ptr<ExecutionDownloads> downloads,
                                               std::shared_ptr<ExecutionItemMaterializer> materializer,
                                               std::shared_ptr<ExecutionOrganization> organization)
    : m_engine(std::move(engine))
    , m_media(std::move(media))
    , m_downloads(std::move(downloads))
    , m_materializer(std::move(materializer))
    , m_organization(std::move(organization)) {}

QCoro::Task<VideoPreview> ExecutionItemDownloads::preview(QString url) {
    return m_media->preview(std::move(url));
}

QCoro::Task<PlaylistMaterializationResult>
ExecutionItemDownloads::materialize(PlaylistExecutionSession session, PlaylistExecutionItem item,
                                    VideoPreview preview) {
    return m_materializer->materializePlaylistExecutionItem(std::move(session), std::move(item),
                                                            std::move(preview));
}

QCoro::Task<bool> ExecutionItemDownloads::prepareOrganization(PlaylistExecutionSession session) {
    return m_organization->preparePlaylistExecutionOrganization(std::move(session));
}

void ExecutionItemDownloads::awaitChoice(QString executionId) {
    if (m_engine)
        Q_EMIT m_engine->heroChoiceAwaited(executionId);
}

QCoro::Task<bool> ExecutionItemDownloads::cancel(qint64 downloadId) {
    return m_downloads->cancel(downloadId);
}

QCoro::Task<std::optional<bool>> ExecutionItemDownloads::pause(qint64 downloadId) {
    return m_downloads->pause(downloadId);
}

QCoro::Task<std::optional<bool>> ExecutionItemDownloads::resume(qint64 downloadId) {
    return m_downloads->resume(downloadId);
}

int ExecutionItemDownloads::inFlightLimit() const {
    return std::min(m_downloads->maxConcurrent(), kInFlightParallelCap) + kInFlightHeadroom;
}

} // namespace korvel
