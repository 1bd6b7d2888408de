/*
 * Turns database watches into objects that hold the latest answer and emit changed() when it
 * differs from the one before. The repository's two factory functions pair a
 * PlaylistExecutionStore query with the tables whose changes matter to it, and the stream's
 * constructor passes both to the database's watch. Answers then reach one callback, which stores
 * and announces them, while read errors reach another, which only logs.
 */
#include "features/executions/data/playlist_store/playlist_execution_streams.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"

#include <QPointer>

namespace korvel {

template <class T>
PlaylistExecutionStream<T>::PlaylistExecutionStream(std::shared_ptr<AppDatabase> database, TableSet tables,
                                                    std::function<T(DatabaseSession&)> query)
    : m_database(std::move(database))
{
    // The callback holds a bare `this`, so the guard travels with it and is tested first: once the
    // stream is gone, the short circuit keeps m_value untouched.
    const Lifetime life(this);
    std::function<void(const T&)> onResult = [this, life](const T& value) {
        // An empty optional equals no value, so the first answer is announced even when it is an
        // empty list; a later empty list is then dropped as equal.
        if (!life || m_value == value)
            return;
        // Stored before the signal, so a slot that calls value() reads the new answer.
        m_value = value;
        Q_EMIT this->changed();
    };
    const auto onError = [](std::exception_ptr error) {
        appLogger().warning(QStringLiteral("Reading playlist executions failed: ") + errorText(error));
    };
    m_watch = m_database->watch<T>(std::move(tables), std::move(query), std::move(onResult), onError);
}

// The constructor's body is visible only in this source, so a stream over another type needs its
// own instantiation here or it will not link.
template class PlaylistExecutionStream<QList<PlaylistExecutionSession>>;
template class PlaylistExecutionStream<QMap<QString, PlaylistExecutionHistorySummary>>;

namespace {

const TableSet& executionStreamSessionTable()
{
    static const TableSet tables{QStringLiteral("playlist_execution_sessions")};
    return tables;
}

const TableSet& executionStreamBothTables()
{
    static const TableSet tables{QStringLiteral("playlist_execution_sessions"),
                                 QStringLiteral("playlist_execution_items")};
    return tables;
}

} // namespace

std::shared_ptr<PendingItemExecutions> PlaylistExecutionRepository::watchPendingItemSessions() const
{
    return std::make_shared<PendingItemExecutions>(m_database, executionStreamSessionTable(),
                                                   &PlaylistExecutionStore::pendingItemSessions);
}

std::shared_ptr<PlaylistExecutionHistorySummaries> PlaylistExecutionRepository::watchHistorySummaries() const
{
    // The counters come from the items, the submission filter from the sessions.
    return std::make_shared<PlaylistExecutionHistorySummaries>(m_database, executionStreamBothTables(),
                                                               &PlaylistExecutionStore::historySummaries);
}

} // namespace korvel
