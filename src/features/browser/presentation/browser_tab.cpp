#include "features/browser/presentation/browser_tab.h"

#include "core/logging/app_logger.h"
#include "features/browser/domain/browser_page_agent.h"
#include "features/browser/domain/web_address.h"
#include "core/utils/async/detach.h"
#include "features/browser/presentation/app_web_view_controller.h"
#include "features/browser/presentation/browser_page_bridge.h"

namespace korvel {

BrowserTab::BrowserTab(QUrl url, const WebViewEnvironmentService& environment,
                       std::shared_ptr<BrowserRequestRules> rules,
                       std::shared_ptr<WebViewExtensionDownloadService> catalogs, QObject* parent)
    : QObject(parent)
    , m_rules(std::move(rules))
    , m_url(std::move(url)) {
    m_controller = new AppWebViewController(*this, m_url, environment, {}, m_rules, this);
    connect(m_controller, &AppWebViewController::addressChanged, this, &BrowserTab::addressChanged);
    m_bridge = new BrowserPageBridge(m_controller, std::move(catalogs), *this, this);
    m_controller->setPageBridge(m_bridge);
}

BrowserTab::~BrowserTab() = default;

QString BrowserTab::address() const {
    if (m_url.isEmpty())
        return {};
    return m_url.toString(QUrl::FullyEncoded);
}

QString BrowserTab::title() const {
    if (!m_title.isEmpty())
        return m_title;
    return m_url.isEmpty() ? QString() : WebAddress::displayHost(m_url);
}

QList<BrowserMediaItem> BrowserTab::media() const {
    QList<BrowserMediaItem> items;
    for (const BrowserMediaRecord& record : m_media) {
        if (const auto named = m_catalogNames.find({record.url, record.formatId}); named != m_catalogNames.end()) {
            items.append({record.url.toString(), named->first, named->second});
            continue;
        }
        const QString path = record.url.path().toLower();
        const bool audio = path.endsWith(u".m4a") || path.endsWith(u".mp3");
        const QString name = record.url.fileName();
        items.append({record.url.toString(), name.isEmpty() ? record.url.host() : name,
                      record.manifest ? QStringLiteral("browser.mediaSniffStream")
                                      : (audio ? QStringLiteral("browser.mediaSniffAudio")
                                               : QStringLiteral("browser.mediaSniffVideo"))});
    }
    return items;
}

void BrowserTab::recover(const BrowserRecoverySession& session) {
    m_recovery = session;
    navigate(session.url);
}

void BrowserTab::navigate(const QUrl& url, bool typedWithoutScheme) {
    // An http address is upgraded by the profile's rules, and one typed
    // without a scheme is tried over https first: either falls back to http.
    m_insecureFallback = QUrl();
    if ((typedWithoutScheme && url.scheme() == u"https") || url.scheme() == u"http") {
        m_insecureFallback = url;
        m_insecureFallback.setScheme(QStringLiteral("http"));
    }
    m_url = url;
    m_failure = NoFailure;
    Q_EMIT changed();
    m_controller->load(url);
}

void BrowserTab::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void BrowserTab::setFindResult(int matches, int active) {
    m_findMatches = matches;
    m_findActive = active;
    Q_EMIT findChanged();
}

void BrowserTab::dismissExternalOffer() {
    m_externalOffer = QUrl();
    Q_EMIT changed();
}

void BrowserTab::reload() {
    m_failure = NoFailure;
    Q_EMIT changed();
    m_controller->reload();
}

void BrowserTab::clearMedia() {
    if (m_media.isEmpty())
        return;
    m_media.clear();
    m_catalogNames.clear();
    Q_EMIT mediaChanged();
}

void BrowserTab::agentReported(int count) {
    m_agentReported = true;
    detach(m_controller->runJavaScriptReturningResult(BrowserPageAgent::silenceScript(), std::chrono::seconds(3)),
           this);
    if (count > 0)
        Q_EMIT youtubeSnapshotWanted(true);
}

std::optional<QString> BrowserTab::newestGvsPoToken(const QString& page) const {
    return m_rules->streams().newestGvsPoTokenForPage(page);
}

void BrowserTab::catalogResolved(const Json& catalog) {
    // Each source and picture the page's platform lists, by the page's own
    // names; a Facebook catalog's formats all lead to the page itself, each
    // entry with the format it stands for.
    const auto take = [&](const Json& entry, const QString& kind) {
        const QUrl url(jsonString(entry.value("url", Json())));
        if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
            return;
        const QString formatId =
            entry.value("recipeKind", Json()) == "ytdlp" ? jsonString(entry.value("formatId", Json())) : QString();
        m_catalogNames.insert({url, formatId}, {jsonString(entry.value("label", Json())), kind});
        BrowserMediaRecord record{url, m_url, QByteArrayLiteral("GET"), false, {}, formatId};
        const Json headers = entry.value("headers", Json::object());
        for (const auto& [name, value] : headers.items()) {
            if (headers.is_object() && value.is_string())
                record.headers.insert(QString::fromStdString(name), jsonString(value));
        }
        capturedMediaResponse(record);
    };
    for (const Json& source : catalog.value("sources", Json::array())) {
        const bool video = source.value("hasVideo", false);
        take(source, video ? QStringLiteral("browser.mediaSniffVideo") : QStringLiteral("browser.mediaSniffAudio"));
    }
    for (const Json& image : catalog.value("images", Json::array()))
        take(image, QStringLiteral("tiktokDownload.photos"));
    Q_EMIT mediaChanged();
}

void BrowserTab::pageStarted(const QUrl& url) {
    if (url != m_url)
        clearMedia();
    m_agentReported = false;
    if (!url.isEmpty())
        m_url = url;
    m_loading = true;
    m_progress = 0;
    m_failure = NoFailure;
    Q_EMIT changed();
}

void BrowserTab::loadProgress(int percent) {
    m_progress = percent;
    Q_EMIT changed();
}

void BrowserTab::pageFinished(const QUrl& url) {
    m_loading = false;
    m_progress = 100;
    if (!url.isEmpty())
        m_url = url;
    m_insecureFallback = QUrl();
    Q_EMIT changed();
    if (WebAddress::normalize(url.toString()))
        Q_EMIT visited(url, title());
}

void BrowserTab::loadError(const WebViewLoadError& error) {
    if (!error.isMainFrame)
        return;
    m_loading = false;
    // A typed address the site does not serve over https: it loads over
    // http for the session, marked not secure.
    if (!error.certificate && !error.isUnknown && !m_insecureFallback.isEmpty() &&
        error.url.host() == m_insecureFallback.host()) {
        const QUrl insecure = m_insecureFallback;
        m_insecureFallback = QUrl();
        m_rules->allowInsecure(insecure.host());
        navigate(insecure);
        m_insecureFallback = QUrl();
        return;
    }
    m_failure = error.certificate ? CertificateRejected : (error.isUnknown ? PageCrashed : LoadFailed);
    Q_EMIT failedToLoad(error.url.host(), error.code);
    appLogger().info(QStringLiteral("[Browser] Page failed to load: ") + error.url.host() +
                     (error.certificate ? QStringLiteral(" (certificate refused)") : QString()));
    Q_EMIT changed();
}

void BrowserTab::capturedMediaResponse(const BrowserMediaRecord& media) {
    for (const BrowserMediaRecord& known : m_media) {
        if (known.url == media.url && known.formatId == media.formatId)
            return;
    }
    m_media.append(media);
    Q_EMIT mediaChanged();
}

void BrowserTab::addressChanged(const QUrl& url) {
    if (url == m_url)
        return;
    // Another document's media are not this one's; a fragment keeps the page.
    if (url.adjusted(QUrl::RemoveFragment) != m_url.adjusted(QUrl::RemoveFragment))
        clearMedia();
    m_url = url;
    Q_EMIT changed();
    // A load's address is kept once it finishes; a page that moved on by
    // itself is a visit now.
    if (!m_loading)
        Q_EMIT visited(url, title());
}

bool BrowserTab::navigationRequestDecision(const QUrl& url, bool isMainFrame) {
    if (WebAddress::isLoadable(url))
        return true;
    // Mail links may go to the desktop when the person asks; the
    // application's own links and every other scheme never open.
    if (isMainFrame && url.scheme() == u"mailto") {
        m_externalOffer = url;
        Q_EMIT changed();
    }
    return false;
}

} // namespace korvel
