/*
 * Keeps the incident feed and its advice, two readings of the same JSON answer, in step with each
 * other. The constructor restores both from the preferences; refresh spaces out and joins the
 * calls, fetch judges the answer, and publish swaps the pair and signals the change.
 */
#include "features/incidents/data/incident_feed_notifier.h"

#include "core/errors/app_exception.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/bounded_json.h"
#include "core/utils/required_port.h"

#include <QPointer>

namespace korvel {

// A null error, or a 404 with other data, gives false, and fetch then keeps the present feed.
bool isMissingRoute(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.kind() == AppException::Kind::network && e.statusCode() == 404 && e.data().is_string()
               && e.data().get<std::string>() == "NOT_FOUND";
    } catch (...) {
    }
    return false;
}

IncidentFeedNotifier::IncidentFeedNotifier(std::shared_ptr<IncidentFeedRoute> route,
                                           std::shared_ptr<PreferenceStore> preferences,
                                           std::shared_ptr<const Clock> clock, QObject* parent)
    : IncidentFeed(parent)
    , m_route(requiredPort(std::move(route), "IncidentFeedNotifier", "feed route"))
    , m_preferences(requiredPort(std::move(preferences), "IncidentFeedNotifier", "preferences"))
    , m_clock(requiredPort(std::move(clock), "IncidentFeedNotifier", "clock"))
{
    const auto cached = m_preferences->getString(QString::fromLatin1(cacheKey));
    if (!cached)
        return;
    try {
        const Json json = parseBoundedJson(cached->toUtf8());
        m_feed = IncidentFeedDto::fromJson(json, toUtcDateTime(m_clock->now()));
        m_advice = parseFeedAdvice(json);
    } catch (...) {
        // Both are reset, since the feed may already be set when the advice fails to parse.
        m_feed = IncidentFeedDto::empty();
        m_advice.clear();
    }
}

QCoro::Task<> IncidentFeedNotifier::refresh(bool force)
{
    // After an answer at 0 s, a call at 299 s returns and one at 300 s fetches. Restoring the
    // cache sets no time, so the first refresh always asks.
    if (!force && m_lastFetchAt && m_clock->now() - *m_lastFetchAt < minimumAge)
        co_return;
    auto joining = m_flight.join(QStringLiteral("feed"), [this] { return fetch(); });
    co_await std::move(joining);
}

void IncidentFeedNotifier::publish(IncidentFeedDto feed, QList<FeedAdvice> advice)
{
    // Both are replaced before the signal, so listeners never see a mixed pair.
    m_advice = std::move(advice);
    m_feed = std::move(feed);
    Q_EMIT stateChanged();
}

QCoro::Task<bool> IncidentFeedNotifier::fetch()
{
    const Lifetime life(this);
    auto fetching = m_route->fetch();
    const Result<Json> result = co_await std::move(fetching);
    // The notifier may have been destroyed during the await; no member may be touched then.
    if (!life)
        co_return false;
    const QString key = QString::fromLatin1(cacheKey);
    if (!result.isSuccess()) {
        // Leaves m_lastFetchAt alone, so the next refresh may try at once.
        if (!isMissingRoute(result.exceptionOrNull()))
            co_return false;
        m_lastFetchAt = m_clock->now();
        publish(IncidentFeedDto::empty(), {});
        m_route->answered(false);
        // Otherwise the next start would restore the old feed.
        auto removing = m_preferences->remove(key);
        co_await std::move(removing);
        co_return true;
    }
    const Json data = *result.dataOrNull();
    // Set before parsing, so an unreadable answer also starts the 300 s.
    m_lastFetchAt = m_clock->now();
    IncidentFeedDto feed;
    QList<FeedAdvice> advice;
    // Parsed into locals: a throw leaves the published feed and the cache untouched.
    try {
        feed = IncidentFeedDto::fromJson(data, toUtcDateTime(m_clock->now()));
        advice = parseFeedAdvice(data);
    } catch (...) {
        m_route->answered(true);
        co_return true;
    }
    publish(std::move(feed), std::move(advice));
    m_route->answered(true);
    auto writing = m_preferences->setString(key, QString::fromStdString(data.dump()));
    co_await std::move(writing);
    co_return true;
}

} // namespace korvel
