/*
 * Runs the sign-in dialog in a real Qt WebEngine against one local HTTP server that answers for
 * every host name. Cookies enter the profile's store from the server's Set-Cookie headers, from
 * page scripts or from direct writes, and are read back through the extractor, the snapshot
 * service or the dialog's own validation. The tests share one environment and profile, and nothing
 * clears the cookies between them. The set-up order matters: WebEngine is initialised before the
 * application object, and the server's port must be known before the Chromium flags are set, which
 * in turn comes before the profile opens.
 */
#include "core/auth/native_cookie_extractor.h"
#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/services/web_view/engine/web_engine_environment.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/site_sign_in/presentation/platform_login_dialog.h"
#include "support/local_http_server.h"
#include "support/source_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkCookie>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWebEngineProfile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <httplib.h>
#include <unistd.h>

// These QML modules are static plugins. Without the imports the linker can leave them out, and the
// dialog's QML would then fail to load its types.
Q_IMPORT_QML_PLUGIN(Korvel_SiteSignInPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Qt WebEngine shares its graphics context with Qt Quick only when it is set
// up before the application object; the test's main makes that object.
void prepareWebEngine()
{
    // The software renderer draws Qt Quick without a GPU, so the windows and their screenshots
    // also work on a machine that has none.
    qputenv("QT_QUICK_BACKEND", "software");
    // Root cannot run Chromium's sandbox; this test process only turns it off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
}
// Runs the function during static initialisation, before main(), which is how it comes ahead of
// the application object. For the same reason it must not use other global objects, whose
// initialisation may not have happened yet.
Q_CONSTRUCTOR_FUNCTION(prepareWebEngine)

SiteDomains localDomains()
{
    // The .test ending is reserved for testing, so these names cannot clash with a real site. No
    // name for bilibili is set here; its test uses bilibili.com itself, which the resolver rule
    // sends to the local server like any other host.
    SiteDomains d;
    d.youtube = u"youtube.test"_s;
    d.google = u"google.test"_s;
    d.googleAccounts = u"accounts.google.test"_s;
    d.googleAccountManagement = u"myaccount.google.test"_s;
    d.googleVietnam = u"google.test.vn"_s;
    d.googleApis = u"googleapis.test"_s;
    d.instagram = u"instagram.test"_s;
    d.facebook = u"facebook.test"_s;
    d.tiktok = u"tiktok.test"_s;
    d.bytedance = u"bytedance.test"_s;
    d.twitter = u"twitter.test"_s;
    d.x = u"x.test"_s;
    d.reddit = u"reddit.test"_s;
    d.pinterest = u"pinterest.test"_s;
    d.douyin = u"douyin.test"_s;
    return d;
}

// A missing text and one that holds only comments both give an empty list. Lines that start with #
// are dropped, which would also drop a cookie written with the "#HttpOnly_" prefix; the snapshot
// test expects its HttpOnly cookie as a plain line.
QStringList dataLines(const std::optional<QString>& text)
{
    QStringList lines;
    if (text) {
        for (const QString& line : text->split(u'\n')) {
            if (!line.isEmpty() && !line.startsWith(u'#'))
                lines.append(line);
        }
    }
    return lines;
}

// The value is built from the name, so an expected line can be written down directly: SAPISID
// carries value-of-SAPISID. No expiry date is set, which makes it a session cookie unless the test
// adds one.
QNetworkCookie storeCookie(const char* name, const QString& domain, bool httpOnly = false, bool secure = false)
{
    QNetworkCookie cookie(name, "value-of-" + QByteArray(name));
    cookie.setDomain(domain);
    cookie.setPath(u"/"_s);
    cookie.setHttpOnly(httpOnly);
    cookie.setSecure(secure);
    return cookie;
}

} // namespace

class WebEngineSignInTest : public QObject {
    Q_OBJECT

    test::LocalHttpServer m_server;
    // Declared above the environment because members are destroyed in reverse order: the
    // environment is let go before the folder that holds its profile is deleted.
    QTemporaryDir m_root;
    std::shared_ptr<WebViewEnvironmentService> m_environment;
    std::shared_ptr<NativeCookieExtractor> m_extractor;
    std::shared_ptr<QtTimerSource> m_timers = std::make_shared<QtTimerSource>();
    std::shared_ptr<SystemClock> m_clock = std::make_shared<SystemClock>();
    // Its reading function holds a plain pointer to the extractor, so it stands below m_extractor
    // and is destroyed before it.
    std::unique_ptr<WebViewCookieSnapshotService> m_snapshots;
    QStringList m_toasts;

    QWebEngineCookieStore* store() const
    {
        // The cast is unchecked. It holds because the open function set in initTestCase() creates
        // nothing but a WebEngineEnvironment, and it needs that set-up to have succeeded.
        auto* environment = static_cast<WebEngineEnvironment*>(m_environment->environment().get());
        return environment->webEngineProfile()->cookieStore();
    }

    QStringList namesFor(const QString& domain)
    {
        QStringList names;
        for (const NativeCookie& cookie : test::waitTask(m_extractor->getCookiesForDomain(domain)))
            names.append(cookie.name);
        // Sorting makes the list comparable whatever order the store answers in. The order is by
        // character code: capitals, then the underscore, then small letters, so "__Secure-1PSIDTS"
        // comes after "SAPISID" and before "hostonly".
        names.sort();
        return names;
    }

    PlatformLoginDialogOptions options()
    {
        PlatformLoginDialogOptions options;
        options.environment = m_environment;
        // The reading function keeps its own share of the extractor, so the extractor lives as
        // long as the dialog's services do.
        std::shared_ptr<NativeCookieExtractor> extractor = m_extractor;
        options.services.readCookies = [extractor](QString domain) {
            return extractor->getCookiesForDomain(std::move(domain));
        };
        // The page rules have to know the same .test names as the extractor, or the local pages
        // would not be recognised as sign-in or success pages.
        options.services.pages = SignInPages(localDomains());
        options.services.timers = m_timers;
        options.services.clock = m_clock;
        options.services.toast = [this](bool warning, QString text) {
            m_toasts.append((warning ? u"warning:"_s : u"success:"_s) + text);
        };
        return options;
    }

    static void serve(httplib::Server& server)
    {
        // One handler serves each path on each host. The path and host appear in the page, so a
        // screenshot shows what was loaded.
        server.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
            const std::string host = request.get_header_value("Host");
            std::string body = "<html><head><title>" + request.path + "</title></head><body><p>" + host + request.path +
                               "</p>";
            if (request.path == "/groups") {
                // This page gives only one of Facebook's markers, so a validation after it must
                // fail for lack of "xs". The script adds a cookie that the page itself can read.
                response.set_header("Set-Cookie", "c_user=42; Domain=facebook.test; Path=/");
                body += "<script>document.cookie = 'seen=1; path=/';</script>";
            } else if (request.path == "/home.php") {
                // "xs" is HttpOnly, so the page's document.cookie cannot show it and the dialog
                // can find it only by reading the store.
                response.set_header("Set-Cookie", "xs=abc%3A1; Domain=facebook.test; Path=/; HttpOnly");
            } else if (host.rfind("www.bilibili.com", 0) == 0) {
                // Comparing only the start of the Host header also accepts a host that is followed
                // by a port number.
                response.set_header("Set-Cookie", "SESSDATA=s; Domain=bilibili.com; Path=/; HttpOnly");
            }
            response.set_content(body + "</body></html>", "text/html");
        });
    }

    // The parameters are taken by value because the coroutine outlives the call that starts it,
    // and references would dangle after its first suspension. The shared result stays empty until
    // the dialog has answered, so "still open" differs from "closed without a sign-in".
    static QCoro::Task<> runSignIn(QPointer<QObject> context, QString platform, QString url,
                                   PlatformLoginDialogOptions options, std::shared_ptr<std::optional<bool>> result,
                                   bool explainFirst = false)
    {
        auto showing =
            showPlatformLoginDialog(context, std::move(platform), std::move(url), explainFirst, std::move(options));
        const bool signedIn = co_await std::move(showing);
        *result = signedIn;
    }

    // Opens the dialog, hands its controller and web view to drive, and waits for the answer. The
    // dialog must be about to finish when drive returns, as the wait after it is 20 seconds. A
    // dialog that is never found, or one that does not answer in time, gives nullopt, which
    // matches neither true nor false in the caller's comparison.
    std::optional<bool> signIn(QQuickView& view, const QString& platform, const QString& url,
                               const std::function<void(QObject* controller, QObject* webView)>& drive)
    {
        auto result = std::make_shared<std::optional<bool>>();
        auto running = runSignIn(view.rootObject(), platform, url, options(), result);
        QObject* dialog = nullptr;
        // On failure the QTRY macros leave the enclosing function with a plain return, which does
        // not compile where a value has to be returned. The void lambda takes that return; the
        // failure is still recorded, but execution goes on, so the null check below is needed.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((dialog = view.contentItem()->findChild<QObject*>(u"platform-login-dialog"_s))
                                         && dialog->property("opened").toBool(),
                                     10000);
        }();
        if (!dialog)
            return std::nullopt;
        auto* controller = qvariant_cast<QObject*>(dialog->property("controller"));
        QObject* webView = view.contentItem()->findChild<QObject*>(u"platform-login-web-view"_s);
        drive(controller, webView);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 20000); }();
        return *result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server is started first because the resolver rule below contains its port.
        serve(m_server.server());
        m_server.start();
        // Every host name resolves to the test's server on 127.0.0.1.
        QByteArray flags = "--disable-gpu --no-proxy-server --host-resolver-rules=\"MAP * 127.0.0.1:"
            + QByteArray::number(m_server.port()) + "\"";
        if (::geteuid() == 0)
            flags += " --no-sandbox";
        // Chromium reads its flags when the engine starts, so they must be in place before init()
        // opens the profile; set later they would have no effect and the host names would go to
        // the real network.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

        WebViewEnvironmentService::Options options;
        // The path is copied into each function below, since the service keeps and calls them
        // after this method has returned.
        const QString root = m_root.path();
        options.supportFolder = [root] { return root + u"/support"_s; };
        options.dataFolder = [root]() -> std::optional<QString> { return root + u"/data"_s; };
        options.brand = u"korvel"_s;
        options.open = [root](QString folder) -> QCoro::Task<std::shared_ptr<WebViewEnvironment>> {
            auto opening = WebEngineEnvironment::open(folder, u"korvel"_s, root + u"/cache"_s);
            co_return co_await std::move(opening);
        };
        m_environment = std::make_shared<WebViewEnvironmentService>(std::move(options));
        test::waitTask(m_environment->init());
        QVERIFY(m_environment->environment());
        // The profile has to lie under the data folder, not the support folder, with the brand as
        // its last part.
        QCOMPARE(m_environment->environment()->profileFolder(), root + u"/data/Dunvale/WebEngine/korvel"_s);
        // The extractor gets a weak pointer so that it does not keep the environment alive. The
        // class holds the environment for the whole run, so lock() finds it whenever a test reads
        // cookies.
        std::weak_ptr<WebViewEnvironmentService> environment = m_environment;
        m_extractor = std::make_shared<NativeCookieExtractor>(
            [environment]() -> QCoro::Task<std::shared_ptr<WebViewCookieManager>> {
                auto reading = environment.lock()->cookieManager();
                co_return co_await std::move(reading);
            },
            localDomains());
        // Gives the snapshot service the step from a platform to the domain whose cookies are
        // read. It is what lets a youtube.com address below be answered from the youtube.test
        // cookies.
        const SiteDomains domains = localDomains();
        NativeCookieExtractor* extractor = m_extractor.get();
        m_snapshots = std::make_unique<WebViewCookieSnapshotService>(
            [extractor](QString domain) { return extractor->getCookiesForDomain(std::move(domain)); },
            [domains](const QString& platform) { return domains.snapshotReadDomain(platform); }, m_timers, m_clock);
    }

    void cleanupTestCase() { m_server.stop(); }

    void cookiesInjectedThroughTheProfileStore()
    {
        const QUrl origin(u"https://www.youtube.test/"_s);
        // The only cookie here with an expiry date. The same number comes back in the fifth column
        // of its Netscape line, while the session cookies show 0 there.
        QNetworkCookie login = storeCookie("LOGIN_INFO", u".youtube.test"_s, true, true);
        login.setExpirationDate(QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC));
        store()->setCookie(login, origin);
        store()->setCookie(storeCookie("SAPISID", u".youtube.test"_s, false, true), origin);
        store()->setCookie(storeCookie("__Secure-1PSIDTS", u".youtube.test"_s, true, true), origin);
        QNetworkCookie hostOnly("hostonly", "h");
        hostOnly.setPath(u"/"_s);
        store()->setCookie(hostOnly, origin);
        QNetworkCookie deeper = storeCookie("deeper", u".youtube.test"_s);
        // A cookie for /feed is not sent with a request for the root path, so "deeper" must be
        // missing from the lists of names below.
        deeper.setPath(u"/feed"_s);
        store()->setCookie(deeper, origin);
        // The counterpart of "hostonly" on another host of the same site: each host must see the
        // shared .youtube.test cookies and only its own host cookie.
        QNetworkCookie mobile("mobile", "m");
        mobile.setPath(u"/"_s);
        store()->setCookie(mobile, QUrl(u"https://m.youtube.test/"_s));

        // The store takes each cookie in its own time, and one host's cookies
        // having arrived says nothing of another's: each host read below waits.
        QTRY_COMPARE_WITH_TIMEOUT(namesFor(u"www.youtube.test"_s),
                                  (QStringList{u"LOGIN_INFO"_s, u"SAPISID"_s, u"__Secure-1PSIDTS"_s, u"hostonly"_s}),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(namesFor(u"m.youtube.test"_s),
                                  (QStringList{u"LOGIN_INFO"_s, u"SAPISID"_s, u"__Secure-1PSIDTS"_s, u"mobile"_s}),
                                  10000);
        const auto cookies = test::waitTask(m_extractor->getCookiesForDomain(u"www.youtube.test"_s));
        const auto loginRead = std::find_if(cookies.cbegin(), cookies.cend(),
                                            [](const NativeCookie& c) { return c.name == u"LOGIN_INFO"; });
        QVERIFY(loginRead->httpOnly && loginRead->isSecure);
        QCOMPARE(loginRead->domain, u".youtube.test"_s);

        // The address only selects the platform; its cookies are then read from the local domain
        // that belongs to that platform.
        const auto text = test::waitTask(m_snapshots->netscapeForUrl(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s));
        QVERIFY(text && text->startsWith(u"# Netscape HTTP Cookie File\n"_s));
        QStringList lines = dataLines(text);
        lines.sort();
        // The second column is TRUE for a domain cookie and FALSE for a host-only one, and the
        // fourth tells whether the cookie is Secure. "__Secure-1PSIDTS" is in the store for this
        // host too, but the text must leave it out.
        QCOMPARE(lines, (QStringList{u".youtube.test\tTRUE\t/\tTRUE\t0\tSAPISID\tvalue-of-SAPISID"_s,
                                     u".youtube.test\tTRUE\t/\tTRUE\t1900000000\tLOGIN_INFO\tvalue-of-LOGIN_INFO"_s,
                                     u"www.youtube.test\tFALSE\t/\tFALSE\t0\thostonly\th"_s}));

        // A handoff speaks for the hosts of its own site only.
        const QStringList handoff{u"https://m.youtube.test/v.mp4"_s, u"https://www.facebook.test/"_s};
        // The second argument names the site that the handoff belongs to. The m.youtube.test
        // address is part of it and brings its host cookie along; with no site named, the same
        // addresses get no text at all.
        const auto handed = test::waitTask(m_snapshots->netscapeForRequestUrls(handoff, u"www.youtube.test"_s));
        QVERIFY(dataLines(handed).join(u'\n').contains(u"m.youtube.test\tFALSE\t/\tFALSE\t0\tmobile\tm"_s));
        QVERIFY(!test::waitTask(m_snapshots->netscapeForRequestUrls(handoff, std::nullopt)));

        // Removing a marker from the store ends the site's answer.
        store()->deleteCookie(storeCookie("SAPISID", u".youtube.test"_s, false, true), origin);
        // LOGIN_INFO is still in the store, but without SAPISID the markers are incomplete and the
        // answer becomes nullopt. The deletion is asynchronous, so the check is repeated until it
        // shows.
        QTRY_VERIFY_WITH_TIMEOUT(
            !test::waitTask(m_snapshots->netscapeForUrl(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s)), 10000);
    }

    void signInDialogOnALocalPage()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent root(view.engine());
        // A bare Item is enough as the root object: the dialog needs only a window to appear in
        // and an object to be opened from. It is built from text, so no QML file has to exist for
        // it.
        root.setData("import QtQuick\nItem { width: 1100; height: 860 }", QUrl());
        view.setContent(QUrl(), &root, root.create());
        view.resize(1100, 860);
        view.show();
        m_toasts.clear();

        const auto result = signIn(view, u"facebook"_s, u"http://www.facebook.test/login"_s,
                                   [&](QObject* controller, QObject* webView) {
            // Waits for the first page to finish loading, so that the status changes seen later
            // come from this test's own steps.
            QTRY_COMPARE_WITH_TIMEOUT(controller->property("loading").toBool(), false, 20000);
            QCOMPARE(controller->property("status").toInt(), int(PlatformLoginController::WaitingForLogin));
            // Done on the sign-in page only tells the user to finish.
            QObject* done = view.contentItem()->findChild<QObject*>(u"platform-login-done"_s);
            // Sends the button's own signal, so the connection from the QML button to the
            // controller is tested as well.
            QVERIFY(QMetaObject::invokeMethod(done, "clicked"));
            QCOMPARE(m_toasts.size(), 1);
            QVERIFY(m_toasts.first().startsWith(u"warning:"_s));

            // A signed-in page without the session cookie "xs" is no sign-in.
            webView->setProperty("url", QUrl(u"http://www.facebook.test/groups"_s));
            // The load alone starts this validation; nobody presses Done. "c_user" has arrived by
            // then, but "xs" has not.
            QTRY_COMPARE_WITH_TIMEOUT(controller->property("status").toInt(), int(PlatformLoginController::Failed),
                                      20000);
            // This test installs no translations, so the message is only checked for being there,
            // not for its wording.
            QVERIFY(!controller->property("errorMessage").toString().isEmpty());
            // The picture is left in the temporary folder for looking at by eye; no check depends
            // on it.
            view.grabWindow().save(QDir::temp().filePath(u"korvel-sign-in-failed.png"_s));

            // A failed validation must not end the dialog: the next success page validates again
            // and now finds "xs" next to the "c_user" still in the store. signIn() waits for that
            // result after this function returns.
            webView->setProperty("url", QUrl(u"http://www.facebook.test/home.php"_s));
        });
        QCOMPARE(result, std::optional<bool>(true));
        QVERIFY(m_toasts.last().startsWith(u"success:"_s));
        const auto cookies = test::waitTask(m_extractor->getCookiesForDomain(u"facebook.test"_s));
        const auto xs = std::find_if(cookies.cbegin(), cookies.cend(), [](const NativeCookie& c) { return c.name == u"xs"; });
        // Shows that the HttpOnly flag survives the way from the response header through the store
        // to the extractor.
        QVERIFY(xs != cookies.cend() && xs->httpOnly);
        // The answer can arrive before the dialog's objects are gone, so their removal is polled
        // for as well.
        QTRY_VERIFY(!view.contentItem()->findChild<QObject*>(u"platform-login-dialog"_s));
    }

    void doneValidatesASiteWithoutMarkers()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent root(view.engine());
        root.setData("import QtQuick\nItem { width: 900; height: 700 }", QUrl());
        view.setContent(QUrl(), &root, root.create());
        view.resize(900, 700);
        view.show();
        const auto result = signIn(view, u"bilibili"_s, u"http://www.bilibili.com/"_s,
                                   [&](QObject* controller, QObject*) {
            QTRY_COMPARE_WITH_TIMEOUT(controller->property("loading").toBool(), false, 20000);
            view.grabWindow().save(QDir::temp().filePath(u"korvel-sign-in-page.png"_s));
            // A finished load does not mean its cookie has reached the store yet.
            QTRY_VERIFY_WITH_TIMEOUT(namesFor(u"bilibili.com"_s).contains(u"SESSDATA"_s), 10000);
            // Calls the controller directly, not the button. This site has no success page to
            // start a validation, so the dialog would stay open without this call.
            QVERIFY(QMetaObject::invokeMethod(controller, "donePressed"));
        });
        QCOMPARE(result, std::optional<bool>(true));
    }

    void closingTheDialogIsNoSignIn()
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent root(view.engine());
        root.setData("import QtQuick\nItem { width: 900; height: 700 }", QUrl());
        view.setContent(QUrl(), &root, root.create());
        view.show();
        // The dialog is closed as soon as it has opened, without waiting for the page to load, so
        // closing must also work during a load.
        const auto result = signIn(view, u"reddit"_s, u"http://www.reddit.test/login"_s, [&](QObject*, QObject*) {
            QObject* close = view.contentItem()->findChild<QObject*>(u"platform-login-close"_s);
            QVERIFY(QMetaObject::invokeMethod(close, "clicked"));
        });
        // The result has to be false and not just empty: an empty one would mean that the dialog
        // never answered.
        QCOMPARE(result, std::optional<bool>(false));
    }

    // The explanation before a sign-in names the site in the points that
    // speak of it; "Not now" is no sign-in.
    void theExplanationNamesTheSite()
    {
        const QString assets = test::sourceFolder() + u"/assets/translations"_s;
        auto preferences = test::waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        auto english = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets), preferences);
        test::waitTask(english->initialise(u"en_US"_s));
        AppLocalizations::install(english);
        // The guard also runs when a failed check returns early, so the global translations never
        // leak into another test. It is declared before the view and therefore runs after the view
        // and its bindings are gone.
        const auto uninstall = qScopeGuard([] { AppLocalizations::install(nullptr); });

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent root(view.engine());
        root.setData("import QtQuick\nItem { width: 700; height: 600 }", QUrl());
        view.setContent(QUrl(), &root, root.create());
        view.show();
        auto result = std::make_shared<std::optional<bool>>();
        // Starts the coroutine directly, since signIn() waits for the sign-in dialog and here the
        // explanation comes first.
        auto running = runSignIn(view.rootObject(), u"facebook"_s, u"http://www.facebook.test/login"_s, options(),
                                 result, true);
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = view.contentItem()->findChild<QObject*>(u"login-rationale-dialog"_s))
                    && dialog->property("opened").toBool());
        // The points are the repeater's, which their items' tree holds, not the dialog's children.
        QStringList texts;
        // Collects the texts from the tree of visual items, calling itself for each child; a
        // lambda needs the std::function to name itself. isVisible() is also false below a hidden
        // parent, so only texts the user can see are collected.
        const std::function<void(const QQuickItem*)> read = [&](const QQuickItem* item) {
            if (item->isVisible() && item->metaObject()->indexOfProperty("text") >= 0)
                texts << item->property("text").toString();
            for (const QQuickItem* child : item->childItems())
                read(child);
        };
        read(view.contentItem());
        // The first two sentences must carry the site's name, and the last two hold for any site.
        // Each text is compared whole, so a placeholder left unfilled would fail the check.
        for (const QString& point :
             {u"\U0001F511"_s, u"You type your password on the Facebook page itself; we never see or store it."_s,
              u"\U0001F36A"_s, u"Only the sign-in cookies for Facebook are kept, encrypted on this computer."_s,
              u"Nothing is uploaded. Your sign-in never leaves this computer."_s,
              u"You can remove the sign-in at any time in Settings."_s})
            QVERIFY2(texts.contains(point), qPrintable(texts.join(u" | ")));

        QVERIFY(QMetaObject::invokeMethod(view.contentItem()->findChild<QObject*>(u"login-rationale-not-now"_s),
                                          "clicked"));
        QTRY_VERIFY(result->has_value());
        // "Not now" gives the same false as closing the sign-in dialog, so a caller handles both
        // in one way.
        QCOMPARE(*result, std::optional<bool>(false));
    }
};

KORVEL_TEST_CLASS(WebEngineSignInTest);
#include "tst_web_engine_sign_in.moc"
