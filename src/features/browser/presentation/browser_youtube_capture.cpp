/*
 * Runs a script in the shown page and passes its answer to the snapshot service. A finished page
 * load and an explicit request both go through refresh(), which decides whether a capture is due,
 * and capture() then does the waiting.
 */
#include "features/browser/presentation/browser_youtube_capture.h"

#include "core/services/youtube_snapshot/youtube_web_view_snapshot_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/browser/presentation/app_web_view_controller.h"

namespace korvel {

BrowserYouTubeCapture::BrowserYouTubeCapture(std::shared_ptr<YouTubeWebViewSnapshotService> snapshots,
                                             QObject* parent)
    : QObject(parent)
    , m_snapshots(requiredPort(std::move(snapshots), "BrowserYouTubeCapture", "YouTube snapshots"))
{
}

QString BrowserYouTubeCapture::script()
{
    // Read in the page's own world, where its globals live; the service
    // checks what comes back as it checks any outside text.
    return QStringLiteral(
        "(function(){try{var p=window.ytInitialPlayerResponse||null;"
        "return JSON.stringify({version:1,videoId:(p&&p.videoDetails&&p.videoDetails.videoId)||'',"
        "pageUrl:location.href,playerResponse:p,ytcfg:(window.ytcfg&&window.ytcfg.data_)||{},"
        "initialData:window.ytInitialData||null});}catch(e){return '';}})()");
}

void BrowserYouTubeCapture::refresh(AppWebViewController* view, const QUrl& url, bool forced)
{
    const QString address = url.toString();
    if (!view || !m_snapshots->videoIdFromUrl(address))
        return;
    // A forced request is held back only by a very recent capture, an ordinary page load by any
    // snapshot still fresh for this address.
    if (forced ? m_snapshots->capturedWithin(address) : m_snapshots->hasFreshForUrl(address))
        return;
    detach(capture(view), this);
}

QCoro::Task<> BrowserYouTubeCapture::capture(QPointer<AppWebViewController> view)
{
    const Lifetime life(this);
    // Held in the coroutine frame, so the service outlives this object if it is destroyed during
    // the wait. The view is used only before the first suspension, so it needs no second check.
    const std::shared_ptr<YouTubeWebViewSnapshotService> snapshots = m_snapshots;
    auto running = view->runJavaScriptReturningResult(script(), bound);
    const std::optional<QVariant> result = co_await std::move(running);
    if (!life || !result)
        co_return;
    snapshots->recordJavaScriptResult(result->toString());
}

} // namespace korvel
