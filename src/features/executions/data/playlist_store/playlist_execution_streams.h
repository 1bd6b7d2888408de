#pragma once

#include "core/database/app_database.h"
#include "core/network/state_cell.h"
#include "core/providers/provider.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/executions/domain/playlist_execution_watch.h"

#include <QList>
#include <QMap>
#include <optional>

namespace korvel {

// The latest answer of one watched query over the execution tables, asked
// again after every committed change of them; none until the first answer.
// A failed read keeps the last answer.
template <class T>
class PlaylistExecutionStream final : public PlaylistExecutionWatch<T> {
public:
    PlaylistExecutionStream(std::shared_ptr<AppDatabase> database, TableSet tables,
                            std::function<T(DatabaseSession&)> query);

    const std::optional<T>& value() const override { return m_value; }

private:
    std::shared_ptr<AppDatabase> m_database;
    std::optional<T> m_value;
    AppDatabase::WatchHandle m_watch;
};

using PendingItemExecutions = PlaylistExecutionStream<QList<PlaylistExecutionSession>>;
using PlaylistExecutionHistorySummaries = PlaylistExecutionStream<QMap<QString, PlaylistExecutionHistorySummary>>;
// The execution whose notification the user opened, until home opens it.
using PendingPlaylistExecutionOpen = StateCell<std::optional<QString>>;

// Unfinished executions shown as one history row each, newest 50 first.
extern const Provider<PendingItemExecutions> pendingItemExecutionsProvider;
// Item counters of every execution made by the source execution service.
extern const Provider<PlaylistExecutionHistorySummaries> playlistExecutionHistorySummariesProvider;
extern const Provider<PendingPlaylistExecutionOpen> pendingPlaylistExecutionOpenProvider;

} // namespace korvel
