#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/async/lifetime.h"
#include "features/youtube_search/domain/instagram_author_search_result.h"
#include "features/youtube_search/domain/tiktok_author_search.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvel {

struct TikTokAuthorSearchState {
    QString query;
    QList<TikTokAuthorSearchResult> authors;
    qint64 cursor = 0;
    bool hasMore = false;
    bool isLoading = false;
    bool isLoadingMore = false;
    std::optional<QString> error;
    bool operator==(const TikTokAuthorSearchState&) const = default;
};

// TikTok creators page by page. An exact handle or profile URL always
// yields that creator, also when the service fails or finds nobody; only
// the newest search's answers reach the state.
class TikTokAuthorSearchNotifier final : public StateNotifier<TikTokAuthorSearchState> {
    Q_OBJECT
public:
    // One page for a query at a cursor; throws TikTokAuthorSearchException.
    using Search = std::function<QCoro::Task<TikTokAuthorSearchPage>(QString query, qint64 cursor)>;
    // The text later pages ask with (a short link resolved to its profile).
    using Resolve = std::function<QCoro::Task<QString>(QString query)>;

    TikTokAuthorSearchNotifier(Resolve resolve, Search search, QObject* parent = nullptr);

    QCoro::Task<> search(QString query);
    QCoro::Task<> loadMore();
    QCoro::Task<> retryLoadMore();
    void clear();
    void dispose();

private:
    Resolve m_resolve;
    Search m_search;
    // What the current query resolved to, asked again by every later page.
    QString m_resolved;
    quint64 m_generation = 0;
    // Ends at dispose or with the notifier; a page that answers later is dropped.
    LifetimeScope m_disposal;
};

struct InstagramAuthorSearchState {
    QString query;
    QList<InstagramAuthorSearchResult> authors;
    bool isLoading = false;
    std::optional<QString> error;
    bool operator==(const InstagramAuthorSearchState&) const = default;
};

// The one Instagram profile the typed text names; no network.
class InstagramAuthorSearchNotifier final : public StateNotifier<InstagramAuthorSearchState> {
    Q_OBJECT
public:
    explicit InstagramAuthorSearchNotifier(QObject* parent = nullptr);

    void search(const QString& query);
    void clear();
    void dispose() { m_disposed = true; }

private:
    bool m_disposed = false;
};

} // namespace korvel
