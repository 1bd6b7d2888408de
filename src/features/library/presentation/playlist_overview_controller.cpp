/*
 * Pages through the user's playlists by keyset, remembering in m_cursors where each page reached
 * so far begins. The navigation methods only choose a page index and a search; loadPage turns the
 * index into a store query and publishes first the loading state, then the answer. The cursor for
 * a page has to be in m_cursors before loadPage is called for it.
 */
#include "features/library/presentation/playlist_overview_controller.h"

#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/library/domain/playlist_library_store.h"

#include <stdexcept>

namespace korvel {

PlaylistOverviewController::PlaylistOverviewController(std::shared_ptr<PlaylistLibraryStore> store, QObject* parent)
    : QObject(parent)
    , m_store(requiredPort(std::move(store), "PlaylistOverviewController", "PlaylistLibraryStore"))
{
}

void PlaylistOverviewController::setState(PlaylistOverviewState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> PlaylistOverviewController::loadFirst(std::optional<QString> search)
{
    // The old cursors belong to the previous listing, so only the empty one for page 0 is kept.
    m_cursors = {std::nullopt};
    return loadPage(0, search.value_or(m_state.search));
}

QCoro::Task<> PlaylistOverviewController::next()
{
    if (!m_state.hasNext || m_state.items.isEmpty() || m_state.loading)
        co_return;
    const PlaylistOverviewItem& last = m_state.items.constLast();
    const Cursor cursor{last.id, last.updatedAt};
    const int n = m_state.page + 1;
    // From page 0 with one cursor, n is 1 and the cursor is appended. After going back, entry n
    // exists already and is replaced, because the last row of this page may have changed since.
    if (m_cursors.size() == n)
        m_cursors.append(cursor);
    else
        m_cursors[n] = cursor;
    auto loading = loadPage(n, m_state.search);
    co_await std::move(loading);
}

QCoro::Task<> PlaylistOverviewController::previous()
{
    if (m_state.page <= 0 || m_state.loading)
        co_return;
    auto loading = loadPage(m_state.page - 1, m_state.search);
    co_await std::move(loading);
}

QCoro::Task<> PlaylistOverviewController::refresh() { return loadPage(m_state.page, m_state.search); }

QCoro::Task<> PlaylistOverviewController::setSearch(QString text) { return loadFirst(text.trimmed()); }

QCoro::Task<> PlaylistOverviewController::loadPage(int index, QString search)
{
    const Lifetime life(this);
    const quint64 request = ++m_request;
    PlaylistOverviewState loading = m_state;
    loading.loading = true;
    loading.search = search;
    loading.error = nullptr;
    setState(std::move(loading));
    // This failure stands when the index has no cursor: the store is then not asked and the error
    // is published like a failed read.
    Result<QList<PlaylistOverviewItem>> rows = Result<QList<PlaylistOverviewItem>>::failure(
        std::out_of_range("no cursor for playlist page " + std::to_string(index)));
    if (index >= 0 && index < m_cursors.size()) {
        const std::optional<Cursor>& cursor = m_cursors.at(index);
        PlaylistSummaryPageQuery query;
        query.limit = kPageSize + 1;
        if (!search.isEmpty())
            query.search = search;
        // Both values go into the query together, so playlists with the same update time can still
        // be told apart by id.
        if (cursor) {
            query.afterUpdatedAt = cursor->updatedAt;
            query.afterPlaylistId = cursor->playlistId;
        }
        auto reading = caught(m_store->summaryPage(std::move(query)));
        rows = co_await std::move(reading);
        if (!life || request != m_request)
            co_return;
    }
    PlaylistOverviewState done = m_state;
    done.loading = false;
    // On a failure the items and the page number stay as they were, so the view keeps the page it
    // had.
    if (rows.isFailure()) {
        done.error = rows.exceptionOrNull();
        setState(std::move(done));
        co_return;
    }
    QList<PlaylistOverviewItem> items = std::move(rows).dataOrThrow();
    // One row over the limit was asked for: 51 rows mean a next page and 50 are kept.
    done.hasNext = items.size() > kPageSize;
    if (done.hasNext)
        items.resize(kPageSize);
    done.items = std::move(items);
    done.page = index;
    done.error = nullptr;
    setState(std::move(done));
}

} // namespace korvel
