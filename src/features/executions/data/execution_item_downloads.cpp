/*
 * Gives execution code one object for acting on an item's download, forwarding each request to the
 * materializer, the organisation step or the download commands. The forwarding methods are plain
 * functions, not coroutines: they return the callee's own task, so its result or failure reaches
 * the awaiting caller unchanged. Only the in-flight limit is worked out here.
 */
#include "features/executions/data/execution_item_downloads.h"

#include "features/executions/data/execution_engine_ports.h"
#include "features/executions/data/execution_item_materializer.h"
#include "features/download_submission/domain/download_submitter.h"

#include <algorithm>

namespace korvel {

namespace {

// The most linked downloads an execution keeps unfinished beyond the parallel downloads.
constexpr int kInFlightHeadroom = 2;
constexpr int kInFlightParallelCap = 10;

} // namespace

// The methods dereference these pointers unchecked, so all four must be non-null.
ExecutionItemDownloads::ExecutionItemDownloads(std::shared_ptr<DownloadSubmitter> submitter,
                                               std::shared_ptr<ExecutionDownloads> downloads,
                                               std::shared_ptr<ExecutionItemMaterializer> materializer,
                                               std::shared_ptr<ExecutionOrganization> organization)
    : m_submitter(std::move(submitter))
    , m_downloads(std::move(downloads))
    , m_materializer(std::move(materializer))
    , m_organization(std::move(organization)) {}

QCoro::Task<PlaylistMaterializationResult>
ExecutionItemDownloads::materialize(PlaylistExecutionSession session, PlaylistExecutionItem item,
                                    VideoPreview preview) {
    return m_materializer->materializePlaylistExecutionItem(std::move(session), std::move(item),
                                                            std::move(preview));
}

QCoro::Task<bool> ExecutionItemDownloads::prepareOrganization(PlaylistExecutionSession session) {
    return m_organization->preparePlaylistExecutionOrganization(std::move(session));
}

QCoro::Task<bool> ExecutionItemDownloads::cancel(qint64 downloadId) {
    return m_downloads->cancel(downloadId);
}

// An empty result means the download is not known, which callers must keep apart from false.
QCoro::Task<std::optional<bool>> ExecutionItemDownloads::pause(qint64 downloadId) {
    return m_downloads->pause(downloadId);
}

QCoro::Task<std::optional<bool>> ExecutionItemDownloads::resume(qint64 downloadId) {
    return m_downloads->resume(downloadId);
}

int ExecutionItemDownloads::inFlightLimit() const {
    // The cap applies before the headroom is added: a setting of 3 gives 5, while 25 is cut to 10
    // and gives 12, the highest possible limit.
    return std::min(m_submitter->currentSettings().maxConcurrentDownloads, kInFlightParallelCap) + kInFlightHeadroom;
}

} // namespace korvel
