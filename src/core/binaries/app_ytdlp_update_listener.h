#pragma once

#include "core/binaries/ytdlp_update_ports.h"
#include "core/providers/async_value.h"
#include "core/providers/current_value.h"

#include <memory>

namespace korvel {

class NotificationCenterService;
class YtdlpUpdateProgress;

// Where the application learns of a yt-dlp update: its progress cell, the
// version provider of yt-dlp read again and the in-app notification centre.
class AppYtdlpUpdateListener final : public YtdlpUpdateListener {
public:
    AppYtdlpUpdateListener(std::shared_ptr<YtdlpUpdateProgress> progress, CurrentValue<AsyncValue<std::optional<QString>>> version,
                           CurrentValue<NotificationCenterService> notifications);

    void progressChanged(const std::optional<BinaryDownloadProgress>& progress) override;
    void versionChanged() override;
    void notice(const QString& kind, const QString& title, const QString& body) override;

private:
    std::shared_ptr<YtdlpUpdateProgress> m_progress;
    CurrentValue<AsyncValue<std::optional<QString>>> m_version;
    CurrentValue<NotificationCenterService> m_notifications;
};

} // namespace korvel
