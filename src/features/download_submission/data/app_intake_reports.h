#pragma once

#include "features/download_submission/domain/intake_reports.h"

#include <memory>

namespace korvel {

class AnalyticsService;
class NotificationCenterService;

// The download flows' reports: events to the analytics service, notices to
// the notification centre (each dropped when the process has none or it is
// gone) and lines to the downloads log.
class AppIntakeReports final : public IntakeReports {
public:
    AppIntakeReports(std::weak_ptr<AnalyticsService> analytics,
                     std::weak_ptr<NotificationCenterService> notifications);

    void track(const QString& event, const QVariantMap& properties) override;
    // `type` is a notification type's stored name.
    void notify(const QString& type, const QString& title, const QString& body) override;
    void log(LogLevel level, const QString& line) override;

private:
    std::weak_ptr<AnalyticsService> m_analytics;
    std::weak_ptr<NotificationCenterService> m_notifications;
};

} // namespace korvel
