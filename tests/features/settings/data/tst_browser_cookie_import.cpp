/*
 * Checks which browsers are found in a home folder and how the user's choice becomes the argument
 * for yt-dlp. Each test builds a temporary home with empty files in the places where browsers keep
 * their cookies, and passes it to the service through a replaced environment lookup. The choice
 * lives in a memory store under one key, which the tests also write directly to bring in values
 * the service would not have stored itself.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/settings/data/browser_cookie_import_service.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// Makes an empty file along with its parent folders, which is enough because detection looks at
// where files are and not at what they hold. A failed check leaves only this helper; the calling
// test goes on but is marked as failed.
void makeFile(const QString& home, const QString& relative) {
    const QString path = QDir(home).filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class BrowserCookieImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detectsProfilesAndKeepsTheChoice() {
        QTemporaryDir home;
        makeFile(home.path(), QStringLiteral(".config/google-chrome/Default/Cookies"));
        makeFile(home.path(), QStringLiteral(".mozilla/firefox/a1.default-release/cookies.sqlite"));
        auto m = makeMemoryStore();
        // Only HOME has a value here and every other variable reads as empty, so the real user's
        // browsers cannot slip into the result.
        BrowserCookieImportService service(
            m.store, [&](const char* name) { return QByteArray(name) == "HOME" ? home.path() : QString(); });
        QCOMPARE(service.detectInstalled(), QList<BrowserType>({BrowserType::chrome, BrowserType::firefox}));
        // The order differs from the detected one: Firefox comes ahead of Chrome as a fallback,
        // and the single suggestion is the head of this chain.
        QCOMPARE(service.suggestFallbackBrowserChain(),
                 QList<BrowserType>({BrowserType::firefox, BrowserType::chrome}));
        QVERIFY(service.suggestFallbackBrowser() == BrowserType::firefox);

        QCoro::waitFor(service.setSelectedBrowser(BrowserType::chrome));
        QCOMPARE(service.cookiesFromBrowserArg(), QStringLiteral("chrome"));
        // Stored names are matched by exact case, so the capital letter makes this no choice at
        // all.
        QCoro::waitFor(m.store->setString(QStringLiteral("cookie_import_browser"), QStringLiteral("Chrome")));
        QCOMPARE(service.selectedBrowser(), std::nullopt);
        // A name that yields no argument is still left in the store: reading does not clean up.
        // Only setting an empty choice removes the key, as the last two lines show.
        QCoro::waitFor(m.store->setString(QStringLiteral("cookie_import_browser"), QStringLiteral("safari")));
        QCOMPARE(service.cookiesFromBrowserArg(), std::nullopt);
        QVERIFY(m.store->containsKey(QStringLiteral("cookie_import_browser")));
        QCoro::waitFor(service.setSelectedBrowser(std::nullopt));
        QVERIFY(!m.store->containsKey(QStringLiteral("cookie_import_browser")));
    }

    // A browser counts only once a profile holds its cookie store: an empty
    // folder would fail every download that names it.
    void aBrowserNeedsAProfileWithCookies_data() {
        // Each row lists the files to create and the browsers that must then be found.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<BrowserType>>("detected");
        using List = QList<BrowserType>;
        QTest::newRow("empty firefox folder") << QStringList{u".mozilla/firefox/profiles.ini"_s} << List{};
        QTest::newRow("firefox profile without cookies")
            << QStringList{u".mozilla/firefox/a1.default/prefs.js"_s} << List{};
        QTest::newRow("firefox profile")
            << QStringList{u".mozilla/firefox/a1.default/cookies.sqlite"_s} << List{BrowserType::firefox};
        // Firefox keeps its store inside a profile folder, so one directly beside the profiles
        // does not count.
        QTest::newRow("firefox store at the top")
            << QStringList{u".mozilla/firefox/cookies.sqlite"_s} << List{};
        QTest::newRow("empty chromium folder") << QStringList{u".config/chromium/Local State"_s} << List{};
        // Chromium's store may lie one level deeper, in the profile's Network folder, and the
        // profile need not be called Default.
        QTest::newRow("chromium network store")
            << QStringList{u".config/chromium/Profile 1/Network/Cookies"_s} << List{BrowserType::chromium};
        QTest::newRow("opera folder is the profile")
            << QStringList{u".config/opera/Cookies"_s} << List{BrowserType::opera};
        // Creating x below it turns Cookies into a folder, so a check for mere existence would
        // wrongly pass.
        QTest::newRow("cookie store that is a folder")
            << QStringList{u".config/vivaldi/Default/Cookies/x"_s} << List{};
    }
    void aBrowserNeedsAProfileWithCookies() {
        QFETCH(QStringList, files);
        QFETCH(QList<BrowserType>, detected);
        QTemporaryDir home;
        for (const QString& file : files)
            makeFile(home.path(), file);
        auto m = makeMemoryStore();
        BrowserCookieImportService service(
            m.store, [&](const char* name) { return QByteArray(name) == "HOME" ? home.path() : QString(); });
        QCOMPARE(service.detectInstalled(), detected);
        // Firefox is chosen in every row, but the argument appears only in those where it was also
        // detected: a stored choice alone is not enough.
        QCoro::waitFor(
            m.store->setString(QStringLiteral("cookie_import_browser"), QStringLiteral("firefox")));
        QCOMPARE(service.cookiesFromBrowserArg().has_value(), detected.contains(BrowserType::firefox));
    }

    void nothingInstalled() {
        auto m = makeMemoryStore();
        // With an empty HOME there is no place to search, which must give an empty list and no
        // suggestion.
        BrowserCookieImportService service(m.store, [](const char*) { return QString(); });
        QVERIFY(service.detectInstalled().isEmpty());
        QCOMPARE(service.suggestFallbackBrowser(), std::nullopt);
    }
};

KORVEL_TEST_CLASS(BrowserCookieImportTest);

#include "tst_browser_cookie_import.moc"
