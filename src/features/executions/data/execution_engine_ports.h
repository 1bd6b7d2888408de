#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

// Commands on the downloads that executions started.
class ExecutionDownloads {
public:
    virtual ~ExecutionDownloads() = default;
    virtual QCoro::Task<bool> cancel(qint64 downloadId) = 0;
    // None when the download is not known.
    virtual QCoro::Task<std::optional<bool>> pause(qint64 downloadId) = 0;
    virtual QCoro::Task<std::optional<bool>> resume(qint64 downloadId) = 0;
    // Restarts a live download deferred at start-up; false when it did not.
    virtual QCoro::Task<bool> resumeDeferredLive(qint64 downloadId) = 0;
};

// The organisation step of an execution: its library folder and player playlist.
class ExecutionOrganization {
public:
    virtual ~ExecutionOrganization() = default;
    // The organised session; fails when the step failed.
    virtual QCoro::Task<PlaylistExecutionSession> ensurePlaylistExecutionOrganization(PlaylistExecutionSession session) = 0;
    // False when the step failed and the session was set to need attention.
    virtual QCoro::Task<bool> preparePlaylistExecutionOrganization(PlaylistExecutionSession session) = 0;
};

// Where execution-owned collections are made.
class ExecutionLibraryRoot {
public:
    virtual ~ExecutionLibraryRoot() = default;
    // The Library Root as it stands; empty when there is none.
    virtual QString libraryRoot() const = 0;
};

} // namespace korvel
