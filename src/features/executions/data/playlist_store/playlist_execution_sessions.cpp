/*
 * Keeps an in-memory list of executions up to date through a database watch and deletes single
 * executions on request. remove leaves the list alone; the change reaches it through the watch.
 */
#include "features/executions/data/playlist_store/playlist_execution_sessions.h"

#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"

namespace korvel {

PlaylistExecutionSessions::PlaylistExecutionSessions(std::shared_ptr<AppDatabase> database, QObject* parent)
    : PlaylistExecutionSessionList(parent)
    , m_database(std::move(database))
{
    // Lets the callback detect that this object is gone before it touches a member.
    const Lifetime life(this);
    const auto onResult = [this, life](const QList<PlaylistExecutionSession>& sessions) {
        // Testing m_loaded too lets a first, empty result through, so listeners learn that loading
        // has finished.
        if (!life || (m_loaded && m_sessions == sessions))
            return;
        m_loaded = true;
        m_sessions = sessions;
        Q_EMIT changed();
    };
    // A failed read keeps the last list: the rows stay as they were shown.
    const auto onError = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("Reading playlist executions failed: ") + QString::fromUtf8(e.what()));
        }
    };
    const TableSet tables{QStringLiteral("playlist_execution_sessions")};
    m_watch = m_database->watch<QList<PlaylistExecutionSession>>(tables, &PlaylistExecutionStore::sessions, onResult, onError);
}

QCoro::Task<bool> PlaylistExecutionSessions::remove(QString id)
{
    // The local copy keeps the database alive if this object is destroyed during the await; no
    // member is used afterwards.
    const std::shared_ptr<AppDatabase> database = m_database;
    const auto job = [id](DatabaseSession& session) {
        PlaylistExecutionStore::deleteExecution(session, id);
    };
    std::optional<QString> failure;
    try {
        co_await database->run(job);
    } catch (const std::exception& e) {
        // Any std::exception becomes false for the caller, with the reason only in the log.
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        appLogger().error(QStringLiteral("Removing playlist execution ") + id + QStringLiteral(" failed: ") + *failure);
    co_return !failure;
}

} // namespace korvel
