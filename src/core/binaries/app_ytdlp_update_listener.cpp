#include "core/binaries/app_ytdlp_update_listener.h"

#include "core/binaries/tool_providers.h"
#include "core/services/notifications/notification_center_service.h"

namespace korvel {

AppYtdlpUpdateListener::AppYtdlpUpdateListener(std::shared_ptr<YtdlpUpdateProgress> progress,
                                               CurrentValue<AsyncValue<std::optional<QString>>> version,
                                               CurrentValue<NotificationCenterService> notifications)
    : m_progress(std::move(progress))
    , m_version(std::move(version))
    , m_notifications(std::move(notifications))
{
}

void AppYtdlpUpdateListener::progressChanged(const std::optional<BinaryDownloadProgress>& progress)
{
    m_progress->set(progress);
}

void AppYtdlpUpdateListener::versionChanged() { m_version.invalidate(); }

void AppYtdlpUpdateListener::notice(const QString& kind, const QString& title, const QString& body)
{
    m_notifications()->add(appNotificationTypeFromString(kind), title, body);
}

} // namespace korvel
