#pragma once

#include "core/errors/result.h"
#include "core/network/support_records.h"
#include "core/platform/clock.h"
#include "core/providers/shared_flights.h"
#include "features/incidents/domain/feed_advice.h"
#include "features/incidents/domain/incident_feed.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class PreferenceStore;

// The backend's route of the incident feed.
class IncidentFeedRoute {
public:
    virtual ~IncidentFeedRoute() = default;
    virtual QCoro::Task<Result<Json>> fetch() = 0;
    // Whether the backend serves the route, told after each conclusive fetch.
    virtual void answered(bool served) = 0;
};

// A backend answer saying that it has no such route (404, "NOT_FOUND").
bool isMissingRoute(const std::exception_ptr& error);

// The maker's incident feed on this device: restored from the last good
// answer at start, fetched at most once at a time, and unforced at most
// every 300 s after a conclusive answer.
class IncidentFeedNotifier final : public IncidentFeed {
    Q_OBJECT
public:
    IncidentFeedNotifier(std::shared_ptr<IncidentFeedRoute> route, std::shared_ptr<PreferenceStore> preferences,
                         std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

    const IncidentFeedDto& state() const override { return m_feed; }
    const QList<FeedAdvice>& advice() const { return m_advice; }
    // Completes when the feed is current; a forced call skips the 300 s rule.
    QCoro::Task<> refresh(bool force = false) override;

    static constexpr const char* cacheKey = "messages.feed.v1";
    static constexpr std::chrono::seconds minimumAge{300};

private:
    QCoro::Task<bool> fetch();
    void publish(IncidentFeedDto feed, QList<FeedAdvice> advice);

    std::shared_ptr<IncidentFeedRoute> m_route;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
    IncidentFeedDto m_feed;
    QList<FeedAdvice> m_advice;
    std::optional<Instant> m_lastFetchAt;
    SharedFlights<bool> m_flight;
};

} // namespace korvel
