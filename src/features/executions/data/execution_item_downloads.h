#pragma once

#include "features/executions/data/playlist_item_downloads.h"

#include <memory>

namespace korvel {

class ExecutionDownloads;
class ExecutionItemMaterializer;
class DownloadSubmitter;
class ExecutionOrganization;

// The engine's downloads side of a playlist execution's preparation: items
// start through the engine's materializer within the road's parallel
// downloads; linked downloads are steered through its download commands.
class ExecutionItemDownloads final : public PlaylistItemDownloads {
public:
    ExecutionItemDownloads(std::shared_ptr<DownloadSubmitter> submitter,
                           std::shared_ptr<ExecutionDownloads> downloads,
                           std::shared_ptr<ExecutionItemMaterializer> materializer,
                           std::shared_ptr<ExecutionOrganization> organization);

    QCoro::Task<PlaylistMaterializationResult>
    materialize(PlaylistExecutionSession session, PlaylistExecutionItem item, VideoPreview preview) override;
    QCoro::Task<bool> prepareOrganization(PlaylistExecutionSession session) override;
    QCoro::Task<bool> cancel(qint64 downloadId) override;
    QCoro::Task<std::optional<bool>> pause(qint64 downloadId) override;
    QCoro::Task<std::optional<bool>> resume(qint64 downloadId) override;
    int inFlightLimit() const override;

private:
    std::shared_ptr<DownloadSubmitter> m_submitter;
    std::shared_ptr<ExecutionDownloads> m_downloads;
    std::shared_ptr<ExecutionItemMaterializer> m_materializer;
    std::shared_ptr<ExecutionOrganization> m_organization;
};

} // namespace korvel
