/*
 * Pages through one playlist's members by keyset: reload empties the list and reads from the
 * start, loadMore reads on after the last row held, and both end in load, which asks the store and
 * publishes the answer through setState. Each load takes a new number, and an answer whose number
 * is no longer the latest is dropped.
 */
#include "features/library/presentation/playlist_detail_controller.h"

#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/library/domain/playlist_library_store.h"

namespace korvel {

PlaylistDetailController::PlaylistDetailController(std::shared_ptr<PlaylistLibraryStore> store, QString playlistId,
                                                   QObject* parent)
    : QObject(parent)
    , m_store(requiredPort(std::move(store), "PlaylistDetailController", "PlaylistLibraryStore"))
    , m_playlistId(std::move(playlistId))
{
}

void PlaylistDetailController::setState(PlaylistDetailState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> PlaylistDetailController::reload(std::optional<QString> search)
{
    PlaylistDetailState loading = m_state;
    loading.loadingMore = false;
    loading.items.clear();
    loading.search = search.value_or(m_state.search);
    loading.loading = true;
    loading.error = nullptr;
    setState(std::move(loading));
    return load(false);
}

QCoro::Task<> PlaylistDetailController::loadMore()
{
    if (!m_state.hasMore || m_state.loading || m_state.loadingMore)
        co_return;
    PlaylistDetailState loading = m_state;
    loading.loadingMore = true;
    loading.error = nullptr;
    setState(std::move(loading));
    auto appending = load(true);
    co_await std::move(appending);
}

QCoro::Task<> PlaylistDetailController::setSearch(QString text) { return reload(text.trimmed()); }

QCoro::Task<> PlaylistDetailController::load(bool append)
{
    const Lifetime life(this);
    // Taken before the wait, so a reload started meanwhile makes this request the stale one.
    const quint64 request = ++m_request;
    PlaylistMemberPageQuery query;
    query.playlistId = m_playlistId;
    // The one extra row tells whether more exist: 101 rows back set hasMore and 100 are kept,
    // exactly 100 are the end.
    query.limit = kPageSize + 1;
    if (!m_state.search.isEmpty())
        query.search = m_state.search;
    // With nothing loaded there is no last row to start after, so the read begins at the first
    // member.
    if (append && !m_state.items.isEmpty()) {
        query.afterPosition = m_state.items.constLast().position;
        query.afterMediaItemId = m_state.items.constLast().mediaItemId;
    }
    auto reading = caught(m_store->memberPage(std::move(query)));
    Result<QList<PlaylistDetailItem>> rows = co_await std::move(reading);
    // A stale answer leaves the loading flags alone, as they now belong to the newer request.
    if (!life || request != m_request)
        co_return;
    PlaylistDetailState done = m_state;
    done.loading = false;
    done.loadingMore = false;
    // The rows already loaded stay on a failure, and hasMore too, so loadMore can be called again.
    if (rows.isFailure()) {
        done.error = rows.exceptionOrNull();
        setState(std::move(done));
        co_return;
    }
    QList<PlaylistDetailItem> page = std::move(rows).dataOrThrow();
    done.hasMore = page.size() > kPageSize;
    if (done.hasMore)
        page.resize(kPageSize);
    if (append)
        done.items.append(page);
    else
        done.items = std::move(page);
    done.error = nullptr;
    setState(std::move(done));
}

} // namespace korvel
