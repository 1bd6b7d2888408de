#pragma once

#include "core/auth/site_domains.h"
#include "core/network/breadcrumbs.h"
#include "core/platform/clock.h"
#include "core/services/web_view/engine/web_engine_environment.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/services/youtube_snapshot/youtube_web_view_snapshot_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/theme/theme.h"
#include "features/browser/data/browser_stored_list.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/browser_request_rules.h"
#include "features/browser/domain/browser_shortcut_controller.h"
#include "features/browser/domain/web_view_extension_download_service.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "features/browser/presentation/browser_switch.h"
#include "features/browser/presentation/search_engine.h"
#include "features/browser/presentation/app_web_view_controller.h"
#include "features/browser/presentation/browser_screen_state.h"
#include "features/browser/presentation/browser_tab.h"
#include "support/quick_scene.h"

#include <QQmlEngine>
#include <QTest>
#include <algorithm>
#include <QQuickView>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <memory>
#include <unistd.h>

namespace korvel::test {

// Qt WebEngine shares its graphics context with Qt Quick only when it is set
// up before the application object: call this from a constructor function.
inline void prepareWebEngine() {
    qputenv("QT_QUICK_BACKEND", "software");
    // Root cannot run Chromium's sandbox; the test process only turns it off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
}

// Every host name goes to the local server on `port`; set before the first
// profile starts.
// `extraFlags` are the test's own (never the application's).
inline void resolveEveryHostTo(int port, const QByteArray& extraFlags = {}) {
    QByteArray flags = "--disable-gpu --no-proxy-server --host-resolver-rules=\"MAP * 127.0.0.1:" +
                       QByteArray::number(port) + ", EXCLUDE 127.0.0.1\"";
    if (!extraFlags.isEmpty())
        flags += ' ' + extraFlags;
    if (::geteuid() == 0)
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

// The shared web view environment in `root`.
inline std::shared_ptr<WebViewEnvironmentService> webEngineEnvironment(const QString& root) {
    WebViewEnvironmentService::Options options;
    options.supportFolder = [root] { return root + QStringLiteral("/support"); };
    options.dataFolder = [root]() -> std::optional<QString> { return root + QStringLiteral("/data"); };
    options.brand = QStringLiteral("korvel");
    options.open = [root](QString folder) -> QCoro::Task<std::shared_ptr<WebViewEnvironment>> {
        auto opening = WebEngineEnvironment::open(folder, QStringLiteral("korvel"), root + QStringLiteral("/cache"));
        co_return co_await std::move(opening);
    };
    return std::make_shared<WebViewEnvironmentService>(std::move(options));
}

struct RecordedDownloads final : BrowserMediaDownloads {
    QList<BrowserMediaRecord> media;
    void download(const BrowserMediaRecord& record, const QString&) override { media.append(record); }
};

struct RecordedBreadcrumbs final : Breadcrumbs {
    QList<Json> crumbs;
    void addBreadcrumb(const QString&, const Json& data) override { crumbs.append(data); }
};

struct RecordedExternal final : ExternalBrowser {
    QList<QUrl> opened;
    QCoro::Task<bool> open(QUrl url) override {
        opened.append(url);
        co_return true;
    }
};

// No platform serves a catalog here.
struct NoCatalogSources final : PlatformCatalogSources {
    QCoro::Task<GalleryDlInfo> tiktokPost(QString) override { throw PlatformCatalogFailure(QStringLiteral("none")); }
    QCoro::Task<GalleryDlInfo> tiktokEmbed(QString) override { throw PlatformCatalogFailure(QStringLiteral("none")); }
    QCoro::Task<YtDlpVideoInfo> facebookPage(QString) override { throw PlatformCatalogFailure(QStringLiteral("none")); }
};

// The browser destination over real parts in a shown window; the screen's
// ports that leave the application are recorded.
struct BrowserScreenFixture {
    MemoryStore preferences = makeMemoryStore({});
    std::shared_ptr<BrowserRequestRules> rules =
        std::make_shared<BrowserRequestRules>(SignInPages(SiteDomains{}));
    std::shared_ptr<RecordedDownloads> downloads = std::make_shared<RecordedDownloads>();
    std::shared_ptr<RecordedExternal> external = std::make_shared<RecordedExternal>();
    std::shared_ptr<RecordedBreadcrumbs> breadcrumbs = std::make_shared<RecordedBreadcrumbs>();
    std::shared_ptr<BrowserSwitchNotifier> popups =
        std::make_shared<BrowserSwitchNotifier>(preferences.store, QStringLiteral("browser_popup_block_enabled"));
    std::shared_ptr<BrowserNavigationRequests> requests = std::make_shared<BrowserNavigationRequests>();
    std::unique_ptr<BrowserShortcutController> shortcuts = std::make_unique<BrowserShortcutController>();
    std::unique_ptr<BrowserScreenState> state;
    std::unique_ptr<QQuickView> view;

    // A page answers a script through the view's engine: the view goes
    // only once its tabs' scripts are answered or timed out, or the answer
    // would reach an engine already gone. A loaded machine answers late.
    ~BrowserScreenFixture() {
        if (!state)
            return;
        static_cast<void>(QTest::qWaitFor(
            [this] {
                return std::none_of(state->tabs().cbegin(), state->tabs().cend(), [](const BrowserTab* tab) {
                    return tab->controller() && tab->controller()->awaitsScripts();
                });
            },
            30000));
    }

    // `catalogs` serves the page agent's platform catalogs; by default none does.
    BrowserScreenFixture(std::shared_ptr<WebViewEnvironmentService> environment,
                         std::shared_ptr<YouTubeWebViewSnapshotService> snapshots, bool dark = false,
                         bool active = true, std::shared_ptr<PlatformCatalogSources> catalogs = nullptr) {
        BrowserScreenState::Deps deps;
        deps.environment = std::move(environment);
        deps.rules = rules;
        deps.history = std::make_shared<BrowserHistoryService>(preferences.store);
        deps.bookmarks = std::make_shared<BrowserBookmarkService>(preferences.store);
        deps.searchEngine = std::make_shared<SearchEngineNotifier>(preferences.store);
        deps.popupBlock = popups;
        deps.requests = requests;
        deps.downloads = downloads;
        deps.external = external;
        deps.clock = std::make_shared<SystemClock>();
        deps.breadcrumbs = breadcrumbs;
        deps.youtubeSnapshots = std::move(snapshots);
        deps.pageCatalogs = std::make_shared<WebViewExtensionDownloadService>(
            catalogs ? std::move(catalogs) : std::make_shared<NoCatalogSources>());
        state = std::make_unique<BrowserScreenState>(std::move(deps));
        view = makeView("import QtQuick\nimport Korvel.Browser\nBrowserDestination {}",
                        {{QStringLiteral("browser"), QVariant::fromValue(state.get())},
                         {QStringLiteral("shortcuts"), QVariant::fromValue<QObject*>(shortcuts.get())},
                         {QStringLiteral("active"), active}},
                        QSize(1100, 720));
        if (view) {
            auto* theme = view->engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
            theme->setDark(dark);
            theme->setAnimationsDisabled(true);
        }
    }
};

} // namespace korvel::test
