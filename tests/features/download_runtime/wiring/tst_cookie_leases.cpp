#include "core/auth/cookie_lease_file.h"
#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"
#include "core/utils/async/copied.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString cookieText = QStringLiteral("# Netscape HTTP Cookie File\nexample.org\tFALSE\t/\tTRUE\t0\tsid\t1\n");

// A web view that answers with `answer` ("timeout" throws the time-out) and
// keeps the URLs it was asked for.
struct ScriptedCookieSnapshots final : CookieSnapshots {
    QString answer = cookieText;
    QStringList asked;

    QCoro::Task<std::optional<QString>> netscapeFor(QString url) override {
        asked << url;
        if (answer == QLatin1String("timeout"))
            throw CookieSnapshotTimedOut();
        co_return copied(answer);
    }
};

// A container over that web view.
struct LeaseFixture {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("leases"));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedCookieSnapshots> web = std::make_shared<ScriptedCookieSnapshots>();
    ProviderContainer container{{
        clockProvider.overrideWithShared(clock),
        cookieLeaseDirectoryProvider.overrideWithValue(folder),
        cookieSnapshotForUrlProvider.overrideWithShared(web),
    }};

    CookieLease take(const QString& url = QStringLiteral("https://example.org/v/1")) {
        return waitTask(container.readShared(freshCookieLeasesProvider)->lease(url));
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files); }
};

// The web view's own snapshot as the process binds it, over a cookie store
// that answers only after `readTakes` of the test's time.
struct WebViewFixture {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::chrono::milliseconds readTakes{0};
    ProviderContainer container{{
        clockProvider.overrideWithShared(clock),
        cookieLeaseDirectoryProvider.overrideWithValue(dir.filePath(QStringLiteral("leases"))),
        webViewCookieSnapshotServiceProvider.overrideWithShared(std::make_shared<WebViewCookieSnapshotService>(
            [this](QString) -> QCoro::Task<QList<NativeCookie>> {
                co_await timers->delay(readTakes);
                co_return QList<NativeCookie>{};
            },
            [](const QString& platform) { return platform; }, timers, clock)),
    }};
};

} // namespace

class CookieLeasesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each run gets its own private file, gone once the run lets go of it,
    // though both runs lease the one URL from the one writer.
    void aLeaseIsAPrivateFileForOneRun() {
        LeaseFixture f;
        CookieLease first = f.take();
        QVERIFY(first);
        QFile file(first->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), cookieText);
        QCOMPARE(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
        QVERIFY(first->path().startsWith(f.folder + QLatin1Char('/')));

        CookieLease second = f.take();
        QVERIFY(second && second->path() != first->path());
        QCOMPARE(f.web->asked, QStringList(2, QStringLiteral("https://example.org/v/1")));
        const QString firstPath = first->path();
        first.reset();
        QVERIFY(!QFile::exists(firstPath));
        QCOMPARE(f.files(), QStringList{QFileInfo(second->path()).fileName()});
        second.reset();
        QVERIFY(f.files().isEmpty());
    }

    // The kept lease of a URL is shared by its readers until a sign-in drops
    // it; the file then goes once its last reader lets go, and the next
    // reader writes a new one.
    void aKeptLeaseLivesUntilDroppedAndReleased() {
        LeaseFixture f;
        const QString url = QStringLiteral("https://example.org/p/1");
        const auto kept = [&f, &url] { return waitTask(f.container.readShared(cookiesFileForUrlProvider(url))->future()); };
        CookieLease page = kept();
        QVERIFY(page);
        QCOMPARE(kept(), page);
        const QString path = page->path();
        f.container.invalidate(cookiesFileForUrlProvider(url));
        QVERIFY(QFile::exists(path));
        page.reset();
        QVERIFY(!QFile::exists(path));
        QVERIFY(kept()->path() != path);
        QCOMPARE(f.web->asked.size(), 2);
    }

    void blankCookiesLeaseNothing() {
        LeaseFixture f;
        f.web->answer = QStringLiteral("  \n");
        QVERIFY(!f.take());
        QVERIFY(f.files().isEmpty());
    }

    void aSnapshotTimeOutReachesTheCaller() {
        LeaseFixture f;
        f.web->answer = QStringLiteral("timeout");
        QVERIFY_THROWS_EXCEPTION(CookieSnapshotTimedOut, f.take());
        // The next lease asks again.
        f.web->answer = cookieText;
        QVERIFY(f.take());
    }

    // A web view whose cookies do not come within the read budget holds
    // the start no longer: the time-out reaches the reader.
    void theWebViewsOverrunReachesTheReaderAsATimeOut() {
        WebViewFixture f;
        f.readTakes = 2 * WebViewCookieSnapshotService::readBudget;
        QCoro::Task<CookieLease> taking =
            f.container.readShared(freshCookieLeasesProvider)->lease(QStringLiteral("https://www.youtube.com/watch?v=1"));
        f.timers->advance(WebViewCookieSnapshotService::readBudget);
        QVERIFY_THROWS_EXCEPTION(CookieSnapshotTimedOut, waitTask(std::move(taking)));
        f.timers->advance(f.readTakes);
    }

    // The sweep is the backstop for files a crashed run left: a day old stays, older goes.
    void staleLeasesAreSweptAtTheNextLease() {
        LeaseFixture f;
        privateCookieFolder(f.folder);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(f.clock->now().time_since_epoch()).count());
        const auto leftover = [&f, &now](const QString& name, qint64 ageSeconds) {
            QFile file(QDir(f.folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        };
        leftover(QStringLiteral("korvel_cookie_lease_day.txt"), 86'400);
        leftover(QStringLiteral("korvel_cookie_lease_older.txt"), 86'401);
        leftover(QStringLiteral("notes.txt"), 90'000);
        const CookieLease lease = f.take();
        QVERIFY(lease);
        QStringList left = f.files();
        left.removeAll(QFileInfo(lease->path()).fileName());
        left.sort();
        QCOMPARE(left, (QStringList{"korvel_cookie_lease_day.txt", "notes.txt"}));
    }
};

KORVEL_TEST_CLASS(CookieLeasesTest);
#include "tst_cookie_leases.moc"
