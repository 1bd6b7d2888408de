#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/home/presentation/download_history_handoff.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class DownloadHistoryHandoffTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWholeHistoryIsShown_data() {
        QTest::addColumn<bool>("dunvale");
        QTest::addColumn<int>("pageLoads");
        QTest::newRow("Korvel") << false << 0;
        QTest::newRow("Dunvale pages its history") << true << 1;
    }

    // The search, the tab and the filters go, so the handed row is in view;
    // the brand that pages its history loads its first page again.
    void theWholeHistoryIsShown() {
        QFETCH(bool, dunvale);
        const Brand brand = dunvale ? Brand::dunvale : Brand::korvel;
        QFETCH(int, pageLoads);
        MemoryStore prefs = makeMemoryStore();
        auto filter =
            std::make_shared<FilterNotifier>(std::make_shared<FilterPersistenceService>(prefs.store), true);
        filter->updateSearchQuery(QStringLiteral("cats"));
        filter->selectTab(int(FilterTab::video));
        filter->selectPlatform(QStringLiteral("youtube"));
        QVERIFY(filter->hasActiveFilters());

        int loads = 0;
        const auto page = [&loads](DownloadHistoryQuery, bool) -> QCoro::Task<DownloadHistoryPage> {
            ++loads;
            co_return DownloadHistoryPage{};
        };
        const auto patch =
            [](QList<DownloadHistoryEntry> entries) -> QCoro::Task<DownloadHistoryLifecyclePatch> {
            co_return DownloadHistoryLifecyclePatch{std::move(entries), {}};
        };
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        auto history = std::make_shared<DownloadHistoryController>(page, patch, timers);
        DownloadHistoryHandoffService handoff(
            filter, [history] { return history; }, brand);
        waitTask(handoff.synchronize());

        QVERIFY(filter->searchQuery().isEmpty());
        QCOMPARE(filter->selectedTab(), int(FilterTab::all));
        QVERIFY(!filter->hasActiveFilters());
        QCOMPARE(loads, pageLoads);
    }
};

KORVEL_TEST_CLASS(DownloadHistoryHandoffTest);
#include "tst_download_history_handoff.moc"
