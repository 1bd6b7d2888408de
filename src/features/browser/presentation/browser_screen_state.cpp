#include "features/browser/presentation/browser_screen_state.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/network/breadcrumbs.h"
#include "core/platform/clock.h"
#include "core/services/web_view/web_view_environment.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/browser/domain/browser_entry_list.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/browser_page_agent.h"
#include "features/browser/domain/browser_page_scripts.h"
#include "features/browser/domain/browser_request_rules.h"
#include "features/browser/domain/web_address.h"
#include "features/browser/domain/web_view_media_extension_service.h"
#include "features/browser/domain/web_view_navigation_callbacks.h"
#include "features/browser/presentation/browser_switch.h"
#include "features/browser/presentation/search_engine.h"
#include "features/browser/presentation/browser_tab.h"
#include "features/browser/presentation/browser_youtube_capture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace korvel {

namespace {

// The day group of a visit, by the local calendar of `now`.
QString dayGroupOf(const QDateTime& at, const QDate& today) {
    const qint64 days = at.isValid() ? at.toLocalTime().date().daysTo(today) : 365;
    if (days <= 0)
        return QStringLiteral("browser.historyToday");
    if (days == 1)
        return QStringLiteral("browser.historyYesterday");
    if (days < 7)
        return QStringLiteral("browser.historyThisWeek");
    return QStringLiteral("browser.historyOlder");
}

// Text that names a host rather than words to search for.
bool looksLikeAddress(const QString& text) {
    if (text.contains(u"://"))
        return true;
    const QString host = text.section(u'/', 0, 0);
    return host.contains(u'.') || host.startsWith(u"localhost") || host.contains(u':');
}

} // namespace

BrowserScreenState::BrowserScreenState(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {
    const char* owner = "BrowserScreenState";
    requiredPort(m_deps.environment, owner, "web view environment");
    requiredPort(m_deps.rules, owner, "request rules");
    requiredPort(m_deps.history, owner, "history");
    requiredPort(m_deps.bookmarks, owner, "bookmarks");
    requiredPort(m_deps.searchEngine, owner, "search engine");
    requiredPort(m_deps.popupBlock, owner, "pop-up switch");
    requiredPort(m_deps.requests, owner, "navigation requests");
    requiredPort(m_deps.downloads, owner, "media downloads");
    requiredPort(m_deps.external, owner, "external browser");
    requiredPort(m_deps.clock, owner, "clock");
    requiredPort(m_deps.breadcrumbs, owner, "breadcrumbs");
    requiredPort(m_deps.pageCatalogs, owner, "page catalogs");
    m_capture = new BrowserYouTubeCapture(m_deps.youtubeSnapshots, this);
    connect(&m_deps.history->changes(), &StateNotifierBase::stateChanged, this,
            &BrowserScreenState::pagesChanged);
    connect(&m_deps.bookmarks->changes(), &StateNotifierBase::stateChanged, this,
            &BrowserScreenState::pagesChanged);
    connect(m_deps.popupBlock.get(), &StateNotifierBase::stateChanged, this,
            &BrowserScreenState::switchesChanged);
    connect(m_deps.searchEngine.get(), &StateNotifierBase::stateChanged, this,
            &BrowserScreenState::switchesChanged);
    connect(m_deps.requests.get(), &StateNotifierBase::stateChanged, this, &BrowserScreenState::takeRequest);
}

BrowserScreenState::~BrowserScreenState() {
    if (m_shortcuts)
        m_shortcuts->detach(this);
}

BrowserTab* BrowserScreenState::activeTab() const {
    return m_active >= 0 && m_active < m_tabs.size() ? m_tabs.at(m_active) : nullptr;
}

bool BrowserScreenState::bookmarked() const {
    const BrowserTab* tab = activeTab();
    return tab && !tab->newTabPage() && m_deps.bookmarks->contains(tab->url().toString());
}

QList<BrowserPageRow> BrowserScreenState::history() const {
    const QDate today = toLocalDateTime(m_deps.clock->now()).date();
    QList<BrowserPageRow> rows;
    for (const BrowserListEntry& entry : m_deps.history->entries())
        rows.append({entry.url, entry.title, dayGroupOf(entry.at, today)});
    return rows;
}

QList<BrowserPageRow> BrowserScreenState::bookmarks() const {
    QList<BrowserPageRow> rows;
    for (const BrowserListEntry& entry : m_deps.bookmarks->entries())
        rows.append({entry.url, entry.title, {}});
    return rows;
}

bool BrowserScreenState::popupBlocking() const {
    return m_deps.popupBlock->state();
}

QString BrowserScreenState::searchEngineName() const {
    return displayName(m_deps.searchEngine->state());
}

void BrowserScreenState::start() {
    if (m_status == Idle || m_status == Failed)
        detach(startEnvironment(), this);
}

QCoro::Task<> BrowserScreenState::startEnvironment() {
    const Lifetime life(this);
    m_status = Starting;
    Q_EMIT statusChanged();
    const std::shared_ptr<WebViewEnvironmentService> environment = m_deps.environment;
    Status next = Ready;
    try {
        auto starting = environment->init();
        co_await std::move(starting);
    } catch (const WebViewEnvironmentInitializationException& error) {
        next = error.runtimeMissing() ? RuntimeMissing : Failed;
        appLogger().warning(QStringLiteral("[Browser] The web view could not start: ") + error.message());
    } catch (const std::exception& error) {
        next = Failed;
        appLogger().warning(QStringLiteral("[Browser] The web view could not start"), LogError(error));
    }
    if (!life)
        co_return;
    if (next == Ready)
        environment->environment()->setRequestPolicy(m_deps.rules);
    m_status = next;
    Q_EMIT statusChanged();
    if (next != Ready)
        co_return;
    if (m_deps.requests->state().serial != m_takenSerial)
        takeRequest();
    if (m_tabs.isEmpty())
        newTab();
}

void BrowserScreenState::attachShortcuts(QObject* controller) {
    if (m_shortcuts)
        m_shortcuts->detach(this);
    m_shortcuts = qobject_cast<BrowserShortcutController*>(controller);
    if (m_shortcuts)
        m_shortcuts->attach(this, this);
}

void BrowserScreenState::takeRequest() {
    if (m_status != Ready)
        return;
    const BrowserNavigationRequest request = m_deps.requests->state();
    if (request.serial == m_takenSerial)
        return;
    m_takenSerial = request.serial;
    if (!request.url)
        return;
    BrowserTab* tab = activeTab();
    if (!tab || !tab->newTabPage()) {
        if (!newTab())
            return;
        tab = activeTab();
    }
    if (request.recovery) {
        tab->recover(*request.recovery);
        Q_EMIT sniffPanelRequested();
    } else {
        tab->navigate(*request.url);
    }
}

BrowserTab* BrowserScreenState::makeTab() {
    auto* tab = new BrowserTab({}, *m_deps.environment, m_deps.rules, m_deps.pageCatalogs, this);
    connect(tab, &BrowserTab::downloadOptionsRequested, this, [this, tab] { openDownloadOptions(tab); });
    connect(tab, &BrowserTab::visited, this, &BrowserScreenState::visited);
    connect(tab, &BrowserTab::visited, this, [this, tab] { detach(filterPage(tab), this); });
    connect(tab, &BrowserTab::visited, m_capture,
            [this, tab](const QUrl& url) { m_capture->pageFinished(tab->controller(), url); });
    connect(tab, &BrowserTab::youtubeSnapshotWanted, m_capture,
            [this, tab](bool forced) { m_capture->refresh(tab->controller(), tab->url(), forced); });
    connect(tab, &BrowserTab::failedToLoad, this,
            [breadcrumbs = m_deps.breadcrumbs](const QString& host, int code) {
                breadcrumbs->addBreadcrumb(QStringLiteral("Web view page failed to load"),
                                           Json{{"host", toStdString(host)}, {"code", code}});
            });
    connect(tab, &BrowserTab::changed, this, [this, tab] {
        if (tab == activeTab())
            Q_EMIT pagesChanged();
    });
    return tab;
}

BrowserTab* BrowserScreenState::addTab() {
    BrowserTab* tab = makeTab();
    m_tabModel.beginAppend();
    m_tabs.append(tab);
    m_tabModel.endAppend();
    m_active = int(m_tabs.size()) - 1;
    Q_EMIT tabsChanged();
    Q_EMIT pagesChanged();
    return tab;
}

bool BrowserScreenState::newTab(const QString& url) {
    if (m_status != Ready)
        return false;
    if (m_tabs.size() >= maxTabs) {
        say(QStringLiteral("browser.maxTabsReached"));
        return false;
    }
    const std::optional<QUrl> address = url.isEmpty() ? std::nullopt : WebAddress::normalize(url);
    BrowserTab* tab = addTab();
    if (address)
        tab->navigate(*address);
    return true;
}

void BrowserScreenState::closeTab(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    m_tabModel.beginRemove(index);
    BrowserTab* tab = m_tabs.takeAt(index);
    m_tabModel.endRemove();
    m_deps.rules->forgetMedia(tab->url());
    if (m_active >= m_tabs.size() || index < m_active)
        m_active = std::max(0, m_active - 1);
    if (m_tabs.isEmpty())
        m_active = -1;
    Q_EMIT tabsChanged();
    Q_EMIT pagesChanged();
    tab->deleteLater();
    // The browser always shows a tab.
    if (m_tabs.isEmpty())
        newTab();
}

void BrowserScreenState::selectTab(int index) {
    if (index < 0 || index >= m_tabs.size() || index == m_active)
        return;
    m_active = index;
    Q_EMIT tabsChanged();
    Q_EMIT pagesChanged();
}

QUrl BrowserScreenState::addressFor(const QString& text, bool* typedWithoutScheme) const {
    const QString trimmed = text.trimmed();
    if (typedWithoutScheme)
        *typedWithoutScheme = false;
    if (trimmed.isEmpty())
        return {};
    if (looksLikeAddress(trimmed)) {
        if (const std::optional<QUrl> address = WebAddress::normalize(trimmed)) {
            if (typedWithoutScheme)
                *typedWithoutScheme = !trimmed.contains(u"://");
            return *address;
        }
    }
    return searchUrl(m_deps.searchEngine->state(), trimmed.left(maxQueryLength));
}

void BrowserScreenState::submitAddress(const QString& text) {
    bool withoutScheme = false;
    const QUrl address = addressFor(text, &withoutScheme);
    BrowserTab* tab = activeTab();
    if (address.isEmpty() || !tab)
        return;
    tab->navigate(address, withoutScheme);
}

void BrowserScreenState::openPage(const QString& url) {
    const std::optional<QUrl> address = WebAddress::normalize(url);
    if (BrowserTab* tab = activeTab(); tab && address)
        tab->navigate(*address);
}

void BrowserScreenState::goHome() {
    BrowserTab* tab = activeTab();
    if (!tab || tab->newTabPage())
        return;
    // The new tab page stands in the tab's place.
    const int index = m_active;
    m_tabs.replace(index, makeTab());
    m_deps.rules->forgetMedia(tab->url());
    tab->deleteLater();
    Q_EMIT tabsChanged();
    Q_EMIT pagesChanged();
}

void BrowserScreenState::toggleBookmark() {
    const BrowserTab* tab = activeTab();
    if (!tab || tab->newTabPage())
        return;
    const QString url = tab->url().toString();
    if (m_deps.bookmarks->contains(url)) {
        detach(m_deps.bookmarks->remove(url), this);
        say(QStringLiteral("browser.bookmarkRemoved"));
    } else {
        detach(m_deps.bookmarks->add({url, tab->title(), toUtcDateTime(m_deps.clock->now())}), this);
        say(QStringLiteral("browser.bookmarkAdded"));
    }
}

void BrowserScreenState::copyLink() {
    const BrowserTab* tab = activeTab();
    if (!tab || tab->newTabPage())
        return;
    QGuiApplication::clipboard()->setText(tab->url().toString());
    say(QStringLiteral("browserMenu.linkCopied"));
}

void BrowserScreenState::openExternal() {
    if (const BrowserTab* tab = activeTab(); tab && !tab->newTabPage())
        detach(external(tab->url()), this);
}

void BrowserScreenState::openExternalOffer() {
    BrowserTab* tab = activeTab();
    if (!tab || tab->externalOffer().isEmpty())
        return;
    const QUrl offer(tab->externalOffer());
    tab->dismissExternalOffer();
    detach(external(offer), this);
}

void BrowserScreenState::openHelp() {
    detach(external(QUrl(BrandConfig::current().websiteUrl())), this);
}

QCoro::Task<> BrowserScreenState::filterPage(BrowserTab* tab) {
    QString script =
        BrowserPageScripts::contentFilter({m_deps.rules->adBlockEnabled(), m_deps.popupBlock->state()});
    // The application's own agent, unless another one reported on this page.
    const bool bridged = m_deps.rules->mediaSniffingEnabled() && tab->controller()->mediaBridgeToken();
    if (bridged && !tab->agentReportedHere())
        script += u'\n' +
                  BrowserPageAgent::script(AppLocalizations::tr(QStringLiteral("browser.mediaSniffDownload"))) +
                  QStringLiteral("\ntrue;");
    const Lifetime life(this);
    const QPointer<BrowserTab> kept(tab);
    // The controller's wait ends with the tab, which may have gone with the screen by then.
    auto running = tab->controller()->runJavaScriptReturningResult(script, pageScriptBound);
    const std::optional<QVariant> answer = co_await std::move(running);
    if (!life || !kept)
        co_return;
    if (!answer || !answer->toBool())
        appLogger().debug(QStringLiteral("Browser page script injection unavailable"));
    else if (bridged)
        co_await bridgePage(tab);
}

QCoro::Task<> BrowserScreenState::bridgePage(BrowserTab* tab) {
    // The channel's client script comes with the web channel module the views load.
    static const QString channelClient = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const QPointer<AppWebViewController> controller = tab->controller();
    auto publishing = controller->runJavaScriptReturningResult(WebViewMediaExtensionService::hostPageScript(),
                                                               pageScriptBound);
    const std::optional<QVariant> published = co_await std::move(publishing);
    if (!controller)
        co_return;
    auto bridging = controller->runJavaScriptReturningResult(
        channelClient + u'\n' + WebViewMediaExtensionService::hostActivationScript(*controller->mediaBridgeToken()),
        pageScriptBound, AppWebViewController::ScriptWorld::application);
    const std::optional<QVariant> bridged = co_await std::move(bridging);
    if (channelClient.isEmpty() || !published || !bridged)
        appLogger().debug(QStringLiteral("Browser page script injection unavailable"));
}

void BrowserScreenState::openDownloadOptions(BrowserTab* tab) {
    // Only the page the person sees, and one sheet at a time (the home road's own).
    if (!m_shown || tab != activeTab() || tab->newTabPage())
        return;
    m_deps.downloads->download({tab->url(), tab->url(), QByteArrayLiteral("GET"), false}, tab->title());
}

QCoro::Task<> BrowserScreenState::external(QUrl url) {
    if (!WebAddress::mayOpenOutside(url)) {
        say(QStringLiteral("browser.openExternalFailed"));
        co_return;
    }
    const Lifetime life(this);
    const std::shared_ptr<ExternalBrowser> opener = m_deps.external;
    auto opening = opener->open(std::move(url));
    const bool opened = co_await std::move(opening);
    if (life && !opened)
        say(QStringLiteral("browser.openExternalFailed"));
}

void BrowserScreenState::downloadMedia(int index) {
    const BrowserTab* tab = activeTab();
    if (!tab || index < 0 || index >= tab->mediaRecords().size())
        return;
    m_deps.downloads->download(tab->mediaRecords().at(index), tab->title());
    say(QStringLiteral("browser.downloading"));
}

void BrowserScreenState::visited(const QUrl& url, const QString& title) {
    detach(m_deps.history->add({url.toString(), title, toUtcDateTime(m_deps.clock->now())}), this);
}

void BrowserScreenState::say(const QString& key) {
    m_message = AppLocalizations::tr(key);
    Q_EMIT messageChanged();
}

void BrowserScreenState::clearMessage() {
    m_message.clear();
    Q_EMIT messageChanged();
}

} // namespace korvel
