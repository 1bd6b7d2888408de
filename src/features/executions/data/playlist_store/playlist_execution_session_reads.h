#pragma once

#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <optional>

namespace korvel {

class DatabaseSession;

// The session row the execution writes decide on, read inside their transaction.
std::optional<PlaylistExecutionSession> readPlaylistExecutionSession(DatabaseSession& db, const QString& executionId);
// `error_summary` with a control failure recorded over what stood before:
// an older failure's previous summary survives any number of failures.
QString playlistExecutionFailureSummary(const std::optional<QString>& stored, qint64 succeeded, qint64 failed);

} // namespace korvel
