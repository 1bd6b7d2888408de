/*
 * Forwards usage events under the default usage category, locking the weak reference so that the
 * service stays alive during the call.
 */
#include "core/services/analytics/analytics_usage_events.h"

#include "core/services/analytics/analytics_service.h"

namespace korvel {

AnalyticsUsageEvents::AnalyticsUsageEvents(std::weak_ptr<AnalyticsService> analytics)
    : m_analytics(std::move(analytics)) {}

void AnalyticsUsageEvents::track(const QString& name, const QVariantMap& properties) {
    if (const auto service = m_analytics.lock())
        service->track(name, properties);
}

} // namespace korvel
