/*
 * Shows one video's page in an embedded web view and sends navigation away from it to the
 * desktop's browser. start runs show, which waits for the web view environment and then creates
 * the controller or settles on "unavailable". The controller receives this object for its
 * callbacks, through which page events drive the loading flag and navigationRequestDecision picks
 * the addresses that stay. Both the embedded view and the browser get only addresses that pass
 * isWebAddress.
 */
#include "features/youtube_search/presentation/explore_video_preview.h"

#include "core/services/web_view/web_view_environment_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/browser/presentation/app_web_view_controller.h"
#include "features/youtube_search/domain/youtube_urls.h"

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

bool isWebAddress(const QUrl& url) {
    return isWebPageAddress(url.toString(QUrl::FullyEncoded));
}

// The desktop browser the watch page plays best in.
constexpr auto kPreviewUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                   "Chrome/134.0.0.0 Safari/537.36";

} // namespace

// The parameter is moved into m_result first, so the address is built from the member; m_result
// must stay declared before m_address. StrictMode makes a malformed address an invalid QUrl
// instead of repairing it.
ExploreVideoPreview::ExploreVideoPreview(YouTubeSearchResult result, std::shared_ptr<WebViewEnvironmentService> environment,
                           std::shared_ptr<ExternalBrowser> browser, QObject* parent)
    : QObject(parent)
    , m_result(std::move(result))
    , m_address(QUrl(previewAddress(m_result.id, m_result.url), QUrl::StrictMode))
    , m_environment(std::move(environment))
    , m_browser(std::move(browser)) {}

ExploreVideoPreview::~ExploreVideoPreview() = default;

// Defined here because the header only forward-declares AppWebViewController, and the conversion
// to QObject needs the full type.
QObject* ExploreVideoPreview::webView() const {
    return m_webView;
}

void ExploreVideoPreview::start() {
    detach(show(), this);
}

QCoro::Task<> ExploreVideoPreview::show() {
    const Lifetime life(this);
    // Only a web page loads in the signed-in profile.
    if (m_environment && isWebAddress(m_address)) {
        auto starting = m_environment->init();
        co_await std::move(starting);
    }
    // The preview can be destroyed while the environment starts.
    if (!life)
        co_return;
    // The environment is asked for again after init, which may end without one.
    if (m_environment && m_environment->environment() && isWebAddress(m_address)) {
        // No page-to-app bridge and no media agent: the page is only watched.
        m_webView = new AppWebViewController(*this, m_address, *m_environment,
                                             {AppWebViewMode::authentication, QString::fromLatin1(kPreviewUserAgent), false},
                                             nullptr, this);
        m_view = u"shown"_s;
    } else {
        m_view = u"unavailable"_s;
        // Loading starts out true and no page events arrive without a web view, so it has to be
        // ended here.
        m_loading = false;
    }
    Q_EMIT changed();
}

void ExploreVideoPreview::open(const QUrl& url) {
    if (m_browser && isWebAddress(url))
        detach(m_browser->open(url), this);
}

void ExploreVideoPreview::openInBrowser() {
    // Uses the result's own address, which can differ from the m_address shown in the preview.
    open(QUrl(m_result.url, QUrl::StrictMode));
}

void ExploreVideoPreview::download() {
    Q_EMIT closeRequested();
    Q_EMIT downloadChosen(m_result.url);
}

void ExploreVideoPreview::close() {
    Q_EMIT closeRequested();
}

void ExploreVideoPreview::pageStarted(const QUrl&) {
    if (!m_loading) {
        m_loading = true;
        Q_EMIT changed();
    }
}

void ExploreVideoPreview::pageFinished(const QUrl&) {
    m_loading = false;
    Q_EMIT changed();
}

void ExploreVideoPreview::loadError(const WebViewLoadError& error) {
    // A failing frame inside the page does not end the loading of the page itself.
    if (!error.isMainFrame)
        return;
    m_loading = false;
    Q_EMIT changed();
}

bool ExploreVideoPreview::navigationRequestDecision(const QUrl& url, bool isMainFrame) {
    // The preview's own address passes whatever its host, or the first load could be turned away.
    // A main-frame link to another host is refused here and handed to open, while the same address
    // in a subframe loads in place.
    if (!isMainFrame || url == m_address || isYouTubeHost(url.host()))
        return true;
    open(url);
    return false;
}

} // namespace korvel
