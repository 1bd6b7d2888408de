#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>

namespace korvel {

class AppWebViewController;
class YouTubeWebViewSnapshotService;

// While the person watches a YouTube video in the browser, the page's
// player data is captured for the downloads, which read it when YouTube
// refuses their own requests. A page that does not answer within 3 s is
// left alone; a video captured and still fresh is not captured again.
class BrowserYouTubeCapture final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds bound{3};

    explicit BrowserYouTubeCapture(std::shared_ptr<YouTubeWebViewSnapshotService> snapshots,
                                   QObject* parent = nullptr);

    void pageFinished(AppWebViewController* view, const QUrl& url) { refresh(view, url, false); }
    // A capture asked for again: `forced` skips only one taken in the last 5 s.
    void refresh(AppWebViewController* view, const QUrl& url, bool forced);
    // The script the page runs; its answer is the snapshot service's input.
    static QString script();

private:
    QCoro::Task<> capture(QPointer<AppWebViewController> view);

    std::shared_ptr<YouTubeWebViewSnapshotService> m_snapshots;
};

} // namespace korvel
