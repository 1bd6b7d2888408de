/*
 * Builds provider containers whose store, launcher, clock and timers are fakes and checks that the
 * providers in between work on the same objects. Rows go into FakeQueueStore, the notifier reads
 * them, the queue launches through FakeLauncher, and the tests look at what arrives in the list
 * model, the road's rows and the stalls. The fakes are held by the test as well, so they can still
 * be used after the container is gone. The last test needs no stack and replaces just the network
 * probe.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/domain/runtime/download_queue.h"
#include "features/downloads/presentation/download_list_model.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/downloads/presentation/download_stall_providers.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/playback_state/wiring/watch_progress_provider.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class DownloadProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theStackIsWiredAndEndsWithTheContainer() {
        auto m = makeMemoryStore();
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto store = std::make_shared<FakeQueueStore>();
        store->rows = {makeRow(1, DownloadStatus::queued), makeRow(2, DownloadStatus::completed)};
        auto launcher = std::make_shared<FakeLauncher>(store);
        // Weak, so the check after the scope does not itself keep the notifier alive.
        std::weak_ptr<DownloadsNotifier> weakNotifier;
        {
            ProviderContainer container(fakeDownloadStackOverrides(m.store, clock, timers, store, launcher));
            auto filtered = container.readShared(filteredDownloadsProvider);
            QCOMPARE(filtered->model()->count(), 2);
            auto notifier = container.readShared(downloadsNotifierProvider);
            weakNotifier = notifier;
            notifier->wakeQueue();
            // Row 2 is already completed, so row 1 is the only launch to expect.
            QTRY_COMPARE(launcher->launched, QList<qint64>{1});
            // Gives up the test's own share, so a notifier still alive after the scope would be
            // held by something else.
            notifier.reset();
        }
        // Disposed with the container: later table changes reach nothing.
        QVERIFY(weakNotifier.expired() || weakNotifier.lock()->isDisposed());
        // No check follows. A subscription left behind would be called here, with the container
        // already gone.
        store->setStatus(1, DownloadStatus::completed);
    }

    // The road starts a held download through the container's runner and
    // reads the very list the notifier shows, as it changes.
    void theRoadsQueueStartsThroughTheContainersRunner() {
        auto m = makeMemoryStore();
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto store = std::make_shared<FakeQueueStore>();
        // Row 1 is pending and not queued: it is held until somebody starts it, so the launch
        // below is the road's doing.
        store->rows = {makeRow(1, DownloadStatus::pending), makeRow(2, DownloadStatus::completed)};
        auto launcher = std::make_shared<FakeLauncher>(store);
        ProviderContainer container(fakeDownloadStackOverrides(m.store, clock, timers, store, launcher));
        const auto notifier = container.readShared(downloadsNotifierProvider);
        const auto road = container.readShared(downloadQueueProvider);
        // The stored list is read asynchronously; comparing earlier could compare two lists that
        // hold no rows yet.
        QTRY_VERIFY(notifier->storedListRead());
        // Asks for the same storage and not for equal contents, so two lists read separately from
        // the store would fail. It is asked again after the start, when the row's status has
        // changed.
        QVERIFY(road->rows().isSharedWith(notifier->state().downloads));
        waitTask(road->startNow(1));
        QCOMPARE(launcher->launched, QList<qint64>{1});
        QTRY_VERIFY(notifier->state().downloads.first().status == DownloadStatus::downloading);
        QVERIFY(road->rows().isSharedWith(notifier->state().downloads));
    }

    // A rebuilt runner is the one the new notifier and the road both drive:
    // the road's release ends the hold the notifier took.
    void aRebuiltRunnerIsSharedByTheNotifierAndTheRoad() {
        auto m = makeMemoryStore();
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto store = std::make_shared<FakeQueueStore>();
        store->rows = {makeRow(1, DownloadStatus::completed)};
        auto launcher = std::make_shared<FakeLauncher>(store);
        ProviderContainer container(fakeDownloadStackOverrides(m.store, clock, timers, store, launcher));
        // Held by the test, so it can be asked about its disposal after the container let go of
        // it.
        const auto first = container.readShared(downloadsNotifierProvider);
        // The notifier depends on the runner, so dropping the runner disposes the notifier too.
        // Both notifier and road are read after this, which binds them to the new runner.
        container.invalidate(downloadQueueRunnerProvider);
        QVERIFY(first->isDisposed());
        const auto notifier = container.readShared(downloadsNotifierProvider);
        const auto road = container.readShared(downloadQueueProvider);
        QTRY_VERIFY(notifier->storedListRead());
        notifier->beginAutomaticDispatchHold();
        store->rows.append(makeRow(5, DownloadStatus::queued));
        store->emitRows();
        // Gives a wrong launch its chance: without time and events passing, an empty list of
        // launches would prove nothing.
        timers->advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
        QVERIFY(launcher->launched.isEmpty());
        // The hold was taken through the notifier and is released through the road. With two
        // runners the release would go to the wrong one, and row 5 would not start before the
        // timeout.
        road->releaseAutomaticDispatch();
        QTRY_COMPARE(launcher->launched, QList<qint64>{5});
    }

    // The watch filters read the resume points the players keep.
    void theWatchFiltersReadTheResumePoints_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("watching") << int(WatchFilter::watching) << QList<qint64>{2};
        QTest::newRow("unwatched") << int(WatchFilter::unwatched) << QList<qint64>{1};
    }
    void theWatchFiltersReadTheResumePoints() {
        QFETCH(int, filter);
        QFETCH(QList<qint64>, shown);
        auto m = makeMemoryStore();
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto store = std::make_shared<FakeQueueStore>();
        store->rows = {makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::completed)};
        auto progress = std::make_shared<WatchProgressService>(m.store, clock, [](qint64) {});
        // Position 30,000 of 120,000 is a quarter of the way, begun and not finished, so row 2
        // counts as watching. Row 1 gets no position and counts as unwatched.
        progress->savePosition(2, 30'000, 120'000);
        auto overrides = fakeDownloadStackOverrides(m.store, clock, timers, store, std::make_shared<FakeLauncher>(store));
        // Puts the service that holds the saved position into the container, so the filters read
        // this very object.
        overrides.push_back(watchProgressServiceProvider.overrideWithShared(progress));
        ProviderContainer container(std::move(overrides));
        auto filtered = container.readShared(filteredDownloadsProvider);
        // Set after the list was first read, so the model has to follow the change. Its rows are
        // read right below without waiting for events, so it has to follow at once.
        container.read(filterProvider).setWatchFilter(filter);
        QList<qint64> ids;
        for (const DownloadEntity& row : filtered->model()->rows())
            ids.push_back(row.id);
        QCOMPARE(ids, shown);
    }

    // The notifier feeds the process's watchdog, whose stalls the stalls
    // provider follows; the watchdog ends with the container.
    void stallsReachTheirProvider() {
        auto m = makeMemoryStore();
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto store = std::make_shared<FakeQueueStore>();
        store->rows = {makeRow(1, DownloadStatus::downloading)};
        ProviderContainer container(
            fakeDownloadStackOverrides(m.store, clock, timers, store, std::make_shared<FakeLauncher>(store)));
        // Read for its effect: this builds the notifier that feeds the watchdog. Without it there
        // would be no row to watch.
        container.read(downloadsNotifierProvider);
        int changes = 0;
        container.listen(downloadStallsProvider, [&changes] { ++changes; });
        QVERIFY(container.read(downloadStallsProvider).empty());
        // The row makes no progress all this time. Eleven looks give a count of ten below, so the
        // first look does not count as a tick without progress.
        for (int look = 0; look < 11; ++look)
            timers->advance(DownloadStallWatchdog::tick);
        // One change over eleven looks: the listeners are not called at each tick while the count
        // grows.
        QCOMPARE(changes, 1);
        QCOMPARE(container.read(downloadStallsProvider).at(1).ticks, 10);
        // Asking to wait on takes the row out of the stalls at once, without another tick.
        container.read(downloadStallWatchdogProvider).keepWaiting(1);
        QVERIFY(container.read(downloadStallsProvider).empty());
        // Disposed by hand and not at the end of the scope, so the timers can be counted
        // afterwards. A watchdog that went on would still have its next tick pending.
        container.dispose();
        QCOMPARE(timers->pendingCount(), size_t(0));
    }

    // The watchdog ticks on the stall timers and the downloads clock, which
    // a test can drive apart from the process's own.
    void theWatchdogKeepsTheDownloadsTime() {
        auto m = makeMemoryStore();
        auto appClock = std::make_shared<ManualClock>();
        auto appTimers = std::make_shared<ManualTimerSource>(appClock);
        // Built on a clock of its own, so advancing appTimers moves neither these timers nor their
        // time.
        auto stallTimers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        auto store = std::make_shared<FakeQueueStore>();
        store->rows = {makeRow(1, DownloadStatus::downloading)};
        auto overrides = fakeDownloadStackOverrides(m.store, appClock, appTimers, store, std::make_shared<FakeLauncher>(store));
        overrides.push_back(downloadStallTimerProvider.overrideWithShared(stallTimers));
        // The clock comes from the same timer source, so advancing stallTimers moves the ticks and
        // the time they are measured by together.
        overrides.push_back(downloadsClockProvider.overrideWithShared(stallTimers->clock()));
        ProviderContainer container(std::move(overrides));
        container.read(downloadsNotifierProvider);
        // The same eleven looks that make a stall in the test above, here on the timers the
        // watchdog must not follow.
        for (int look = 0; look < 11; ++look)
            appTimers->advance(DownloadStallWatchdog::tick);
        QVERIFY(container.read(downloadStallsProvider).empty());
        for (int look = 0; look < 11; ++look)
            stallTimers->advance(DownloadStallWatchdog::tick);
        QCOMPARE(container.read(downloadStallsProvider).at(1).ticks, 10);
    }

    // The repository's reachability question goes to the network probe.
    void reachabilityIsBoundToTheNetworkProbe() {
        auto probe = std::make_shared<FakeNetworkProbe>();
        probe->reachable = false;
        ProviderContainer container({downloadNetworkProbeProvider.overrideWithShared(probe)});
        const auto& reachability = container.read(downloadInternetReachabilityProvider);
        // The provider hands out a callable, so it is checked for being bound before it is called.
        QVERIFY(reachability.isInternetReachable);
        // The answer has to be the one set on the probe, and the count below shows that the probe
        // was asked exactly once.
        QCOMPARE(waitTask(reachability.isInternetReachable()), false);
        QCOMPARE(probe->reachabilityChecks, 1);
    }
};

KORVEL_TEST_CLASS(DownloadProvidersTest);
#include "tst_download_providers.moc"
