#pragma once

#include "features/download_model/domain/entities/video_preview.h"
#include "features/playlists/domain/playlist_execution_item.h"
#include "features/download_submission/domain/playlist_materialization_result.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// The downloads side that a playlist execution's preparation hands its items
// to: the start of a claimed item with its stored preview, the organisation
// step and the commands on the downloads it linked.
class PlaylistItemDownloads {
public:
    virtual ~PlaylistItemDownloads() = default;

    virtual QCoro::Task<PlaylistMaterializationResult>
    materialize(PlaylistExecutionSession session, PlaylistExecutionItem item, VideoPreview preview) = 0;
    // False while the organisation step waits for the user or failed.
    virtual QCoro::Task<bool> prepareOrganization(PlaylistExecutionSession session) = 0;
    virtual QCoro::Task<bool> cancel(qint64 downloadId) = 0;
    virtual QCoro::Task<std::optional<bool>> pause(qint64 downloadId) = 0;
    virtual QCoro::Task<std::optional<bool>> resume(qint64 downloadId) = 0;
    // Linked downloads an execution may have queued or running before it waits.
    virtual int inFlightLimit() const = 0;
};

} // namespace korvel
