#pragma once

#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_selection.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/extraction/domain/usecases/extraction_request.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/settings_state.h"
#include "features/download_submission/domain/batch_download_plan.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

class CookieLeaseFile;

// The home flow's extraction, choice and start, as the popup's direct
// downloads share them.
class CaptureHomeFlow {
public:
    virtual ~CaptureHomeFlow() = default;
    virtual SettingsState settings() = 0;
    // The extraction cache shared with the home flow.
    virtual std::optional<VideoInfo> cachedExtraction(const QString& url) = 0;
    virtual void rememberExtraction(const QString& url, const VideoInfo& info) = 0;
    // The cookie file of a URL, a lease held for the run; none without cookies.
    virtual QCoro::Task<std::shared_ptr<const CookieLeaseFile>> cookiesFileForUrl(QString url) = 0;
    // The browser to read cookies from, and the ones to try after it.
    virtual std::optional<QString> cookiesFromBrowser() = 0;
    virtual QStringList cookiesFromBrowserFallbackChain() = 0;
    virtual QCoro::Task<Result<VideoInfo>> extractVideoInfo(ExtractionRequest request) = 0;
    // The remembered choice of a site.
    virtual std::optional<PlatformQualityPreference> platformPreference(VideoPlatform platform) = 0;
    // Starts the selection now, whatever the auto-start setting says, into
    // its folder or the download folder.
    virtual QCoro::Task<DownloadStartResult> startSelected(VideoInfo info, CaptureSelection selection,
                                                           ProxyRouteSnapshot route) = 0;
    // A download row by id, none when it is not in the list.
    virtual std::optional<DownloadEntity> download(qint64 downloadId) = 0;
};

} // namespace korvel
