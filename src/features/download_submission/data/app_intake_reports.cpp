#include "features/download_submission/data/app_intake_reports.h"

#include "core/services/analytics/analytics_service.h"
#include "core/services/notifications/notification_center_service.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"

namespace korvel {

AppIntakeReports::AppIntakeReports(std::weak_ptr<AnalyticsService> analytics,
                                   std::weak_ptr<NotificationCenterService> notifications)
    : m_analytics(std::move(analytics))
    , m_notifications(std::move(notifications)) {}

void AppIntakeReports::track(const QString& event, const QVariantMap& properties) {
    if (const auto service = m_analytics.lock()) {
        service->track(event, properties);
    }
}

void AppIntakeReports::notify(const QString& type, const QString& title, const QString& body) {
    if (const auto center = m_notifications.lock()) {
        center->add(appNotificationTypeFromString(type), title, body);
    }
}

void AppIntakeReports::log(LogLevel level, const QString& line) {
    logDownloads(level, line);
}

} // namespace korvel
