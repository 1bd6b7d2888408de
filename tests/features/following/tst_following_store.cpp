/*
 * Exercises the store of followed sources against a database that is built anew for each case and
 * each table row. A case follows channels, changes them through the store or by direct SQL, and
 * then reads the source or a row count back. Store calls are tasks: `waitTask` runs one to its
 * result, and `failureOf` hands back the exception of one that should fail. Times are compared
 * with the fixture's clock, which the cases advance by hand, so due times can be checked to the
 * second.
 */
#include "following_fixture.h"

#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class FollowingStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_f = std::make_unique<FollowingFixture>(); }
    void cleanup() { m_f.reset(); }

    void scheduleChangesRescheduleActiveSources()
    {
        // Nothing has been stored yet, so this is the default schedule.
        QCOMPARE(toString(waitTask(m_f->store->getScanSchedule())), QStringLiteral("hourly"));
        m_f->follow(QStringLiteral("never"));
        m_f->follow(QStringLiteral("checked"));
        m_f->follow(QStringLiteral("paused"));
        const QDateTime checked = m_f->now().addSecs(-3600);
        // Both states are written by SQL so that no check or pause has to be run first. The three
        // sources then differ only in what decides the next check: never checked, checked an hour
        // ago, and paused.
        m_f->exec(QStringLiteral("UPDATE subscribed_channels SET last_successful_check = ?1 WHERE channel_id = 'checked'"), {checked});
        m_f->exec(QStringLiteral("UPDATE subscribed_channels SET is_paused = 1 WHERE channel_id = 'paused'"));

        waitTask(m_f->store->setScanSchedule(SubscriptionScanSchedule::daily));
        QCOMPARE(toString(waitTask(m_f->store->getScanSchedule())), QStringLiteral("daily"));
        // A source that was never checked is due at once. The checked one is due 86400 seconds
        // after its last success, which is 23 hours from now, and not a full day after the
        // schedule changed. A paused source gets no due time.
        QCOMPARE(m_f->source(QStringLiteral("never")).nextCheckAt, std::optional(m_f->now()));
        QCOMPARE(m_f->source(QStringLiteral("checked")).nextCheckAt, std::optional(checked.addSecs(86400)));
        QVERIFY(!m_f->source(QStringLiteral("paused")).nextCheckAt);

        waitTask(m_f->store->setScanSchedule(SubscriptionScanSchedule::manual));
        // The manual schedule has no interval, so the due time set a moment ago has to be cleared,
        // not left standing.
        QVERIFY(!m_f->source(QStringLiteral("checked")).nextCheckAt);
    }

    void followInputIsCheckedInOrder()
    {
        ChannelInfo info;
        info.id = QStringLiteral("UC1");
        // Only the id is set at this point. The title is missing as well, but the message is about
        // the address.
        const std::exception_ptr failure = failureOf(m_f->store->subscribe(info));
        QCOMPARE(errorText(failure), QStringLiteral("Cannot subscribe: Channel URL is required"));
        info.webpageUrl = QStringLiteral("https://www.youtube.com/@n/videos");
        info.title = QStringLiteral("T");
        waitTask(m_f->store->subscribe(info));
        const SubscribedChannel stored = m_f->source(QStringLiteral("UC1"));
        // The handle isn't given, so it is taken from the address: "/@n/videos" yields "@n".
        QCOMPARE(stored.channelHandle, std::optional(QStringLiteral("@n")));
        QCOMPARE(stored.autoDownloadLookbackHours, 24);
        QCOMPARE(toString(stored.watchMode), QStringLiteral("notifyOnly"));
        // Following the same channel again fails; it doesn't quietly update the row.
        QVERIFY(failureOf(m_f->store->subscribe(info)));
    }

    void unfollowTakesItemsAndMarker()
    {
        m_f->follow(QStringLiteral("UC1"));
        ChannelSubscriptionLocalDataSource::Reconciliation r;
        r.channelId = QStringLiteral("UC1");
        r.now = m_f->now();
        r.latestVideoId = QStringLiteral("a");
        r.candidates.push_back({QStringLiteral("a"), QStringLiteral("https://v/a"), QStringLiteral("A"), {}, {}, true});
        QCOMPARE(waitTask(m_f->store->reconcileDiscovery(r)).size(), 1);
        // The marker lives in `app_settings` and not in the source's own row, so unfollowing has
        // to remove it separately. The LIKE query below shows that it did.
        waitTask(m_f->store->markPublishedDateBackfillCompleted(QStringLiteral("UC1")));
        waitTask(m_f->store->unsubscribe(QStringLiteral("UC1")));
        QCOMPARE(m_f->integer(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items")), 0);
        QCOMPARE(m_f->integer(QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'subscription_published%'")), 0);
        // A source that went meanwhile gets nothing back and is not recreated.
        QVERIFY(waitTask(m_f->store->reconcileDiscovery(r)).isEmpty());
        QVERIFY(!waitTask(m_f->store->isSubscribed(QStringLiteral("UC1"))));
    }

    void watchConfiguration_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("stored");
        // With the mode that only notifies, a look-back outside 1 to 720 hours is moved to the
        // nearest end: 0 is stored as 1 and 1000 as 720.
        QTest::newRow("below") << 0 << 1;
        QTest::newRow("above") << 1000 << 720;
        QTest::newRow("inside") << 48 << 48;
    }
    void watchConfiguration()
    {
        QFETCH(int, hours);
        QFETCH(int, stored);
        m_f->follow(QStringLiteral("UC1"));
        waitTask(m_f->store->setWatchConfiguration(QStringLiteral("UC1"), autoConfig(), 24,
                                                   SubscriptionWatchMode::notifyAndAutoDownload));
        const QDateTime enabled = *m_f->source(QStringLiteral("UC1")).autoDownloadEnabledAt;
        QCOMPARE(enabled, m_f->now());
        // Kept while the mode stays; a configuration survives switching off.
        m_f->clock->advance(std::chrono::hours(2));
        // The mode is already automatic, so only the look-back changes. Two hours have passed by
        // now; a timestamp set again would differ from `enabled`.
        waitTask(m_f->store->setWatchConfiguration(QStringLiteral("UC1"), autoConfig(), 12,
                                                   SubscriptionWatchMode::notifyAndAutoDownload));
        QCOMPARE(m_f->source(QStringLiteral("UC1")).autoDownloadEnabledAt, std::optional(enabled));
        // No configuration is passed, and that doesn't erase the stored one: its JSON stays for
        // the next time the mode is switched on. The enabling time does go, since it belongs to
        // the automatic mode.
        waitTask(m_f->store->setWatchConfiguration(QStringLiteral("UC1"), std::nullopt, hours,
                                                   SubscriptionWatchMode::notifyOnly));
        const SubscribedChannel off = m_f->source(QStringLiteral("UC1"));
        QCOMPARE(off.autoDownloadLookbackHours, stored);
        QCOMPARE(off.autoDownloadOptionsJson, std::optional(autoConfig().toJsonString()));
        QVERIFY(!off.autoDownloadEnabledAt);
    }

    void refusedAutomaticConfigurationsCarryTheirCode()
    {
        m_f->follow(QStringLiteral("UC1"));
        // The same 0 hours that is raised to 1 when only notifying is refused for the automatic
        // mode. The exception is caught by its type because the code is read from it.
        const std::exception_ptr failure = failureOf(m_f->store->setWatchConfiguration(
            QStringLiteral("UC1"), autoConfig(), 0, SubscriptionWatchMode::notifyAndAutoDownload));
        try {
            std::rethrow_exception(failure);
        } catch (const SubscriptionConfigurationRejected& e) {
            QCOMPARE(e.code(), QStringLiteral("invalid_lookback"));
        } catch (...) {
            QFAIL("another failure");
        }
        QVERIFY(failureOf(m_f->store->setWatchConfiguration(QStringLiteral("gone"), autoConfig(), 24,
                                                            SubscriptionWatchMode::notifyOnly)));
    }

    void pendingAutomaticDownloads()
    {
        const qint64 source = m_f->follow(QStringLiteral("UC1"));
        waitTask(m_f->store->setWatchConfiguration(QStringLiteral("UC1"), autoConfig(), 24,
                                                   SubscriptionWatchMode::notifyAndAutoDownload));
        // Each upload is dated 60 seconds before its discovery. Without this minute the first ones
        // would be dated before the automatic mode was switched on.
        m_f->clock->advance(std::chrono::minutes(1));
        ChannelSubscriptionLocalDataSource::Reconciliation r;
        r.channelId = QStringLiteral("UC1");
        r.latestVideoId = QStringLiteral("n0");
        // One candidate is found per pass, a second apart, so the order of discovery is certain.
        for (int i = 0; i < 30; ++i) {
            r.now = m_f->now();
            r.candidates = {{QStringLiteral("n%1").arg(i), QStringLiteral("https://v/%1").arg(i), QStringLiteral("T"), {},
                             m_f->now().addSecs(-60), true}};
            waitTask(m_f->store->reconcileDiscovery(r));
            m_f->clock->advance(std::chrono::seconds(1));
        }
        const QList<SubscriptionDiscoveredItem> pending =
            waitTask(m_f->store->getPendingAutoDownloadItems(m_f->source(QStringLiteral("UC1")), m_f->now()));
        // Of the 30 items at most 20 are handed out at a time, oldest first. n0 to n19 come now,
        // and n20 to n29 have to wait for a later call.
        QCOMPARE(pending.size(), 20);
        QCOMPARE(pending.first().remoteMediaId, QStringLiteral("n0"));
        QCOMPARE(pending.last().remoteMediaId, QStringLiteral("n19"));
        // The items are still there, but a source whose last check ended with this code hands out
        // none of them.
        m_f->exec(QStringLiteral("UPDATE subscribed_channels SET last_check_error_code = 'bounded_cursor_miss' WHERE id = ?1"), {source});
        QVERIFY(waitTask(m_f->store->getPendingAutoDownloadItems(m_f->source(QStringLiteral("UC1")), m_f->now())).isEmpty());
    }

private:
    std::unique_ptr<FollowingFixture> m_f;
};

KORVEL_TEST_CLASS(FollowingStoreTest);
#include "tst_following_store.moc"
