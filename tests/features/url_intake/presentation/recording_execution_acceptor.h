#pragma once

#include "features/executions/domain/execution_acceptor.h"

#include <QList>

namespace korvel::test {

// Stores nothing: records every execution it is handed and accepts the
// source ones while `acceptsSources` holds.
class RecordingExecutionAcceptor final : public ExecutionAcceptor {
public:
    bool acceptsSources = true;
    QList<SourceBrowseDownloadSubmission> sources;
    QList<bool> clearsInput;
    QList<PlaylistExecutionSubmission> playlists;

    QCoro::Task<bool> acceptPlaylistExecution(PlaylistExecutionSubmission submission) override {
        playlists.append(std::move(submission));
        co_return true;
    }
    QCoro::Task<bool> acceptSourceBrowseExecution(SourceBrowseDownloadSubmission submission,
                                                  bool clearInputOnAccept) override {
        sources.append(std::move(submission));
        clearsInput.append(clearInputOnAccept);
        co_return acceptsSources;
    }
};

} // namespace korvel::test
