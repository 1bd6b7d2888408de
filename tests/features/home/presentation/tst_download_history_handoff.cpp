#include "../../url_intake/presentation/home_road_fixture.h"
#include "core/providers/provider_container.h"
#include "features/home/presentation/download_history_handoff.h"
#include "features/home/wiring/download_history_store_providers.h"
#include "home_view_fixture.h"
#include "support/app_log_capture.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The home flows over fakes, followed by the screen's download manager the
// way the home screen wires them; the manager shows its playlist library
// under a search and a filter when the start comes.
struct StartRig {
    ManagerFixture screen{3};
    FakeRoad road;
    int pageLoads = 0;
    std::shared_ptr<DownloadHistoryController> history;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<DownloadHistoryHandoffService> handoff;

    // `historyFails`: the paged history cannot even be built.
    StartRig(Brand brand, bool historyFails) {
        const auto page = [this](DownloadHistoryQuery, bool) -> QCoro::Task<DownloadHistoryPage> {
            ++pageLoads;
            co_return DownloadHistoryPage{};
        };
        const auto patch =
            [](QList<DownloadHistoryEntry> entries) -> QCoro::Task<DownloadHistoryLifecyclePatch> {
            co_return DownloadHistoryLifecyclePatch{std::move(entries), {}};
        };
        history = std::make_shared<DownloadHistoryController>(page, patch, screen.timers);
        container = std::make_unique<ProviderContainer>(std::vector{
            downloadHistoryControllerProvider.overrideWith([controller = history, historyFails](ProviderRef&) {
                if (historyFails)
                    throw std::runtime_error("the history store is gone");
                return controller;
            })});
        handoff = std::make_unique<DownloadHistoryHandoffService>(
            *road.controller, *screen.manager, screen.filter,
            CurrentValue(*container, downloadHistoryControllerProvider), brand);
        screen.manager->showPlaylistView();
        screen.filter->updateSearchQuery(u"cats"_s);
        screen.filter->selectPlatform(u"youtube"_s);
    }

    bool filtersCleared() const {
        return screen.filter->searchQuery().isEmpty() && !screen.filter->hasActiveFilters() &&
               screen.filter->selectedTab() == int(FilterTab::all);
    }
};

// The sheet picks the first quality.
std::optional<DownloadConfig> firstQuality(const VideoInfo& info) {
    DownloadConfig config;
    config.selectedQualities = {info.availableQualities.first()};
    return config;
}

} // namespace

class DownloadHistoryHandoffTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHistoryFollowsTheStarts_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("dunvale");
        QTest::addColumn<bool>("revealed");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<int>("pageLoads");
        QTest::newRow("started") << u"started"_s << false << false << true << true << 0;
        QTest::newRow("started, Dunvale pages its history")
            << u"started"_s << false << true << true << true << 1;
        QTest::newRow("failed with a row") << u"failed"_s << false << true << true << true << 1;
        QTest::newRow("sheet dismissed") << u"dismissed"_s << false << true << true << false << 0;
        QTest::newRow("started in the background") << u"started"_s << true << true << false << true << 1;
        QTest::newRow("refused scheme") << u"refused"_s << false << true << false << false << 0;
    }

    // A foreground start that begins brings the history view up; a row a
    // start left there clears the search, the tab and the filters, and the
    // brand that pages its history loads it again; a start that left no row
    // leaves them, and one that never began (or ran in the background)
    // leaves the view where it was.
    void theHistoryFollowsTheStarts() {
        QFETCH(QString, road);
        QFETCH(bool, background);
        QFETCH(bool, dunvale);
        QFETCH(bool, revealed);
        QFETCH(bool, cleared);
        QFETCH(int, pageLoads);
        StartRig rig(dunvale ? Brand::dunvale : Brand::korvel, false);
        const QString url =
            road == u"refused"_s ? u"javascript:alert(1)"_s : u"https://example.com/clip.mp4"_s;
        if (road == u"started"_s || road == u"dismissed"_s)
            rig.road.media.insert(url, media(url, {quality(u"720p"_s)}));
        if (road == u"dismissed"_s)
            rig.road.preset.useManualMode = true;
        else
            rig.road.prompter->chooser = firstQuality;

        rig.road.requestStart(url, background);

        QCOMPARE(rig.road.starts.size(), road == u"started"_s ? 1 : 0);
        QCOMPARE(!rig.screen.manager->playlistView(), revealed);
        QCOMPARE(rig.filtersCleared(), cleared);
        QTRY_COMPARE(rig.pageLoads, pageLoads);
        QCOMPARE(rig.screen.filter->searchQuery().isEmpty(), cleared);
    }

    // A history that cannot be refreshed is logged; the start stands.
    void aFailedRefreshIsLoggedAndTheStartStands() {
        AppLogCapture log;
        StartRig rig(Brand::dunvale, true);
        const QString url = u"https://example.com/clip.mp4"_s;
        rig.road.media.insert(url, media(url, {quality(u"720p"_s)}));
        rig.road.prompter->chooser = firstQuality;

        rig.road.requestStart(url, false);

        QCOMPARE(rig.road.starts.size(), 1);
        QVERIFY(rig.filtersCleared());
        QTRY_VERIFY2(
            log.text().contains(u"History refresh for a started result failed: the history store is gone"_s),
            qPrintable(log.text()));
        QCOMPARE(rig.pageLoads, 0);
    }
};

KORVEL_TEST_CLASS(DownloadHistoryHandoffTest);
#include "tst_download_history_handoff.moc"
