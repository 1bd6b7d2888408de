#pragma once

#include <QString>

namespace korvel {

// Sets a stored execution going. The run goes on by itself, waiting for its
// own work, and reports what it throws where it runs; a caller never waits
// for it.
class PlaylistExecutionStarter {
public:
    virtual ~PlaylistExecutionStarter() = default;

    virtual void startPlaylistExecution(const QString& executionId) = 0;
};

} // namespace korvel
