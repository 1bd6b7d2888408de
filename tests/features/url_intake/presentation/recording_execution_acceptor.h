#pragma once

#include "features/executions/domain/execution_acceptor.h"

#include <QList>

namespace korvel::test {

// Stores nothing: accepts every execution it is handed and records it.
class RecordingExecutionAcceptor final : public ExecutionAcceptor {
public:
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
        co_return true;
    }
};

} // namespace korvel::test
