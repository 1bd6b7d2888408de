#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "features/playlists/domain/playlist_execution_session_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <memory>

namespace korvel {

// Every durable playlist and source execution, newest first, read again
// after each committed change of the execution tables.
class PlaylistExecutionSessions final : public PlaylistExecutionSessionList {
    Q_OBJECT
public:
    explicit PlaylistExecutionSessions(std::shared_ptr<AppDatabase> database, QObject* parent = nullptr);

    const QList<PlaylistExecutionSession>& sessions() const override { return m_sessions; }
    bool loaded() const override { return m_loaded; }
    // Deletes an execution's record with its items; false when that failed.
    QCoro::Task<bool> remove(QString id);

private:
    std::shared_ptr<AppDatabase> m_database;
    AppDatabase::WatchHandle m_watch;
    QList<PlaylistExecutionSession> m_sessions;
    bool m_loaded = false;
};

extern const Provider<PlaylistExecutionSessions> playlistExecutionSessionsProvider;

} // namespace korvel
