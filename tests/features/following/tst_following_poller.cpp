/*
 * Exercises the poll service that recovers interrupted downloads, checks the sources that are due
 * and announces what was found. The tests either start it and advance the timers by a period, or
 * call tick directly and wait for it to end. A tick announces what is already stored, so the finds
 * of one tick are announced by the next. Stored rows, notifications, toasts and listing calls in
 * the container show what each tick did.
 */
#include "following_container.h"

#include "features/following/presentation/subscription_poll_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
const QString kPolledChannelUrl = QStringLiteral("https://www.youtube.com/@chan");
}

class FollowingPollerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_c = std::make_unique<FollowingContainer>(); }
    void cleanup() { m_c.reset(); }

    // The poller's own minute, and the shorter period a test build may give it.
    void recoveryFirstThenOneTickAPeriod_data()
    {
        QTest::addColumn<int>("given"); // 0: the provider's poller, at its own minute
        QTest::newRow("its own minute") << 0;
        QTest::newRow("a given period") << 5;
    }
    void recoveryFirstThenOneTickAPeriod()
    {
        QFETCH(int, given);
        m_c->f.follow(QStringLiteral("UC1"), QStringLiteral("v1"), kPolledChannelUrl);
        // The item is stored first and then put into the admitting state by hand, as if the
        // program had stopped halfway through a download request.
        const qint64 item = m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"), false);
        m_c->f.exec(QStringLiteral("UPDATE subscription_discovered_items SET admission_state = 'admitting'"));
        m_c->f.listings->pages[kPolledChannelUrl] = [](int, int) { return Result<ChannelListing>::success(listingOf(listedEntries(2))); };
        // Owns the poller built for a given period. It stays empty for the provider's poller,
        // which belongs to the container, and it must outlive the reference taken below.
        std::unique_ptr<SubscriptionPollService> own;
        if (given > 0)
            own = std::make_unique<SubscriptionPollService>(
                m_c->f.store, CurrentValue(*m_c->container, channelSubscriptionNotifierProvider),
                CurrentValue(*m_c->container, channelSubscriptionRepositoryProvider), m_c->f.timers, m_c->f.clock,
                std::chrono::seconds(given));
        SubscriptionPollService& poller = own ? *own : m_c->container->read(subscriptionPollServiceProvider);
        const std::chrono::seconds period = own ? std::chrono::seconds(given) : SubscriptionPollService::kTickInterval;
        poller.start();
        // A second start must change nothing: one pending timer, not two, is expected right after
        // it.
        poller.start();
        QTRY_COMPARE(m_c->f.timers->pendingCount(), size_t(1));
        // The text is the admission state, the error code and the download id, with a dash for
        // none. Recovery has already run here, before time has moved and so before the first tick.
        QCOMPARE(m_c->admission(item), QStringLiteral("failed:interrupted:-"));
        // Stops one second short, at 59 seconds of a minute or 4 of 5, to show that starting does
        // not check at once. The next second completes the period.
        m_c->f.timers->advance(period - std::chrono::seconds(1));
        QCOMPARE(m_c->f.listings->calls.value(kPolledChannelUrl), 0);
        m_c->f.timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(m_c->f.listings->calls.value(kPolledChannelUrl), 1);
        QTRY_VERIFY(!poller.polling());
        // The next timer is pending again once the tick has ended, so there is one timer at a time
        // and a slow check does not pile up ticks.
        QCOMPARE(m_c->f.timers->pendingCount(), size_t(1));
        // The source is due again an interval after its check, not a tick.
        m_c->f.timers->advance(period);
        QTRY_VERIFY(!poller.polling());
        QCOMPARE(m_c->f.listings->calls.value(kPolledChannelUrl), 1);
    }

    // The manual schedule turns off checking but not announcing: the item stored beforehand gives
    // one notification, while no source is listed even though one is followed.
    void theManualScheduleOnlyAnnounces()
    {
        m_c->f.follow(QStringLiteral("UC1"), QStringLiteral("v1"), kPolledChannelUrl);
        waitTask(m_c->f.store->setScanSchedule(SubscriptionScanSchedule::manual));
        m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"));
        waitTask(m_c->container->read(subscriptionPollServiceProvider).tick());
        QCOMPARE(m_c->center->notifications().size(), 1);
        QVERIFY(m_c->f.listings->calls.isEmpty());
    }

    void dueSourcesGoInPairsAndOverlappingTicksAreSkipped()
    {
        for (int i = 0; i < 5; ++i) {
            const QString url = kPolledChannelUrl + QString::number(i);
            m_c->f.follow(QStringLiteral("UC%1").arg(i), QStringLiteral("v1"), url);
            m_c->f.listings->pages[url] = [](int, int) { return Result<ChannelListing>::success(listingOf(listedEntries(2))); };
        }
        // Holding the listings freezes the tick at its first pair, so the call count of 2 can be
        // read while three sources still wait.
        m_c->f.listings->hold = std::make_shared<Latch>();
        SubscriptionPollService& poller = m_c->container->read(subscriptionPollServiceProvider);
        bool ended = false;
        auto runningBody = [&]() -> QCoro::Task<> {
            co_await poller.tick();
            ended = true;
        };
        auto running = runningBody();
        QTRY_COMPARE(m_c->f.listings->calls.size(), 2);
        QVERIFY(poller.polling());
        // A tick that finds one running returns at once.
        waitTask(poller.tick());
        QVERIFY(!ended);
        // Opening the latch once releases this pair and lets the later ones through. Nothing
        // advances the timers here, so the tick must go from pair to pair without waiting on them.
        m_c->f.listings->hold->open();
        QTRY_VERIFY(ended);
        QCOMPARE(m_c->f.listings->calls.size(), 5);
        QCOMPARE(m_c->f.integer(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items WHERE read_state = 'unread'")), 5);
        // The next tick announces what this one found.
        QVERIFY(m_c->center->notifications().isEmpty());
        // The sources have just been checked and are not due, so this tick has only the five
        // stored items to announce, one notification each.
        waitTask(poller.tick());
        QCOMPARE(m_c->center->notifications().size(), 5);
    }

    // A source in the automatic mode: the tick that checks it downloads
    // what the check found, alone, and the next tick announces it.
    void aTickDownloadsWhatItFoundForAnAutomaticSource()
    {
        // The upload it knew, v2, is older than the look-back.
        m_c->f.follow(QStringLiteral("UC1"), QStringLiteral("v2"), kPolledChannelUrl);
        waitTask(m_c->f.store->setWatchConfiguration(QStringLiteral("UC1"), autoConfig(), 24,
                                                     SubscriptionWatchMode::notifyAndAutoDownload));
        m_c->f.clock->advance(std::chrono::seconds(1));
        // The listing holds n0, dated on the follow day, and then the known v2, dated two days
        // earlier. Just n0 comes before the cursor, so one item is found.
        m_c->f.listings->pages[kPolledChannelUrl] = [](int, int) {
            return Result<ChannelListing>::success(listingOf(listedEntries(1, QStringLiteral("n")) + listedEntries(1, QStringLiteral("v"), 2)));
        };
        const QString upload = QStringLiteral("https://www.youtube.com/watch?v=n0");
        const qint64 download = m_c->insertDownload(upload);
        m_c->installAutoAdmission([download](const QString&) { return std::optional(download); });
        SubscriptionPollService& poller = m_c->container->read(subscriptionPollServiceProvider);
        poller.start();
        QTRY_COMPARE(m_c->f.timers->pendingCount(), size_t(1));
        m_c->f.timers->advance(SubscriptionPollService::kTickInterval);
        QTRY_COMPARE(m_c->autoAdmitted, QStringList{upload});
        QTRY_VERIFY(!poller.polling());
        const qint64 item = m_c->f.integer(QStringLiteral("SELECT id FROM subscription_discovered_items WHERE remote_media_id = 'n0'"));
        // The item is admitted, without an error code, and points to the download inserted above.
        // The toast is still missing at this point, as announcing is left to the next tick.
        QCOMPARE(m_c->admission(item), QStringLiteral("admitted:-:") + QString::number(download));
        QVERIFY(m_c->toasts.isEmpty());
        m_c->f.timers->advance(SubscriptionPollService::kTickInterval);
        QTRY_COMPARE(m_c->toasts.size(), 1);
        // The second tick must not request the same upload again, so the list of requests stays at
        // one.
        QCOMPARE(m_c->autoAdmitted.size(), 1);
    }

private:
    std::unique_ptr<FollowingContainer> m_c;
};

KORVEL_TEST_CLASS(FollowingPollerTest);
#include "tst_following_poller.moc"
