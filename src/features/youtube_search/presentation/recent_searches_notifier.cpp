/*
 * Publishes the stored search terms from a service that is looked up asynchronously and then
 * cached. load(), addSearch(), removeSearch() and clearAll() go through change(), which has
 * changedTerms() apply the operation and read the list back, then publishes either the terms or
 * the error.
 */
#include "features/youtube_search/presentation/recent_searches_notifier.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/utils/async/copied.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/format/recent_searches_service.h"

namespace korvel {

namespace {

// The terms once the change is made on the service.
QCoro::Task<QStringList> changedTerms(QCoro::Task<std::shared_ptr<RecentSearchesService>> finding,
                                      std::function<QCoro::Task<>(RecentSearchesService&)> change) {
    // The coroutine holds its own share of the service, so the service outlives the change even if
    // the notifier is destroyed meanwhile.
    const std::shared_ptr<RecentSearchesService> found = co_await std::move(finding);
    // load() passes an empty function, which would throw if called, so it only reads the list.
    if (change)
        co_await change(*found);
    co_return found->getRecentSearches();
}

} // namespace

RecentSearchesNotifier::RecentSearchesNotifier(ServiceSource service, QObject* parent)
    : StateNotifier<RecentSearchesState>(RecentSearchesState{}, parent)
    , m_source(std::move(service)) {}

QCoro::Task<std::shared_ptr<RecentSearchesService>> RecentSearchesNotifier::service() {
    if (!m_service) {
        const Lifetime life(this);
        std::shared_ptr<RecentSearchesService> found = co_await m_source();
        // If the notifier went away during the lookup, only the caching is skipped; the caller
        // still gets the service.
        if (life)
            m_service = found;
        co_return found;
    }
    co_return copied(m_service);
}

void RecentSearchesNotifier::publishError(const std::exception_ptr& error) {
    setState(RecentSearchesState{false, {}, errorText(error)});
}

QCoro::Task<> RecentSearchesNotifier::load() {
    return change(Change());
}

QCoro::Task<> RecentSearchesNotifier::change(Change change) {
    const Lifetime life(this);
    auto changing = changedTerms(service(), std::move(change));
    const Caught<QStringList> terms = co_await caught(std::move(changing));
    if (!life)
        co_return;
    if (terms.isFailure())
        co_return publishError(terms.exceptionOrNull());
    setState(RecentSearchesState{false, terms.dataOrThrow(), std::nullopt});
}

QCoro::Task<> RecentSearchesNotifier::addSearch(QString term) {
    // This is no coroutine, so its parameter ends on return; the closure keeps a copy of the term
    // for the pending change.
    return change([term](RecentSearchesService& s) { return s.addSearch(term); });
}

QCoro::Task<> RecentSearchesNotifier::removeSearch(QString term) {
    return change([term](RecentSearchesService& s) { return s.removeSearch(term); });
}

QCoro::Task<> RecentSearchesNotifier::clearAll() {
    return change([](RecentSearchesService& s) { return s.clearAll(); });
}

} // namespace korvel
