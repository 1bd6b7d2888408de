/*
 * Checks how the notifier turns discovered uploads into downloads and announcements, and how
 * failed checks and follows show in its state. Most cases follow one path: discover() stores an
 * item, a notifier method is awaited with waitTask, and the outcome is read from the database, the
 * notification centre or the recorded toasts. Admission results are compared as the
 * "state:error:download" text from admission(). Time moves only where a case advances the manual
 * clock or timers, so the order of those steps matters.
 */
#include "following_container.h"

#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class FollowingAdmissionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so they share no database.
    // The cursor "v0" is the id of the first entry listedEntries() makes by default, which the
    // check cases rely on.
    void init()
    {
        m_c = std::make_unique<FollowingContainer>();
        m_c->f.follow(QStringLiteral("UC1"), QStringLiteral("v0"));
    }
    void cleanup() { m_c.reset(); }

    // The notifier cannot be built with a port left out; the failure names it.
    void aPortLeftOutIsNamedAtConstruction_data()
    {
        QTest::addColumn<QString>("port");
        // These names must match the comparisons in the test below. One without its own branch
        // there would fall to the last `else` and reset the clock.
        for (const char* port : {"repository source", "following store", "notification centre",
                                 "automatic admission", "source selection", "desktop", "clock"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void aPortLeftOutIsNamedAtConstruction()
    {
        QFETCH(QString, port);
        ChannelSubscriptionNotifier::Ports ports = m_c->notifierPorts();
        if (port == QStringLiteral("repository source"))
            ports.repository.reset();
        else if (port == QStringLiteral("following store"))
            ports.store.reset();
        else if (port == QStringLiteral("notification centre"))
            ports.notificationCenter.reset();
        else if (port == QStringLiteral("automatic admission"))
            ports.autoAdmission.reset();
        else if (port == QStringLiteral("source selection"))
            ports.selection.reset();
        else if (port == QStringLiteral("desktop"))
            ports.desktop.reset();
        else
            ports.clock.reset();
        // Takes the ports by value because the constructor consumes them. An empty message means
        // the notifier was built.
        const auto build = [](ChannelSubscriptionNotifier::Ports given) {
            return missingPortMessage([&] { ChannelSubscriptionNotifier built(std::move(given)); });
        };
        QVERIFY(namesMissingPort(build(ports), port));
        // With every port the notifier builds.
        QVERIFY(build(m_c->notifierPorts()).isEmpty());
    }

    // `answer` picks what the starter does: above zero it returns the download, zero returns
    // nothing, below zero it throws. `state` is the expected admission text, left open at the end
    // for a download because its id is known only at run time.
    void interactiveAdmissions_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<QString>("state");
        QTest::newRow("a download") << 1 << true << "admitted:-:";
        QTest::newRow("the user cancelled") << 0 << false << "notRequested:-:-";
        QTest::newRow("the start threw") << -1 << false << "failed:admission_failed:-";
    }
    void interactiveAdmissions()
    {
        QFETCH(int, answer);
        QFETCH(bool, admitted);
        QFETCH(QString, state);
        const qint64 item = m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"));
        const qint64 download = m_c->insertDownload(QStringLiteral("https://v/m1"));
        int starts = 0;
        const FollowingDownloadStarter starter = [&](QString) -> QCoro::Task<std::optional<qint64>> {
            ++starts;
            // The throw must not reach the test: admitDiscoveredItem answers false and the item is
            // stored as failed.
            if (answer < 0)
                throw std::runtime_error("start failed");
            co_return answer > 0 ? std::optional(download) : std::nullopt;
        };
        QCOMPARE(waitTask(m_c->notifier().admitDiscoveredItem(m_c->item(item), starter)), admitted);
        QCOMPARE(starts, 1);
        // With download 1 the admitted row expects "admitted:-:1"; the other two rows are compared
        // as they stand.
        QCOMPARE(m_c->admission(item), admitted ? state + QString::number(download) : state);
        // An admitted item is never started again.
        SubscriptionDiscoveredItem again = m_c->item(item);
        // A cancelled or failed item stays open to another try, so the starter runs a second time
        // for those. For the admitted one the call still answers true, with no new start.
        QCOMPARE(waitTask(m_c->notifier().admitDiscoveredItem(again, starter)), admitted);
        QCOMPARE(starts, admitted ? 1 : 2);
    }

    void twoAdmissionsOfOneItemStartOnce()
    {
        const qint64 item = m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"));
        const qint64 download = m_c->insertDownload(QStringLiteral("https://v/m1"));
        int starts = 0;
        const FollowingDownloadStarter starter = [&](QString) -> QCoro::Task<std::optional<qint64>> {
            ++starts;
            co_return download;
        };
        // Both admissions get this same snapshot, taken before either begins, so the second cannot
        // be turned away by the state it was handed.
        const SubscriptionDiscoveredItem discovered = m_c->item(item);
        std::optional<bool> first;
        std::optional<bool> second;
        // The lambda is kept in a named variable because its coroutine reads the captures from the
        // closure, which must live until the coroutine has finished.
        auto aBody = [&]() -> QCoro::Task<> { first = co_await m_c->notifier().admitDiscoveredItem(discovered, starter); };
        auto a = aBody();
        auto bBody = [&]() -> QCoro::Task<> { second = co_await m_c->notifier().admitDiscoveredItem(discovered, starter); };
        auto b = bBody();
        QTRY_VERIFY(first && second);
        QCOMPARE(starts, 1);
        // Exactly one call reports the admission; which of the two it is stays open.
        QVERIFY(*first != *second);
    }

    // Follows one item through three rounds: no entry installed, an entry that answers nothing,
    // and an entry that returns a download.
    void automaticDownloads()
    {
        waitTask(m_c->f.store->setWatchConfiguration(QStringLiteral("UC1"), autoConfig(), 24,
                                                     SubscriptionWatchMode::notifyAndAutoDownload));
        // The clock stands still unless moved, so without this the discovery would fall on the
        // same instant as the configuration.
        m_c->f.clock->advance(std::chrono::seconds(1));
        const qint64 recent = m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"));
        // Published 72 hours ago against the 24 configured above, so this one must never appear in
        // autoAdmitted.
        m_c->discover(QStringLiteral("UC1"), QStringLiteral("old"), true, std::chrono::hours(72));
        const QStringList ids{QStringLiteral("UC1")};

        // Nothing goes out before the shell has installed its entry.
        waitTask(m_c->notifier().admitAutomaticDownloads(ids));
        QCOMPARE(m_c->admission(recent), QStringLiteral("notRequested:-:-"));

        m_c->installAutoAdmission([](const QString&) { return std::nullopt; });
        waitTask(m_c->notifier().admitAutomaticDownloads(ids));
        QCOMPARE(m_c->autoAdmitted, QStringList{QStringLiteral("https://v/m1")});
        // An empty answer counts as an interruption here, whereas in an interactive admission it
        // means a cancel and puts the item back to notRequested.
        QCOMPARE(m_c->admission(recent), QStringLiteral("failed:interrupted:-"));

        // An interrupted item is offered again; one that threw is not.
        const qint64 download = m_c->insertDownload(QStringLiteral("https://v/m1"));
        m_c->installAutoAdmission([download](const QString&) { return std::optional(download); });
        waitTask(m_c->notifier().admitAutomaticDownloads(ids));
        QCOMPARE(m_c->admission(recent), QStringLiteral("admitted:-:") + QString::number(download));
    }

    // The entry itself alters the source while its batch is running. The first item is finished,
    // but the second must not be offered under settings that have since changed.
    void automaticDownloadsStopWhenTheSourceChanges()
    {
        waitTask(m_c->f.store->setWatchConfiguration(QStringLiteral("UC1"), autoConfig(), 24,
                                                     SubscriptionWatchMode::notifyAndAutoDownload));
        m_c->f.clock->advance(std::chrono::seconds(1));
        const qint64 first = m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"));
        // Gives the two items different discovery times, m1 being the earlier; the checks below
        // expect it to be offered first.
        m_c->f.clock->advance(std::chrono::seconds(1));
        const qint64 second = m_c->discover(QStringLiteral("UC1"), QStringLiteral("m2"));
        auto* fixture = &m_c->f;
        // Changes the lookback from 24 to 48 hours in the table, behind the notifier's back,
        // during the first admission.
        m_c->installAutoAdmission([fixture](const QString&) {
            fixture->exec(QStringLiteral("UPDATE subscribed_channels SET auto_download_lookback_hours = 48"));
            return std::nullopt;
        });
        const QStringList ids{QStringLiteral("UC1")};
        waitTask(m_c->notifier().admitAutomaticDownloads(ids));
        QCOMPARE(m_c->autoAdmitted.size(), 1);
        QCOMPARE(m_c->admission(first), QStringLiteral("failed:interrupted:-"));
        QCOMPARE(m_c->admission(second), QStringLiteral("notRequested:-:-"));

        m_c->f.exec(QStringLiteral("UPDATE subscribed_channels SET last_check_error_code = 'authentication_required'"));
        waitTask(m_c->notifier().admitAutomaticDownloads(ids));
        // Still one call, although m1 was interrupted and m2 never requested: a source whose last
        // check asked for authentication is passed over.
        QCOMPARE(m_c->autoAdmitted.size(), 1);
    }

    void oneUploadIsAnnouncedByName()
    {
        const qint64 item = m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"));
        // Stored as already read, so it must cause neither a list entry nor a toast.
        m_c->discover(QStringLiteral("UC1"), QStringLiteral("seen"), false);
        waitTask(m_c->notifier().deliverPendingNotifications());
        QCOMPARE(m_c->center->notifications().size(), 1);
        const AppNotification& entry = m_c->center->notifications().first();
        QCOMPARE(entry.id, QStringLiteral("following:") + QString::number(item));
        QCOMPARE(entry.title, QStringLiteral("New video from Name UC1"));
        QCOMPARE(entry.metadata->value(QStringLiteral("platform")), QStringLiteral("youtube"));
        QCOMPARE(m_c->toasts.size(), 1);
        QCOMPARE(m_c->toasts.first().identifier, QStringLiteral("following-new-uploads"));
        QCOMPARE(m_c->toasts.first().title, QStringLiteral("Name UC1"));
        QCOMPARE(m_c->toasts.first().body, QStringLiteral("Title m1"));
        // Plays the user's click. With a single upload it selects the source and opens Following.
        m_c->toasts.first().onClick();
        QCOMPARE(m_c->container->read(selectedSubscriptionIdProvider).state(),
                 std::optional(m_c->f.source(QStringLiteral("UC1")).id));
        QCOMPARE(m_c->followingOpened, 1);
        // Announced once.
        waitTask(m_c->notifier().deliverPendingNotifications());
        QCOMPARE(m_c->toasts.size(), 1);
        // Only m1 carries the stamp; the read item is left without one.
        QCOMPARE(m_c->f.integer(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items WHERE os_notified_at IS NOT NULL")), 1);
    }

    void manyUploadsShareOneToast()
    {
        m_c->f.follow(QStringLiteral("tiktok:2"), QStringLiteral("t0"), QStringLiteral("https://www.tiktok.com/@b"));
        for (int i = 0; i < 3; ++i)
            m_c->discover(QStringLiteral("UC1"), QStringLiteral("y%1").arg(i));
        // Numbered from t1 because t0 is already this source's cursor.
        for (int i = 0; i < 2; ++i)
            m_c->discover(QStringLiteral("tiktok:2"), QStringLiteral("t%1").arg(i + 1));
        waitTask(m_c->notifier().deliverPendingNotifications());
        // The list gets one entry per upload, 3 + 2 = 5, while the desktop gets a single toast
        // that sums them up.
        QCOMPARE(m_c->center->notifications().size(), 5);
        // The wording depends on the platform: TikTok uploads are called posts, YouTube ones
        // videos.
        const auto posts = std::count_if(m_c->center->notifications().begin(), m_c->center->notifications().end(),
                                         [](const AppNotification& n) { return n.title == QStringLiteral("New post from Name tiktok:2"); });
        QCOMPARE(posts, 2);
        QCOMPARE(m_c->toasts.size(), 1);
        QCOMPARE(m_c->toasts.first().title, QStringLiteral("5 new uploads"));
        QCOMPARE(m_c->toasts.first().body, QStringLiteral("From 2 followed sources"));
        m_c->toasts.first().onClick();
        // The toast covers two sources, so the click selects neither.
        QCOMPARE(m_c->container->read(selectedSubscriptionIdProvider).state(), std::nullopt);
    }

    void withoutToastsOnlyTheListIsStamped()
    {
        m_c->toastsOn = false;
        m_c->discover(QStringLiteral("UC1"), QStringLiteral("m1"));
        waitTask(m_c->notifier().deliverPendingNotifications());
        QCOMPARE(m_c->center->notifications().size(), 1);
        QVERIFY(m_c->toasts.isEmpty());
        // The list and the desktop have separate stamps. With toasts off the first is set and the
        // second stays null.
        QCOMPARE(m_c->f.integer(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items WHERE in_app_notified_at IS NOT NULL AND os_notified_at IS NULL")), 1);
    }

    void aCheckNowAnnouncesAndFailsLoudly()
    {
        QList<PlaylistVideo> listed = listedEntries(3);
        // Captures the list by reference, so changing `listed` changes what the next check sees.
        m_c->f.listings->pages[QStringLiteral("https://www.youtube.com/@chan")] = [&listed](int, int) {
            return Result<ChannelListing>::success(listingOf(listed));
        };
        // The newest listed entry is v0, the stored cursor, so nothing is new.
        QCOMPARE(waitTask(m_c->notifier().checkSourceNow(QStringLiteral("UC1"))), 0);
        // The listing becomes n0, n1, v0, v1, v2. Two entries now stand before the cursor, hence
        // the 2 below.
        listed = listedEntries(2, QStringLiteral("n")) + listed;
        QCOMPARE(waitTask(m_c->notifier().checkSourceNow(QStringLiteral("UC1"))), 2);
        QCOMPARE(m_c->center->notifications().size(), 2);
        QVERIFY(!m_c->notifier().state().failed());

        // With no script for the address the loader returns a failure, which checkSourceNow passes
        // on as an exception, besides setting the state and counting it on the source.
        m_c->f.listings->pages.clear();
        QVERIFY(failureOf(m_c->notifier().checkSourceNow(QStringLiteral("UC1"))));
        QVERIFY(m_c->notifier().state().failed());
        QCOMPARE(m_c->f.source(QStringLiteral("UC1")).consecutiveFailureCount, 1);
    }

    void aPartlyFailedCheckAllStillAnnouncesWhatTheOthersFound()
    {
        m_c->f.follow(QStringLiteral("UC2"), QStringLiteral("v0"), QStringLiteral("https://www.youtube.com/@two"));
        m_c->f.follow(QStringLiteral("UC3"), QStringLiteral("v0"), QStringLiteral("https://www.youtube.com/@three"));
        // Lists n0 above v0, so each source given this script has one new upload. UC3 gets no
        // script and fails, which leaves two announcements.
        const auto fresh = [](int, int) {
            return Result<ChannelListing>::success(listingOf(listedEntries(1, QStringLiteral("n")) + listedEntries(1)));
        };
        m_c->f.listings->pages[QStringLiteral("https://www.youtube.com/@chan")] = fresh;
        m_c->f.listings->pages[QStringLiteral("https://www.youtube.com/@two")] = fresh;
        // Has three meanings: empty while the check runs, a null pointer when it ended without
        // error, and an exception when it failed.
        std::optional<std::exception_ptr> failure;
        auto checkingBody = [&]() -> QCoro::Task<> {
            try {
                auto all = m_c->notifier().checkAllForNewVideos();
                co_await std::move(all);
                failure = nullptr;
            } catch (...) {
                failure = std::current_exception();
            }
        };
        auto checking = checkingBody();
        // Wait until the check has set its timer before moving time. The manual timers fire only
        // when advanced, so the check could not go on by itself.
        QTRY_COMPARE(m_c->f.timers->pendingCount(), size_t(1));
        m_c->f.timers->advance(std::chrono::milliseconds(500));
        QTRY_VERIFY(failure.has_value());
        // The failure of one source still reaches the caller, even though the other two were
        // checked and announced.
        QVERIFY(*failure);
        QVERIFY(m_c->notifier().state().failed());
        QCOMPARE(m_c->center->notifications().size(), 2);
    }

    // The info has an id and an address but no title. The refusal comes back as a failed Result,
    // not as an exception, and the notifier's state carries the same error.
    void aRefusedFollowLeavesTheStateInError()
    {
        ChannelInfo info;
        info.id = QStringLiteral("UC9");
        info.webpageUrl = QStringLiteral("https://www.youtube.com/@x");
        const Result<bool> followed = waitTask(m_c->notifier().subscribe(info));
        QVERIFY(followed.isFailure());
        QVERIFY(m_c->notifier().state().failed());
        QVERIFY(m_c->notifier().state().errorText().contains(QStringLiteral("Channel title is required")));
    }

private:
    // Made anew by init() and released by cleanup(), so pointers into it are valid only within one
    // test run.
    std::unique_ptr<FollowingContainer> m_c;
};

KORVEL_TEST_CLASS(FollowingAdmissionTest);
#include "tst_following_admission.moc"
