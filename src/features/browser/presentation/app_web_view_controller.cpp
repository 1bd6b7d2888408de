#include "features/browser/presentation/app_web_view_controller.h"

#include "core/services/web_view/web_view_environment.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"
#include "features/browser/domain/web_address.h"

#include <QTimer>
#include <QUuid>
#include <stdexcept>
#include <utility>

namespace korvel {

struct AppWebViewController::PendingScript {
    Latch done;
    std::optional<QVariant> result;
};

AppWebViewController::AppWebViewController(WebViewNavigationCallbacks& callbacks, QUrl initialUrl,
                                           const WebViewEnvironmentService& environment, Options options,
                                           std::shared_ptr<BrowserRequestRules> rules, QObject* parent)
    : QObject(parent)
    , m_callbacks(callbacks)
    , m_initialUrl(std::move(initialUrl))
    , m_options(std::move(options))
    , m_environment(environment.environment())
    , m_rules(std::move(rules)) {
    if (!m_environment)
        throw std::runtime_error("The persistent WebView2 environment is not initialized");
    if (m_rules)
        connect(m_rules.get(), &BrowserRequestRules::mediaRecorded, this, &AppWebViewController::reportMedia);
    if (m_options.mode == AppWebViewMode::standard && m_options.mediaAgent)
        m_mediaBridgeToken = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!m_options.userAgent.isEmpty())
        m_environment->setPageUserAgent(m_initialUrl, m_options.userAgent.toUtf8());
}

void AppWebViewController::setPageBridge(QObject* bridge) {
    if (m_mediaBridgeToken && !m_pageBridge)
        m_pageBridge = bridge;
}

AppWebViewController::~AppWebViewController() {
    if (!m_options.userAgent.isEmpty())
        m_environment->setPageUserAgent(m_initialUrl, {});
    // The waits resume from the loop with no answer; they read nothing of this.
    for (const auto& [id, pending] : std::exchange(m_pendingScripts, {}))
        pending->done.open();
}

QObject* AppWebViewController::profile() const {
    return m_environment->profile();
}

std::optional<QString> AppWebViewController::currentUrl() const {
    if (m_currentUrl.isEmpty())
        return std::nullopt;
    return m_currentUrl.toString();
}

QCoro::Task<std::optional<QVariant>>
AppWebViewController::runJavaScriptReturningResult(QString script, std::chrono::milliseconds timeout,
                                                  ScriptWorld world) {
    const Lifetime life(this);
    const int id = m_nextScript++;
    const auto pending = std::make_shared<PendingScript>();
    m_pendingScripts.emplace(id, pending);
    // The latch is the timer's context: the time-out dies with the wait.
    QTimer::singleShot(timeout, &pending->done, [latch = &pending->done] { latch->open(); });
    Q_EMIT runScript(id, script, int(world));
    co_await pending->done.wait();
    if (life)
        m_pendingScripts.erase(id);
    co_return pending->result;
}

void AppWebViewController::started(const QUrl& url) {
    // A refused link of another scheme still reports a start and an abort.
    if (!WebAddress::isLoadable(url))
        return;
    m_currentUrl = url;
    m_mediaReported = 0;
    m_callbacks.pageStarted(url);
}

void AppWebViewController::progressed(int percent) {
    m_callbacks.loadProgress(percent);
}

void AppWebViewController::finished(const QUrl& url) {
    m_currentUrl = url;
    m_callbacks.pageFinished(url);
    reportMedia(url);
}

void AppWebViewController::failed(const QString& description, bool unknown, bool mainFrame, const QUrl& url,
                                  int code) {
    if (!WebAddress::isLoadable(url))
        return;
    m_callbacks.loadError({description, unknown, mainFrame, url, false, code});
}

void AppWebViewController::ready() {
    m_callbacks.nativeViewReady();
}

void AppWebViewController::certificateRefused(const QUrl& url, const QString& description) {
    m_callbacks.loadError({description, false, true, url, true});
}

void AppWebViewController::urlChanged(const QUrl& url) {
    if (!WebAddress::isLoadable(url))
        return;
    if (url != m_currentUrl) {
        m_currentUrl = url;
        m_mediaReported = 0;
        // The owner takes the address first, so the media reported next belong to it.
        Q_EMIT addressChanged(url);
        reportMedia(url);
    }
}

bool AppWebViewController::allowNavigation(const QUrl& url, bool mainFrame) {
    // A link to another scheme would reach the desktop's handler (the
    // application's own korvel: links among them); the view never follows one.
    const bool web = WebAddress::isLoadable(url);
    const bool decided = m_callbacks.navigationRequestDecision(url, mainFrame);
    return web && decided;
}

void AppWebViewController::scriptFinished(int id, const QVariant& result) {
    const auto it = m_pendingScripts.find(id);
    if (it == m_pendingScripts.end() || it->second->done.isOpen())
        return;
    it->second->result = result;
    it->second->done.open();
}

void AppWebViewController::downloadRefused(const QUrl& url) {
    if (url.scheme() == u"http" || url.scheme() == u"https")
        m_callbacks.capturedMediaResponse({url, m_currentUrl, QByteArrayLiteral("GET"), false});
}

void AppWebViewController::reportMedia(const QUrl& page) {
    if (!m_rules || m_currentUrl.isEmpty() ||
        page.adjusted(QUrl::RemoveFragment) != m_currentUrl.adjusted(QUrl::RemoveFragment))
        return;
    const QList<BrowserMediaRecord> media = m_rules->mediaFor(page);
    for (; m_mediaReported < media.size(); ++m_mediaReported)
        m_callbacks.capturedMediaResponse(media.at(m_mediaReported));
}

} // namespace korvel
