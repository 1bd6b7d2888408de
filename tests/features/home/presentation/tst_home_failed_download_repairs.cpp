#include "../../downloads/presentation/notifier_fixture.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/home_failed_download_repairs.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

const QString kYouTube = QStringLiteral("https://www.youtube.com/watch?v=abc");

QString stored(DownloadErrorCode code) {
    return DownloadErrorCodeX::toStoredMessage(code, QStringLiteral("it broke"));
}

} // namespace

class HomeFailedDownloadRepairsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first state seen repairs nothing, even for rows failed already; a
    // blocked extractor is checked at once and says nothing; the other
    // repairs wait for the change to finish; a row failing again asks for
    // nothing more.
    void repairsFreshFailuresAfterTheChange() {
        NotifierFixture f(
            {makeRow(1, DownloadStatus::failed, kYouTube), makeRow(2, DownloadStatus::downloading, kYouTube),
             makeRow(3, DownloadStatus::downloading, kYouTube),
             makeRow(4, DownloadStatus::downloading, QStringLiteral("https://media.example.com/a.mp4"))});
        f.store->rows[0].errorMessage = stored(DownloadErrorCode::extractorOutdated);
        f.create();
        f.settle();

        QStringList calls;
        HomeFailedDownloadRepairs::Services services;
        services.extractorBlocked = [&] { calls << QStringLiteral("blocked"); };
        services.extractorOutdated = [&] { calls << QStringLiteral("outdated"); };
        services.signIn = [&](const QString& url, qint64 id, bool) {
            calls << QStringLiteral("sign in %1 %2").arg(id).arg(url);
        };
        services.retriedAfterSignIn = [](qint64) { return false; };
        services.repairJsRuntime = [&] { calls << QStringLiteral("deno"); };
        services.showHint = [&](DownloadErrorCode kind, bool error) {
            calls << QStringLiteral("hint %1 %2").arg(toString(kind), error ? "error" : "info");
        };
        const std::shared_ptr<DownloadsNotifier> notifier(f.notifier.get(), [](DownloadsNotifier*) {});
        HomeFailedDownloadRepairs repairs(notifier, services);
        f.settle();
        QVERIFY(calls.isEmpty());

        f.store->setStatus(2, DownloadStatus::failed, stored(DownloadErrorCode::botWall));
        QCOMPARE(calls, QStringList{QStringLiteral("blocked")});
        f.settle();
        QCOMPARE(calls, QStringList{QStringLiteral("blocked")});

        f.store->setStatus(3, DownloadStatus::failed, stored(DownloadErrorCode::jsRuntimeUnavailable));
        QCOMPARE(calls.size(), 1);
        f.settle();
        QCOMPARE(
            calls.mid(1),
            (QStringList{
                QStringLiteral("deno"),
                QStringLiteral("hint %1 error").arg(toString(DownloadErrorCode::jsRuntimeUnavailable))}));

        // Failed already: a new message changes nothing.
        f.store->setStatus(3, DownloadStatus::failed, stored(DownloadErrorCode::loginRequired));
        f.store->setStatus(4, DownloadStatus::failed, stored(DownloadErrorCode::cookieDbLocked));
        f.settle();
        QCOMPARE(
            calls.mid(3),
            QStringList{QStringLiteral("hint %1 error").arg(toString(DownloadErrorCode::cookieDbLocked))});
    }
};

KORVEL_TEST_CLASS(HomeFailedDownloadRepairsTest);
#include "tst_home_failed_download_repairs.moc"
