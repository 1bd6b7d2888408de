#include "core/storage/preferences/memory_store_fixture.h"
#include "features/settings/data/browser_cookie_import_service.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class BrowserCookieImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detectsProfilesAndKeepsTheChoice() {
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral(".config/google-chrome"));
        QDir(home.path()).mkpath(QStringLiteral(".mozilla/firefox"));
        auto m = makeMemoryStore();
        BrowserCookieImportService service(
            m.store, [&](const char* name) { return QByteArray(name) == "HOME" ? home.path() : QString(); });
        QCOMPARE(service.detectInstalled(), QList<BrowserType>({BrowserType::chrome, BrowserType::firefox}));
        QCOMPARE(service.suggestFallbackBrowserChain(),
                 QList<BrowserType>({BrowserType::firefox, BrowserType::chrome}));
        QVERIFY(service.suggestFallbackBrowser() == BrowserType::firefox);

        QCoro::waitFor(service.setSelectedBrowser(BrowserType::chrome));
        QCOMPARE(service.cookiesFromBrowserArg(), QStringLiteral("chrome"));
        QCoro::waitFor(m.store->setString(QStringLiteral("cookie_import_browser"), QStringLiteral("Chrome")));
        QCOMPARE(service.selectedBrowser(), std::nullopt);
        QCoro::waitFor(m.store->setString(QStringLiteral("cookie_import_browser"), QStringLiteral("safari")));
        QCOMPARE(service.cookiesFromBrowserArg(), std::nullopt);
        QVERIFY(m.store->containsKey(QStringLiteral("cookie_import_browser")));
        QCoro::waitFor(service.setSelectedBrowser(std::nullopt));
        QVERIFY(!m.store->containsKey(QStringLiteral("cookie_import_browser")));
    }

    void nothingInstalled() {
        auto m = makeMemoryStore();
        BrowserCookieImportService service(m.store, [](const char*) { return QString(); });
        QVERIFY(service.detectInstalled().isEmpty());
        QCOMPARE(service.suggestFallbackBrowser(), std::nullopt);
    }
};

KORVEL_TEST_CLASS(BrowserCookieImportTest);

#include "tst_browser_cookie_import.moc"
