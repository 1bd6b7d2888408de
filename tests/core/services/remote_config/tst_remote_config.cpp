/*
 * Tests the remote configuration cache, the engine kill switches, the flag refresher and the rules
 * for showing announcements. Time comes from manual clocks or fixed dates and storage from memory,
 * so age limits can be checked to the second without waiting. Work that the code under test runs
 * in the background is awaited with the QTRY macros, while tasks handed back to the caller go
 * through waitTask. The kill switches are process-wide state, so their test resets them before and
 * after use.
 */
#include "core/providers/async_value.h"
#include "core/services/remote_config/announcements.h"
#include "core/services/remote_config/engine_kill_switch_values.h"
#include "core/services/remote_config/feature_flag_refresher.h"
#include "core/services/remote_config/remote_config_cache_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<PreferenceStore> memoryStore()
{
    return std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
}

// The fetch function captures this, so a fixture must not be copied or moved. The cache is built
// from clock and store and has to be declared after them.
struct CacheFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<PreferenceStore> store = memoryStore();
    int fetches = 0;
    bool fails = false;
    std::function<void()> onFetch;
    std::shared_ptr<RemoteConfigCacheService> cache = std::make_shared<RemoteConfigCacheService>(
        store,
        [this]() -> QCoro::Task<Result<QList<RemoteConfigResponse>>> {
            ++fetches;
            if (onFetch)
                onFetch();
            // The flag is read at each fetch, so a test can switch failures on after the cache has
            // been built.
            if (fails)
                co_return Result<QList<RemoteConfigResponse>>::failure(std::runtime_error("offline"));
            co_return Result<QList<RemoteConfigResponse>>::success(
                {{QStringLiteral("youtube_download_policy_v1"), QStringLiteral("new"), QStringLiteral("string")}});
        },
        clock, std::make_shared<ForwardOnlyClock>(clock));

    // Stores one valid entry plus a bare 7, which is not an object, and stamps the cache as
    // fetched age before now. A negative age puts the stamp in the future.
    void storeCache(std::chrono::seconds age)
    {
        waitTask(store->setString(RemoteConfigCacheService::kCacheKey,
                                  QStringLiteral("[{\"key\":\"k\",\"value\":\"old\",\"value_type\":\"string\"},7]")));
        waitTask(store->setInt(RemoteConfigCacheService::kFetchedAtKey, toMillisecondsSinceEpoch(clock->now() - age)));
    }
};

AnnouncementResponse announcement(const QString& id, const QString& type = QStringLiteral("info"),
                                  std::optional<QString> startsAt = {}, std::optional<QString> expiresAt = {})
{
    return {id, QString(), QString(), type, startsAt, expiresAt};
}

} // namespace

class RemoteConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cacheTwentyMinutesOld()
    {
        CacheFixture f;
        f.storeCache(1200s); // fresh for start-up, stale for readers
        QCOMPARE(waitTask(f.cache->loadIfStale()).first().value, QStringLiteral("old"));
        QCOMPARE(f.fetches, 0);
        // This call returns the old values at once and starts a refresh in the background;
        // loadIfStale above accepted the same age without fetching.
        const RemoteConfigCacheRead read = f.cache->loadCachedAndRefreshIfStale();
        QVERIFY(!read.isFresh);
        QCOMPARE(read.values.size(), 1); // the non-object element is skipped
        // The second call comes while the first refresh may still be running and must not start
        // another, hence the single fetch expected below.
        f.cache->loadCachedAndRefreshIfStale();
        QTRY_VERIFY(!f.cache->refreshInFlight());
        QCOMPARE(f.fetches, 1);
        QCOMPARE(f.cache->loadCachedAndRefreshIfStale().values.first().value, QStringLiteral("new"));
        QVERIFY(f.cache->loadCachedAndRefreshIfStale().isFresh);
    }

    void staleOrFutureCacheIsFetched_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        // Seven hours is 25200 s, too old even for loadIfStale, which accepted twenty minutes. The
        // age of -10 gives a stamp of now + 10 s, which must count as stale and not as very fresh.
        QTest::newRow("seven hours") << qint64(7 * 3600);
        QTest::newRow("in the future") << qint64(-10);
    }
    void staleOrFutureCacheIsFetched()
    {
        QFETCH(qint64, ageSeconds);
        CacheFixture f;
        f.storeCache(std::chrono::seconds(ageSeconds));
        QCOMPARE(waitTask(f.cache->loadIfStale()).first().value, QStringLiteral("new"));
        QCOMPARE(f.fetches, 1);
        // The manual clock has not moved, so the new stamp must match it exactly.
        QCOMPARE(f.store->getInt(RemoteConfigCacheService::kFetchedAtKey), toMillisecondsSinceEpoch(f.clock->now()));
    }

    void failedRefreshBacksOffAMinute()
    {
        CacheFixture f;
        f.storeCache(7h);
        f.fails = true;
        // When the fetch fails, the stale values are returned instead of an error.
        QCOMPARE(waitTask(f.cache->loadIfStale()).first().value, QStringLiteral("old"));
        QCOMPARE(f.fetches, 1);
        // At 59 s after the failure the old values are still served and no fetch starts; one more
        // second completes the minute and allows the next attempt.
        f.clock->advance(59s);
        QCOMPARE(f.cache->loadCachedAndRefreshIfStale().values.size(), 1);
        QCOMPARE(f.fetches, 1);
        f.clock->advance(1s);
        f.cache->loadCachedAndRefreshIfStale();
        QTRY_COMPARE(f.fetches, 2);
    }

    void corruptCacheReadsAsNone()
    {
        CacheFixture f;
        waitTask(f.store->setString(RemoteConfigCacheService::kCacheKey, QStringLiteral("{not json")));
        // The stamp is fresh, so only the unreadable text can be what causes the fetch.
        waitTask(f.store->setInt(RemoteConfigCacheService::kFetchedAtKey, toMillisecondsSinceEpoch(f.clock->now())));
        QCOMPARE(waitTask(f.cache->loadIfStale()).first().value, QStringLiteral("new"));
    }

    void killSwitches()
    {
        // The switches are static, so values left by earlier code in this process would show up
        // here without the reset.
        EngineKillSwitches::resetForTesting();
        auto store = memoryStore();
        QStringList toolKeys;
        bool gpuOff = false;
        EngineKillSwitches::Holders holders{[&](const QStringList& keys) { toolKeys = keys; }, {},
                                            [&](bool on) { gpuOff = on; }};
        // The first key occurs twice, first false and then true, and the switch must end up on.
        const QList<FeatureFlagResponse> flags{{QStringLiteral("engine_gpu_encode_off"), false},
                                               {QStringLiteral("engine_gpu_encode_off"), true},
                                               {QStringLiteral("engine_unproven_partial_restart_off"), true},
                                               {QStringLiteral("engine_ytdlp_onedir_off"), true}};
        EngineKillSwitches::apply(flags, store, holders);
        QVERIFY(gpuOff);
        QVERIFY(toolKeys.contains(QStringLiteral("engine_ytdlp_onedir_off")));
        QVERIFY(EngineKillSwitches::isOn(EngineKillSwitches::kUnprovenPartialRestartOff));
        QVERIFY(!EngineKillSwitches::isOn(EngineKillSwitches::kNativeHashOff));
        // The values are written to the store in the background, so the check retries until they
        // arrive.
        QTRY_COMPARE(store->getBool(QStringLiteral("engine_unproven_partial_restart_off")), std::optional<bool>(true));
        // A switch that the flags do not mention is stored as false rather than left absent.
        QCOMPARE(store->getBool(QStringLiteral("engine_codec_request_container_first_off")), std::optional<bool>(false));

        // A persisted value of the previous run does not override applied flags,
        // also when the flags arrive while the store is being opened.
        EngineKillSwitches::resetForTesting();
        auto previous = memoryStore();
        waitTask(previous->setBool(QStringLiteral("engine_startup_interruption_requeue_off"), true));
        // Applies an empty flag list while loadPersisted is waiting for the store. An empty list
        // means every switch is off, so the stored true that is read afterwards must lose.
        auto opening = [&]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
            EngineKillSwitches::apply({}, nullptr);
            co_return std::shared_ptr<PreferenceStore>(previous);
        };
        waitTask(EngineKillSwitches::loadPersisted(opening));
        QVERIFY(!EngineKillSwitches::isOn(EngineKillSwitches::kStartupInterruptionRequeueOff));
        // After the reset no flags have been applied, so the same stored true now takes effect.
        EngineKillSwitches::resetForTesting();
        waitTask(EngineKillSwitches::loadPersisted([&]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
            co_return std::shared_ptr<PreferenceStore>(previous);
        }));
        QVERIFY(EngineKillSwitches::isOn(EngineKillSwitches::kStartupInterruptionRequeueOff));
        EngineKillSwitches::resetForTesting();
    }

    void refresherNeverOverlaps()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        int runs = 0;
        // While hold is true a run stays suspended on the released signal, which imitates a
        // refresh that outlasts the interval.
        bool hold = true;
        FlightSignal released;
        FeatureFlagRefresher refresher(
            [&]() -> QCoro::Task<> {
                ++runs;
                if (hold)
                    co_await qCoro(&released, &FlightSignal::done);
            },
            timers);
        refresher.start();
        // The interval is 10800 s, or three hours: nothing runs at 10799 s, so start itself does
        // not trigger a run.
        timers->advance(10'799s);
        QCOMPARE(runs, 0);
        timers->advance(1s);
        QCOMPARE(runs, 1);
        timers->advance(10'800s); // the first still runs
        QCOMPARE(runs, 1);
        // This has to be cleared before the next tick, or the second run would wait for a signal
        // that is not emitted again.
        hold = false;
        Q_EMIT released.done();
        // Lets the resumed coroutine finish, so that the next tick does not find it still running.
        QCoreApplication::processEvents();
        timers->advance(10'800s);
        QCOMPARE(runs, 2);
        refresher.stop();
        timers->advance(10'800s);
        QCOMPARE(runs, 2);
    }

    // The bounds are tested at noon: a start one second later hides an entry, while an expiry at
    // exactly noon still shows it. Times that cannot be parsed set no bound. An id in the last
    // argument hides ordinary entries but not a critical one.
    void visibility()
    {
        const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        const QList<AnnouncementResponse> all{
            announcement(QStringLiteral("later"), QStringLiteral("info"), QStringLiteral("2026-05-01T12:00:01Z")),
            announcement(QStringLiteral("ends now"), QStringLiteral("info"), {}, QStringLiteral("2026-05-01T12:00:00Z")),
            announcement(QStringLiteral("bad times"), QStringLiteral("info"), QStringLiteral("soon"), QStringLiteral("?")),
            announcement(QStringLiteral("critical"), QStringLiteral("critical")),
            announcement(QStringLiteral("dismissed"))};
        QList<QString> ids;
        for (const auto& a : visibleAnnouncements(all, {}, now, {QStringLiteral("critical"), QStringLiteral("dismissed")}))
            ids << a.id;
        QCOMPARE(ids, (QList<QString>{QStringLiteral("ends now"), QStringLiteral("bad times"), QStringLiteral("critical")}));
        // An id in the second argument hides even a critical entry. Of the five, "later" and
        // "critical" drop out, which leaves three.
        QVERIFY(visibleAnnouncements(all, {QStringLiteral("critical")}, now, {}).size() == 3);
    }

    void dismissalsKeepTheNewest200()
    {
        auto store = memoryStore();
        // Stores the ids 0 to 200, one more than the limit, so the oldest, 0, must go. The
        // critical dismissal that follows must not be stored and so pushes out nothing.
        for (int i = 0; i < 201; ++i)
            waitTask(rememberAnnouncementDismissal(store, announcement(QString::number(i))));
        waitTask(rememberAnnouncementDismissal(store, announcement(QStringLiteral("c"), QStringLiteral("critical"))));
        const QSet<QString> remembered = rememberedAnnouncementDismissals(*store);
        QCOMPARE(remembered.size(), 200);
        QVERIFY(!remembered.contains(QStringLiteral("0")));
        QVERIFY(remembered.contains(QStringLiteral("200")));
        QVERIFY(!remembered.contains(QStringLiteral("c")));
    }
};

KORVEL_TEST_CLASS(RemoteConfigTest);
#include "tst_remote_config.moc"
