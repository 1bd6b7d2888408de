#pragma once

#include "core/services/analytics/usage_events.h"

#include <memory>

namespace korvel {

class AnalyticsService;

// Usage events through the analytics service while there is one; none
// drops them, as the application runs on without its analytics.
class AnalyticsUsageEvents final : public UsageEvents {
public:
    explicit AnalyticsUsageEvents(std::weak_ptr<AnalyticsService> analytics);

    void track(const QString& name, const QVariantMap& properties) override;

private:
    std::weak_ptr<AnalyticsService> m_analytics;
};

} // namespace korvel
