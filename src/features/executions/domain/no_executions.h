#pragma once

#include "features/executions/domain/execution_acceptor.h"

namespace korvel {

// The acceptor of a process that links no execution engine (a lower
// feature's own programs): it says so and stores nothing.
class NoExecutions final : public ExecutionAcceptor {
public:
    bool storesExecutions() const override { return false; }
    QCoro::Task<bool> acceptPlaylistExecution(PlaylistExecutionSubmission) override { co_return false; }
    QCoro::Task<bool> acceptSourceBrowseExecution(SourceBrowseDownloadSubmission, bool) override {
        co_return false;
    }
};

} // namespace korvel
