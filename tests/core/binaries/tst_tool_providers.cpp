/*
 * Checks the providers that publish tool facts, the wait for a missing tool and the update run,
 * all through one container. init() puts a test server's yt-dlp release, a real manager and
 * hand-driven timers behind that container. Tests then install through the manager directly, which
 * the container does not notice, and watch when its values change. Time passes only when a test
 * advances it, so a wait of minutes ends quickly.
 */
#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/tools_folder.h"
#include "core/binaries/ytdlp_update_coordinator.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_center_provider.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A provider that waits for yt-dlp the way the extraction services do.
const Provider<AsyncValue<std::optional<QString>>> ytDlpWaiter(QStringLiteral("ytDlpWaiter"), [](ProviderRef& ref) {
    // The wait receives this provider's ref, which ties it to the provider's life: invalidating
    // ytDlpWaiter ends the wait.
    return std::make_shared<AsyncValue<std::optional<QString>>>(awaitBinaryPath(ref));
});

const Provider<AsyncValue<std::optional<QString>>> ytDlpVersionReader(
    QStringLiteral("ytDlpVersionReader"),
    [](ProviderRef& ref) { return std::make_shared<AsyncValue<std::optional<QString>>>(installedYtdlpVersion(ref)); });

} // namespace

class ToolProvidersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ToolTestBed> m_bed;
    // The container is given this same object, so an install made here is what its providers find
    // once they ask again.
    std::shared_ptr<BinaryManager> m_manager;
    std::shared_ptr<ManualTimerSource> m_timers;
    std::shared_ptr<NotificationCenterService> m_notices;
    std::unique_ptr<ProviderContainer> m_container;

    QString supportFolder() const { return m_bed->dir->filePath(QStringLiteral("support")); }
    // Must name the same bin folder that init() gives to the catalog, or the path comparisons
    // would look in the wrong place.
    QString live() const { return ToolFiles::program(supportFolder() + QStringLiteral("/bin"), BinaryType::ytDlp); }

    template <class T>
    T valueOf(const Provider<AsyncValue<T>>& provider)
    {
        // Blocks until the provider has answered. A value already held by the container comes back
        // as it is, which the tests on stale facts depend on.
        return waitTask(m_container->read(provider).future());
    }

    void installYtDlp()
    {
        // Progress is thrown away because the install goes past the container and its progress
        // provider.
        const auto none = [](const BinaryDownloadProgress&) {};
        waitTask(m_manager->downloadBinary(BinaryType::ytDlp, none));
    }

    // Lets the loop run until the waiter either answered or sleeps on a timer.
    void settle(const AsyncValue<std::optional<QString>>& waiter)
    {
        // QTRY_VERIFY keeps the event loop running while it checks. On a timeout it returns from
        // this helper only, so the calling test goes on after the recorded failure.
        QTRY_VERIFY(!waiter.isLoading() || m_timers->pendingCount() > 0);
    }

private Q_SLOTS:
    void init()
    {
        m_bed = std::make_unique<ToolTestBed>();
        // Only yt-dlp is published, so the other three tools stay missing throughout every test.
        publishYtDlpOnly(*m_bed->server, QStringLiteral("2026.11.23"));
        m_manager = m_bed->manager(supportFolder(), m_bed->catalog(true, supportFolder() + QStringLiteral("/bin")));
        m_timers = std::make_shared<ManualTimerSource>(m_bed->clock);
        // Carries just the clock, timers and preferences; the support folder goes to the manager
        // directly, and the manager is overridden below.
        ToolsEnvironment environment;
        environment.clock = m_bed->clock;
        environment.timers = m_timers;
        environment.preferences = m_bed->preferences;
        m_notices = std::make_shared<NotificationCenterService>(
            waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>())), m_bed->clock);
        m_container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            toolsEnvironmentProvider.overrideWithValue(environment),
            binaryManagerProvider.overrideWithShared(m_manager),
            notificationCenterServiceProvider.overrideWithShared(m_notices),
        });
    }

    void cleanup()
    {
        // The container goes first, since its providers hold on to the manager and the notices.
        // The bed goes last because its folder, server and clock are used by the others.
        m_container.reset();
        m_notices.reset();
        m_manager.reset();
        m_bed.reset();
    }

    void valuesStayUntilRefreshThenAskTheManagerAgain()
    {
        // The order matters: QCOMPARE on lists compares position by position, and yt-dlp must be
        // first for the later all.mid(1) to mean "everything but yt-dlp".
        const QList<BinaryType> all{BinaryType::ytDlp, BinaryType::ffmpeg, BinaryType::galleryDl, BinaryType::deno};
        QCOMPARE(valueOf(missingBinariesProvider), all);
        QVERIFY(!valueOf(allBinariesAvailableProvider));
        QVERIFY(!valueOf(binaryAvailableProvider(BinaryType::ytDlp)));
        QVERIFY(!valueOf(binaryPathProvider(BinaryType::ytDlp)));

        installYtDlp();
        // The tool is on disk by now, yet the container still gives the answer it worked out
        // before the install.
        QVERIFY(!valueOf(binaryAvailableProvider(BinaryType::ytDlp)));
        QCOMPARE(valueOf(missingBinariesProvider), all);

        QList<const ProviderBase*> dropped;
        // The function does not touch a container itself; it hands each provider to the callback,
        // which decides what to do with it. Addresses are collected to check identity and order.
        refreshBinaryAvailability([&](const ProviderBase& provider) {
            dropped.append(&provider);
            m_container->invalidate(provider);
        });
        // Fourteen matches two providers for the whole set plus available, path and version for
        // each of four tools: 2 + 3 × 4. The set of the same size on the next line shows that none
        // is handed over twice.
        QCOMPARE(dropped.size(), 14);
        QCOMPARE(QSet<const ProviderBase*>(dropped.begin(), dropped.end()).size(), 14);
        QCOMPARE(dropped.first(), &allBinariesAvailableProvider);
        QCOMPARE(dropped.at(1), &missingBinariesProvider);
        // Works by address, so asking for the same tool again must give back the same provider
        // object, not a new one.
        QVERIFY(dropped.contains(&binaryVersionProvider(BinaryType::deno)));

        QVERIFY(valueOf(binaryAvailableProvider(BinaryType::ytDlp)));
        QCOMPARE(valueOf(binaryPathProvider(BinaryType::ytDlp)).value_or(QString()), live());
        QCOMPARE(valueOf(binaryVersionProvider(BinaryType::ytDlp)).value_or(QString()), QStringLiteral("2026.11.23"));
        // With yt-dlp found, the list keeps its order and loses only its first entry: ffmpeg,
        // galleryDl, deno.
        QCOMPARE(valueOf(missingBinariesProvider), all.mid(1));
        QCOMPARE(valueOf(ytDlpVersionReader).value_or(QString()), QStringLiteral("2026.11.23"));
    }

    // What "check the tools again" calls: the container's tool facts, not a copy's.
    void theRefreshValueMakesTheFactsAskAgain()
    {
        const QList<BinaryType> all{BinaryType::ytDlp, BinaryType::ffmpeg, BinaryType::galleryDl, BinaryType::deno};
        QCOMPARE(valueOf(missingBinariesProvider), all);
        installYtDlp();
        const std::shared_ptr<ToolFactsRefresh> refresh = m_container->read(toolFactsRefreshProvider);
        // Fetching the refresh object changes nothing yet; the facts are dropped only by the call
        // to refresh() below.
        QCOMPARE(valueOf(missingBinariesProvider), all);
        refresh->refresh();
        QCOMPARE(valueOf(missingBinariesProvider), all.mid(1));
        QVERIFY(valueOf(binaryAvailableProvider(BinaryType::ytDlp)));
    }

    // Also tells the user in the notification centre.
    void anUpdateRefreshesTheVersionAndClearsItsProgress()
    {
        installYtDlp();
        // Reading the version now makes the container hold the old one, so the later comparison
        // proves that the update dropped it.
        QCOMPARE(valueOf(binaryVersionProvider(BinaryType::ytDlp)).value_or(QString()), QStringLiteral("2026.11.23"));
        const YtdlpUpdateProgress& progress = m_container->read(ytdlpUpdateProgressProvider);
        QVERIFY(!progress.value());
        int progressEvents = 0;
        // Connected before the run starts, since the progress is empty again by the time the run
        // is over.
        connect(&progress, &YtdlpUpdateProgress::changed, this, [&] { ++progressEvents; });

        publishYtDlpOnly(*m_bed->server, QStringLiteral("2026.12.01"));
        m_bed->clock->advance(std::chrono::hours(1));
        // An urgent run is not held back by the two-hour spacing of launch checks.
        waitTask(m_container->read(ytdlpUpdateCoordinatorProvider).run(/*urgent=*/true));
        QVERIFY(progressEvents > 0);
        // Events were seen but no value is left, so the last change cleared the progress.
        QVERIFY(!progress.value());
        QCOMPARE(valueOf(binaryVersionProvider(BinaryType::ytDlp)).value_or(QString()), QStringLiteral("2026.12.01"));
        QCOMPARE(m_notices->notifications().size(), 1);
        QVERIFY(m_notices->notifications().front().type == AppNotificationType::ytdlpUpdateCompleted);
        QVERIFY(m_notices->notifications().front().body.contains(QStringLiteral("2026.12.01")));
    }

    void awaitBinaryPathAnswersAtOnceWhenTheToolIsThere()
    {
        installYtDlp();
        QCOMPARE(valueOf(ytDlpWaiter).value_or(QString()), live());
        // No timer is pending, so the wait looked for the tool before its first sleep.
        QCOMPARE(m_timers->pendingCount(), size_t(0));
    }

    void awaitBinaryPathFindsAToolInstalledDuringTheWait()
    {
        // Only starts the wait. valueOf() would block here, as nothing would advance the timers.
        const auto& waiter = m_container->read(ytDlpWaiter);
        // Each pass ends one two-second sleep, at 2, 4 and 6 seconds. The tool is installed in the
        // third pass while the waiter sleeps, so the look after that sleep finds it.
        for (int poll = 1; poll <= 3; ++poll) {
            settle(waiter);
            QVERIFY2(waiter.isLoading(), qPrintable(QString::number(poll)));
            if (poll == 3)
                installYtDlp(); // five seconds after the call
            m_timers->advance(std::chrono::seconds(2));
        }
        settle(waiter);
        QVERIFY(!waiter.isLoading());
        QCOMPARE(waiter.value()->value_or(QString()), live());
    }

    void awaitBinaryPathStopsWhenItsCallerIsDisposed()
    {
        // The future is taken before the provider is dropped, so the test can still collect the
        // answer afterwards.
        auto answer = m_container->read(ytDlpWaiter).future();
        // The waiter must be asleep before it is invalidated, otherwise the test would not cover
        // being dropped in the middle of a sleep.
        QTRY_COMPARE(m_timers->pendingCount(), size_t(1));
        m_container->invalidate(ytDlpWaiter);
        // With the tool in place, an empty answer can only come from the disposal and not from a
        // tool that is still missing.
        installYtDlp();
        m_timers->advance(std::chrono::seconds(2));
        QVERIFY(!waitTask(std::move(answer)));
        // The dropped waiter has not started another sleep.
        QCOMPARE(m_timers->pendingCount(), size_t(0));
    }

    void awaitBinaryPathGivesUpAfterTenMinutes()
    {
        auto answer = m_container->read(ytDlpWaiter).future();
        // 300 sleeps of 2 seconds make 600 seconds, the ten minutes. Waiting for exactly one
        // pending timer before each step keeps an advance from passing while the waiter is still
        // looking for the tool.
        for (int poll = 0; poll < 300; ++poll) {
            QTRY_COMPARE(m_timers->pendingCount(), size_t(1));
            m_timers->advance(std::chrono::seconds(2));
        }
        QVERIFY(!waitTask(std::move(answer)));
    }
};

KORVEL_TEST_CLASS(ToolProvidersTest);
#include "tst_tool_providers.moc"
