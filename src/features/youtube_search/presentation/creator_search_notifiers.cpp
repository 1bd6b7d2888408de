/*
 * Runs creator searches and publishes their progress as state. On the TikTok side, search resolves
 * the text and loads the first page, then leaves the resolved text and the cursor for loadMore to
 * continue from. Each search with text and each clear raises m_generation, and an answer that
 * returns under an older number is dropped. The Instagram side answers within the call, so it
 * needs no such counter.
 */
#include "features/youtube_search/presentation/creator_search_notifiers.h"

#include "core/errors/result.h"
#include "core/utils/async/hook_task.h"
#include "features/youtube_search/domain/instagram_author_search.h"

#include <QSet>
#include <exception>

namespace korvel {

namespace {

// Rethrowing is how the type behind the pointer is found, so `error` must not be null. The
// specific handler stands first to let its own text win over what().
QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TikTokAuthorSearchException& failure) {
        return failure.text();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("TikTok search failed");
    }
}

struct ResolvedPage {
    QString resolved;
    TikTokAuthorSearchPage page;
};

// Callables and query are taken by value because the coroutine outlives the call and references
// could dangle across a wait. Joining both steps in one task gives the caller a single place to
// catch either failure.
QCoro::Task<ResolvedPage> firstPage(TikTokAuthorSearchNotifier::Resolve resolve, TikTokAuthorSearchNotifier::Search search,
                                    QString query) {
    ResolvedPage found;
    auto resolving = resolve(std::move(query));
    found.resolved = co_await std::move(resolving);
    auto searching = search(found.resolved, 0);
    found.page = co_await std::move(searching);
    co_return found;
}

} // namespace

TikTokAuthorSearchNotifier::TikTokAuthorSearchNotifier(Resolve resolve, Search search, QObject* parent)
    : StateNotifier(TikTokAuthorSearchState{}, parent)
    , m_resolve(std::move(resolve))
    , m_search(std::move(search)) {}

QCoro::Task<> TikTokAuthorSearchNotifier::search(QString query) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        clear();
        co_return;
    }
    const Lifetime life(m_disposal);
    // Raised before the wait, so a search still under way sees a different number when it resumes.
    const quint64 generation = ++m_generation;
    TikTokAuthorSearchState loading;
    loading.query = trimmed;
    loading.isLoading = true;
    setState(loading);
    auto searching = firstPage(m_resolve, m_search, trimmed);
    const Caught<ResolvedPage> found = co_await caught(std::move(searching));
    // `life` is tested first, since m_generation belongs to an object that may be gone.
    if (!life || generation != m_generation)
        co_return;
    const std::optional<TikTokAuthorSearchResult> exact = TikTokAuthorSearch::exactAuthorFromInput(trimmed);
    TikTokAuthorSearchState next;
    next.query = trimmed;
    if (found.isSuccess()) {
        const TikTokAuthorSearchPage& page = found.dataOrThrow().page;
        m_resolved = found.dataOrThrow().resolved;
        // The exact creator stands in only when the service found nobody; otherwise the page is
        // used as it came.
        next.authors = page.authors.isEmpty() && exact ? QList{*exact} : page.authors;
        next.cursor = page.cursor;
        // An empty first page ends the paging even if the service reports more.
        next.hasMore = page.hasMore && !page.authors.isEmpty();
    } else if (exact) {
        // With an exact creator the failure is not shown. hasMore stays false, so loadMore does
        // nothing afterwards.
        next.authors = {*exact};
    } else {
        next.error = failureText(found.exceptionOrNull());
    }
    setState(next);
}

QCoro::Task<> TikTokAuthorSearchNotifier::loadMore() {
    const TikTokAuthorSearchState current = state();
    // A first page still loading is covered too, because its state has hasMore false. An error
    // blocks further pages until retryLoadMore removes it.
    if (current.query.isEmpty() || !current.hasMore || current.isLoadingMore || current.error)
        co_return;
    const Lifetime life(m_disposal);
    // Read, not raised: a further page belongs to the running search and must not invalidate it.
    const quint64 generation = m_generation;
    TikTokAuthorSearchState loading = current;
    loading.isLoadingMore = true;
    setState(loading);
    auto searching = hookTask(m_search, m_resolved, current.cursor);
    const Caught<TikTokAuthorSearchPage> found = co_await caught(std::move(searching));
    if (!life || generation != m_generation || state().query != current.query)
        co_return;
    TikTokAuthorSearchState next = state();
    next.isLoadingMore = false;
    if (found.isFailure()) {
        // Authors, cursor and hasMore are kept, so a retry asks for the same page again.
        next.error = failureText(found.exceptionOrNull());
        setState(next);
        co_return;
    }
    const TikTokAuthorSearchPage& page = found.dataOrThrow();
    // Pages may overlap. Ids are compared in lower case, and each added one joins the set, so a
    // repeat within the new page is dropped as well.
    QSet<QString> present;
    for (const TikTokAuthorSearchResult& author : next.authors)
        present.insert(author.uniqueId.toLower());
    for (const TikTokAuthorSearchResult& author : page.authors) {
        if (!present.contains(author.uniqueId.toLower())) {
            present.insert(author.uniqueId.toLower());
            next.authors.append(author);
        }
    }
    next.cursor = page.cursor;
    next.hasMore = page.hasMore;
    next.error.reset();
    setState(next);
}

QCoro::Task<> TikTokAuthorSearchNotifier::retryLoadMore() {
    // Only a failed later page can be retried here; a failed first page leaves no authors.
    if (!state().error || state().authors.isEmpty())
        co_return;
    TikTokAuthorSearchState next = state();
    // The error has to go first, as loadMore returns at once while one is set.
    next.error.reset();
    setState(next);
    auto loading = loadMore();
    co_await std::move(loading);
}

void TikTokAuthorSearchNotifier::clear() {
    // Raised even after disposal, so a pending answer cannot bring back what was cleared.
    ++m_generation;
    m_resolved.clear();
    if (!m_disposal.ended())
        setState(TikTokAuthorSearchState{});
}

void TikTokAuthorSearchNotifier::dispose() {
    m_disposal.end();
}

InstagramAuthorSearchNotifier::InstagramAuthorSearchNotifier(QObject* parent)
    : StateNotifier(InstagramAuthorSearchState{}, parent) {}

void InstagramAuthorSearchNotifier::search(const QString& query) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        clear();
        return;
    }
    if (m_disposed)
        return;
    InstagramAuthorSearchState next;
    next.query = trimmed;
    try {
        // Runs synchronously, so isLoading is never set here. Only InstagramAuthorSearchException
        // becomes an error text; other exceptions reach the caller.
        next.authors = InstagramAuthorSearch::search(trimmed);
    } catch (const InstagramAuthorSearchException& failure) {
        next.error = failure.text();
    }
    setState(next);
}

void InstagramAuthorSearchNotifier::clear() {
    if (!m_disposed)
        setState(InstagramAuthorSearchState{});
}

} // namespace korvel
