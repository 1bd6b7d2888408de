#include "features/download_submission/data/download_road.h"
#include "home_road_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Holds a start at the starter until the test releases it.
class HeldStart final : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

} // namespace

class DownloadRoadLifetimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The row of a start that was with the starter when the road went is
    // the caller's all the same; the road, gone, logs and tracks nothing.
    void roadGoneDuringStartLeavesTheRowAndReportsNothing_data() {
        QTest::addColumn<bool>("disposedFirst");
        QTest::newRow("destroyed") << false;
        QTest::newRow("disposed, then destroyed") << true;
    }
    void roadGoneDuringStartLeavesTheRowAndReportsNothing() {
        QFETCH(bool, disposedFirst);
        FakeIntakePorts ports;
        FakeRoad fake([&ports](FakeIntakePorts& services) { ports = services; });
        QStringList reported;
        ports.log = [&reported](LogLevel, const QString& line) { reported.append(line); };
        ports.track = [&reported](const QString& event, const QVariantMap&) { reported.append(event); };
        HeldStart hold;
        int reachedStarter = 0;
        auto starter = std::make_shared<FakeStarter>();
        starter->answer = [&](StartDownloadRequest request) -> QCoro::Task<Result<DownloadEntity>> {
            ++reachedStarter;
            co_await qCoro(&hold, &HeldStart::released);
            co_return Result<DownloadEntity>::success(makeRow(7, DownloadStatus::queued, request.videoInfo.url));
        };
        auto road = std::make_unique<DownloadRoad>(ports.roadPorts(starter, fake.cookieLeases, fake.notices));
        const Quality best = quality(u"720p"_s);
        auto starting = road->startDownloadWithQuality(media(u"https://example.com/a.mp4"_s, {best}), best,
                                                       std::nullopt, {}, fake.fixture.settings);
        QTRY_COMPARE(reachedStarter, 1);
        if (disposedFirst)
            road->dispose();
        road.reset();
        reported.clear();
        Q_EMIT hold.released();
        const DownloadStartResult result = waitTask(std::move(starting));
        QVERIFY(result.started);
        QCOMPARE(result.downloadId, qint64(7));
        QCOMPARE(reported, QStringList());
    }
};

KORVEL_TEST_CLASS(DownloadRoadLifetimeTest);
#include "tst_download_road_lifetime.moc"
