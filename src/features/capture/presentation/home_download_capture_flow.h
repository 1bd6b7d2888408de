#pragma once

#include "core/providers/current_value.h"
#include "features/capture/presentation/capture_home_flow.h"

namespace korvel {

class HomeDownloadController;

// The coordinator's extraction, choice and start over the home flow's own
// services, read through `home` at each use so a rebuilt flow is the one
// used; a start follows the home flow's folder, library and start rules.
// Without a flow each answer is an absent flow's.
class HomeDownloadCaptureFlow final : public CaptureHomeFlow {
public:
    explicit HomeDownloadCaptureFlow(CurrentValue<HomeDownloadController> home);

    SettingsState settings() override;
    std::optional<VideoInfo> cachedExtraction(const QString& url) override;
    void rememberExtraction(const QString& url, const VideoInfo& info) override;
    QCoro::Task<std::shared_ptr<const CookieLeaseFile>> cookiesFileForUrl(QString url) override;
    std::optional<QString> cookiesFromBrowser() override;
    QStringList cookiesFromBrowserFallbackChain() override;
    QCoro::Task<Result<VideoInfo>> extractVideoInfo(ExtractionRequest request) override;
    std::optional<PlatformQualityPreference> platformPreference(VideoPlatform platform) override;
    QCoro::Task<DownloadStartResult> startSelected(VideoInfo info, CaptureSelection selection,
                                                   ProxyRouteSnapshot route) override;
    std::optional<DownloadEntity> download(qint64 downloadId) override;

private:
    CurrentValue<HomeDownloadController> m_home;
};

} // namespace korvel
