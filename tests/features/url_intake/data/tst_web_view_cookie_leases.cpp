#include "core/errors/app_exception.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/settings/data/browser_cookie_import_service.h"
#include "features/download_submission/data/web_view_cookie_leases.h"
#include "support/task_wait.h"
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

// Writes a lease for each URL asked; an empty answer leases nothing and
// "fail" throws.
struct ScriptedLeases final : FreshCookieLeases {
    QString folder;
    QString answer;
    mutable QStringList asked;

    ScriptedLeases(QString leaseFolder, QString leaseAnswer)
        : folder(std::move(leaseFolder))
        , answer(std::move(leaseAnswer)) {}

    QCoro::Task<CookieLease> lease(QString url) const override {
        asked << url;
        if (answer == "fail"_L1)
            throw AppException::storage(u"cookie folder refused"_s);
        if (answer.isEmpty())
            co_return CookieLease();
        co_return CookieLease(CookieLeaseFile::create(folder, answer + url));
    }
};

void makeFile(const QString& home, const QString& relative) {
    const QString path = QDir(home).filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The leases over those above, with chrome, firefox and brave holding
// cookies under a private home folder.
struct LeasesFixture {
    QTemporaryDir home;
    std::shared_ptr<ScriptedLeases> written = std::make_shared<ScriptedLeases>(home.filePath(u"leases"_s), u"cookies of "_s);
    MemoryStore preferences = makeMemoryStore();
    std::shared_ptr<BrowserCookieImportService> browsers;
    WebViewCookieLeases leases;

    LeasesFixture()
        : browsers(std::make_shared<BrowserCookieImportService>(
              preferences.store,
              [this](const char* name) { return QByteArray(name) == "HOME" ? home.path() : QString(); }))
        , leases(written, browsers) {
        makeFile(home.path(), u".config/google-chrome/Default/Cookies"_s);
        makeFile(home.path(), u".mozilla/firefox/a1.default/cookies.sqlite"_s);
        makeFile(home.path(), u".config/BraveSoftware/Brave-Browser/Default/Cookies"_s);
    }

    CookieLease take(const QString& url) { return waitTask(leases.leaseFor(url)); }
};

QString contentOf(const CookieLease& lease) {
    QFile file(lease->path());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class WebViewCookieLeasesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every lease is written anew, so an extraction and the start after it
    // each hold their own file, and what the web view answers now is what
    // the next lease carries.
    void eachLeaseIsWrittenAnew() {
        LeasesFixture f;
        const QString url = u"https://example.org/v/1"_s;
        CookieLease extraction = f.take(url);
        CookieLease start = f.take(url);
        QVERIFY(extraction && start);
        QVERIFY(extraction->path() != start->path());
        QCOMPARE(contentOf(start), u"cookies of "_s + url);
        QCOMPARE(f.written->asked, QStringList({url, url}));

        const QString firstPath = extraction->path();
        extraction.reset();
        QVERIFY(!QFile::exists(firstPath));
        QVERIFY(QFile::exists(start->path()));

        f.written->answer.clear();
        QVERIFY(!f.take(url));
    }

    // A lease that cannot be written reaches the caller, and the next one
    // is written anew.
    void aFailedLeaseReachesTheCaller() {
        LeasesFixture f;
        f.written->answer = u"fail"_s;
        QVERIFY_THROWS_EXCEPTION(AppException, f.take(u"https://example.org/v/2"_s));
        f.written->answer = u"again "_s;
        const CookieLease lease = f.take(u"https://example.org/v/2"_s);
        QVERIFY(lease);
        QCOMPARE(contentOf(lease), u"again https://example.org/v/2"_s);
    }

    // The tools read a browser's cookies only once the user chose one that
    // holds cookies; its fallbacks are the other such browsers.
    void theChosenBrowserAndItsFallbacks_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QStringList>("fallbacks");
        QTest::newRow("none chosen") << QString() << QString() << QStringList();
        QTest::newRow("chrome") << u"chrome"_s << u"chrome"_s << QStringList({u"firefox"_s, u"brave"_s});
        QTest::newRow("firefox") << u"firefox"_s << u"firefox"_s << QStringList({u"brave"_s, u"chrome"_s});
        QTest::newRow("chosen but without cookies") << u"vivaldi"_s << QString() << QStringList();
    }
    void theChosenBrowserAndItsFallbacks() {
        QFETCH(QString, chosen);
        QFETCH(QString, browser);
        QFETCH(QStringList, fallbacks);
        LeasesFixture f;
        if (!chosen.isEmpty())
            waitTask(f.preferences.store->setString(u"cookie_import_browser"_s, chosen));
        QCOMPARE(f.leases.fromBrowser(), browser.isEmpty() ? std::nullopt : std::optional(browser));
        QCOMPARE(f.leases.fromBrowserFallbackChain(), fallbacks);
        QVERIFY(f.written->asked.isEmpty());
    }
};

KORVEL_TEST_CLASS(WebViewCookieLeasesTest);
#include "tst_web_view_cookie_leases.moc"
