#include "features/download_submission/data/download_road.h"
#include "home_road_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

Q_DECLARE_METATYPE(korvel::BatchDownloadPlan)
Q_DECLARE_METATYPE(std::optional<korvel::VideoPlatform>)

class DownloadRoadPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A plan started with a playlist placement carries it on its request to
    // the starter: a lone quality's one row, a configuration's first output
    // that starts (one row stands for the item in its group), and none when
    // the plan has no placement.
    void aPlanCarriesItsPlacementToItsRows_data() {
        QTest::addColumn<BatchDownloadPlan>("plan");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<int>("firstStartFails");
        QTest::addColumn<QList<bool>>("carried");
        DownloadConfig two;
        two.selectedQualities = {quality(u"720p"_s), quality(u"480p"_s)};
        QTest::newRow("a lone quality") << BatchDownloadPlan::forQuality(std::nullopt, quality(u"720p"_s)) << true
                                        << 0 << QList<bool>{true};
        QTest::newRow("a configuration's outputs") << BatchDownloadPlan::forConfig(two) << true << 0
                                                   << QList<bool>{true, false};
        QTest::newRow("the first output fails to start")
            << BatchDownloadPlan::forConfig(two) << true << 1 << QList<bool>{true, true};
        QTest::newRow("without a placement") << BatchDownloadPlan::forConfig(two) << false << 0
                                             << QList<bool>{false, false};
    }
    void aPlanCarriesItsPlacementToItsRows() {
        QFETCH(BatchDownloadPlan, plan);
        QFETCH(bool, placed);
        QFETCH(int, firstStartFails);
        QFETCH(QList<bool>, carried);
        FakeRoad road;
        int calls = 0;
        road.starter->answer = [&road, &calls, firstStartFails](
                                   StartDownloadRequest request) -> QCoro::Task<Result<DownloadEntity>> {
            if (++calls == firstStartFails) {
                road.starts.append(request);
                co_return Result<DownloadEntity>::failure(AppException::download(u"disk went away"_s));
            }
            auto starting = road.start(std::move(request));
            co_return co_await std::move(starting);
        };
        const PlaylistPlacement placement{u"yt_PL1__sel_0123456789abcdef"_s, 5, u"Mix"_s};
        const VideoInfo info = media(u"https://example.com/a.mp4"_s, {quality(u"720p"_s), quality(u"480p"_s)});
        waitTask(road.controller->road().executeBatchDownloadPlan(
            info, plan, {}, {}, road.fixture.settings, {}, {},
            placed ? std::optional(placement) : std::nullopt));
        QCOMPARE(road.starts.size(), carried.size());
        for (qsizetype i = 0; i < carried.size(); ++i)
            QCOMPARE(road.starts[i].playlistPlacement, carried[i] ? std::optional(placement) : std::nullopt);
    }

    // The road's start request carries the platform of the media's URL, so
    // the start does not detect it again; into the vault as into a folder.
    // A platform the extraction carried on the media is taken as it stands.
    void aStartCarriesThePlatformOfItsMedia_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<VideoPlatform>>("carried");
        QTest::addColumn<QString>("platform");
        const std::optional<VideoPlatform> none;
        QTest::newRow("YouTube") << u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s << none << u"youtube"_s;
        QTest::newRow("Vimeo") << u"https://vimeo.com/123456"_s << none << u"vimeo"_s;
        QTest::newRow("a site it does not know") << u"https://example.com/a.mp4"_s << none << u"unknown"_s;
        QTest::newRow("carried by the media")
            << u"https://example.com/a.mp4"_s << std::optional(VideoPlatform::vimeo) << u"vimeo"_s;
    }
    void aStartCarriesThePlatformOfItsMedia() {
        QFETCH(QString, url);
        QFETCH(std::optional<VideoPlatform>, carried);
        QFETCH(QString, platform);
        FakeRoad road;
        VideoInfo info = media(url, {quality(u"720p"_s)});
        info.urlPlatform = carried;
        waitTask(road.controller->road().executeBatchDownloadPlan(
            info, BatchDownloadPlan::forQuality(std::nullopt, quality(u"720p"_s)), {}, {},
            road.fixture.settings));
        QCOMPARE(road.starts.size(), 1);
        QVERIFY(road.starts.first().platform);
        QCOMPARE(name(*road.starts.first().platform), platform);
    }

    // A plan's start saves where the plan was told to when it was made: the
    // road reads the destination the plan carries, not the plan's locations
    // again (here they name another folder).
    void aStartSavesIntoTheDestinationItsPlanCarries_data() {
        QTest::addColumn<bool>("ownLocation");
        QTest::newRow("the base path") << false;
        QTest::newRow("the own location") << true;
    }
    void aStartSavesIntoTheDestinationItsPlanCarries() {
        QFETCH(bool, ownLocation);
        FakeRoad road;
        const QString carried = road.downloadDir.filePath(u"carried"_s);
        BatchDownloadPlan plan = BatchDownloadPlan::forQuality(std::nullopt, quality(u"720p"_s),
                                                               road.downloadDir.filePath(u"stated"_s));
        plan.destination = ownLocation ? StartDestination{carried, std::nullopt, false}
                                       : StartDestination{std::nullopt, carried, false};
        const VideoInfo info = media(u"https://example.com/a.mp4"_s, {quality(u"720p"_s)});
        const BatchDownloadDecision decision = waitTask(
            road.controller->road().executeBatchDownloadPlan(info, plan, {}, {}, road.fixture.settings));
        QCOMPARE(road.starts.size(), 1);
        QCOMPARE(road.starts.first().savePath, carried);
        QCOMPARE(decision.basePath, std::optional(carried));
    }
};

KORVEL_TEST_CLASS(DownloadRoadPlacementTest);
#include "tst_download_road_placement.moc"
