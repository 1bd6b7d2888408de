/*
 * Runs the notification path for source executions against a real repository: rows are written
 * through ExecutionTables, a delivery service claims pending results and hands them to
 * RecordedNotices, and the tests check what was shown, the returned count and the stored
 * notification_state_json. That JSON document carries state between publish calls, because each
 * call builds a new delivery service and differs from the last one just by its owner id. The last
 * tests leave this path: one asks the repository which downloads are silenced, the other calls the
 * presenter directly with a stubbed desktop.
 */
#include "core/services/notifications/notification_center_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "execution_tables.h"
#include "features/executions/data/source_execution_notification_delivery_service.h"
#include "features/source_execution/data/source_execution_notification_presenter.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using NotificationKind = SourceExecutionAggregateNotificationKind;

// QTest finds the columns of a data-driven test by metatype, so both enums are declared for the
// table of thePresenterToastsOnlyWithoutFocus.
Q_DECLARE_METATYPE(NotificationKind)
Q_DECLARE_METATYPE(AppNotificationType)

namespace {

// Texts as "key{name=value,...}" so a test sees the key and its parameters.
QString keyText(const QString& key, const QMap<QString, QString>& arguments)
{
    // QMap iterates in key order, so the text does not depend on the order in which parameters
    // were inserted: processed=8 comes before remaining=2 and total=10. Without parameters the
    // braces stay, as in "youtubeSearch.downloadStarted{}".
    QStringList parts;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value();
    return key + QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// One accepted notification, kept after present has returned so that a test can look at it later.
struct Shown {
    QString executionId;
    QString body;
    // The click handler that came with the notification. Calling it plays the user's click.
    std::function<void()> open;
};

// Records what is shown and opened; a notification of `failing` is refused.
class RecordedNotices final : public SourceExecutionNotices {
public:
    // Keeps references to the fixture's members, so a test can flip the switch or add a failing id
    // after construction and the next publish sees it. The referenced objects must outlive this
    // one.
    RecordedNotices(std::vector<Shown>& shown, QStringList& opened, const bool& enabled, const QStringList& failing)
        : m_shown(shown), m_opened(opened), m_enabled(enabled), m_failing(failing)
    {
    }
    bool enabled() const override { return m_enabled; }
    QCoro::Task<> present(SourceExecutionAggregateNotification notification, QString body,
                          std::function<void()> open) override
    {
        // Thrown before anything is recorded, so a refused notification leaves no entry in the
        // shown list. As this is a coroutine, the exception reaches the caller when it awaits the
        // task.
        if (m_failing.contains(notification.executionId))
            throw std::runtime_error("toast refused");
        m_shown.push_back({notification.executionId, body, std::move(open)});
        co_return;
    }
    void openExecution(const QString& executionId) override { m_opened << executionId; }

private:
    std::vector<Shown>& m_shown;
    QStringList& m_opened;
    const bool& m_enabled;
    const QStringList& m_failing;
};

} // namespace

// The fixture object lives through all its tests while init renews the tables, so each test starts
// with an empty list, no failing ids and notifications switched on.
class SourceExecutionNotificationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ExecutionTables> m_tables;
    std::shared_ptr<SourceExecutionRepository> m_repository;
    // This list and the three members after it are declared before m_notices, which binds
    // references to them in its initialiser.
    std::vector<Shown> m_shown;
    QStringList m_opened;
    bool m_enabled = true;
    QStringList m_failing;
    RecordedNotices m_notices{m_shown, m_opened, m_enabled, m_failing};

    ExecutionTables& t() { return *m_tables; }
    SourceExecutionRepository& repo() { return *m_repository; }

    std::shared_ptr<SourceExecutionNotificationDeliveryService> delivery(const QString& owner)
    {
        // A fresh service for every call, so nothing but the database remembers earlier
        // deliveries. The shared_ptr is built by aliasing an empty one: it points at the member
        // m_notices without owning it, and therefore never tries to delete it.
        return std::make_shared<SourceExecutionNotificationDeliveryService>(
            m_repository, owner, std::shared_ptr<SourceExecutionNotices>(std::shared_ptr<void>{}, &m_notices), &keyText);
    }
    // Returns the count reported by publishPending. The tests below pin what it covers: a result
    // consumed while notifications are off counts, a toast that threw or a superseded live start
    // does not.
    int publish(const QString& owner = QStringLiteral("app-1")) { return waitTask(delivery(owner)->publishPending()); }
    // Keeps the order of delivery and repeats an id that was shown twice.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const Shown& shown : m_shown)
            ids << shown.executionId;
        return ids;
    }
    // Adds a session plus an item for each given state. Item ids are the session id followed by
    // the index, so "e1" with two states gets "e10" and "e11" at positions 0 and 1. An empty list
    // makes an execution without items.
    void finishedExecution(const QString& id, const QString& state, const QStringList& itemStates,
                           Columns extra = {})
    {
        t().addSession(id, state, std::move(extra));
        for (int i = 0; i < itemStates.size(); ++i)
            t().addItem(id, id + QString::number(i), i, itemStates.at(i));
    }

private Q_SLOTS:
    void init()
    {
        m_tables = std::make_unique<ExecutionTables>();
        m_repository = std::make_shared<SourceExecutionRepository>(m_tables->db);
        // Emptied in place, not replaced, because m_notices holds references to these very
        // objects.
        m_shown.clear();
        m_opened.clear();
        m_failing.clear();
        m_enabled = true;
    }
    void cleanup()
    {
        // The repository works on the database of the tables, so it is let go first.
        m_repository.reset();
        m_tables.reset();
    }

    void aFinishedGroupIsNotifiedOnce()
    {
        // Ten items: seven completed, one failed, one in need of attention and one skipped. The
        // skipped one joins the completed ones in processed=8, which leaves remaining=2.
        QStringList states;
        for (int i = 0; i < 7; ++i)
            states << QStringLiteral("completed");
        states << QStringLiteral("failed") << QStringLiteral("needs_attention") << QStringLiteral("skipped");
        finishedExecution(QStringLiteral("e1"), QStringLiteral("completed_with_errors"), states);
        QCOMPARE(publish(), 1);
        QCOMPARE(m_shown.size(), size_t(1));
        QCOMPARE(m_shown.front().body,
                 QStringLiteral("playlistExecution.notificationCompletedWithErrors{processed=8,remaining=2,total=10}"));
        // The stored fingerprint holds the counts behind the text, starting with 10 items and 7
        // completed, and ends with the disk-full flag, here false.
        QCOMPARE(t().session(QStringLiteral("notification_state_json")),
                 QStringLiteral("{\"fingerprint\":\"v1:completedWithErrors:10:7:2:1:0:false\",\"delivery\":\"delivered\"}"));
        // The handler must lead back to openExecution with the id of the execution it was made
        // for.
        m_shown.front().open();
        QCOMPARE(m_opened, QStringList{"e1"});
        // The document now says delivered, which holds for any owner: neither the same runtime nor
        // another one shows the result again.
        QCOMPARE(publish(), 0);
        QCOMPARE(publish(QStringLiteral("app-2")), 0);
        QCOMPARE(m_shown.size(), size_t(1));
    }

    void onlyEndedGroupsWithItemsAreNotified()
    {
        // Five executions that must stay silent, each for its own reason: cancelled as a whole,
        // without items, projected as a single item, still active, and already marked delivered by
        // a baseline document. The sixth, "failed", is the one that proves publishing works at
        // all.
        finishedExecution(QStringLiteral("cancelled"), QStringLiteral("cancelled"), {QStringLiteral("cancelled")});
        finishedExecution(QStringLiteral("empty"), QStringLiteral("completed"), {});
        finishedExecution(QStringLiteral("items"), QStringLiteral("completed"), {QStringLiteral("completed")},
                          {{QStringLiteral("history_projection"), QStringLiteral("item")}});
        finishedExecution(QStringLiteral("running"), QStringLiteral("active"), {QStringLiteral("queued")});
        finishedExecution(QStringLiteral("baseline"), QStringLiteral("completed"), {QStringLiteral("completed")},
                          {{QStringLiteral("notification_state_json"),
                            QStringLiteral("{\"legacyBaseline\":true,\"delivery\":\"delivered\"}")}});
        finishedExecution(QStringLiteral("failed"), QStringLiteral("failed"), {QStringLiteral("failed")});
        QCOMPARE(publish(), 1);
        QCOMPARE(shownIds(), QStringList{"failed"});
        QCOMPARE(m_shown.front().body, QStringLiteral("playlistExecution.notificationFailed{total=1}"));

        // A retry clears the document, so the next result of the old execution is notified.
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET notification_state_json = NULL WHERE id = 'baseline'"));
        QCOMPARE(publish(), 1);
        QCOMPARE(shownIds(), (QStringList{"failed", "baseline"}));
        QCOMPARE(m_shown.back().body, QStringLiteral("playlistExecution.notificationCompleted{processed=1,total=1}"));
    }

    void aFullDiskIsNamedFirst_data()
    {
        // The link column names the item column that ties the item to its download. It stays empty
        // in the rows that create no download.
        QTest::addColumn<QString>("itemError");
        QTest::addColumn<QString>("downloadStatus");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("item message") << "diskFull:no space" << "" << "" << true;
        QTest::newRow("linked download") << "" << "failed" << "download_id" << true;
        QTest::newRow("listed download") << "" << "failed" << "download_ids_json" << true;
        // This download carries the same diskFull message as the rows above, but its status is
        // cancelled, so the message must not count.
        QTest::newRow("download not failed") << "" << "cancelled" << "download_id" << false;
        QTest::newRow("other failure") << "unknown:boom" << "" << "" << false;
    }
    void aFullDiskIsNamedFirst()
    {
        QFETCH(QString, itemError);
        QFETCH(QString, downloadStatus);
        QFETCH(QString, link);
        QFETCH(bool, diskFull);
        t().addSession(QStringLiteral("e1"), QStringLiteral("failed"));
        // The extra columns depend on the row: an error on the item itself, a link to a download
        // that has the error, or in other tables nothing.
        Columns columns;
        if (!itemError.isEmpty())
            columns.emplace_back(QStringLiteral("error_message"), itemError);
        if (!downloadStatus.isEmpty()) {
            const qint64 id = t().addDownload(downloadStatus, 0, QStringLiteral("diskFull:No space left"));
            // download_id takes the bare number, download_ids_json a JSON array as text: id 7
            // becomes "[7]".
            columns.emplace_back(link, link == QLatin1String("download_id") ? SqlValue(id)
                                                                            : SqlValue(QStringLiteral("[%1]").arg(id)));
        }
        t().addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("failed"), columns);
        QCOMPARE(publish(), 1);
        const QString body = m_shown.front().body;
        // The leading newline is the point of the check. It is there when another line stands
        // before the usual text, and missing when the usual text is the whole body.
        QCOMPARE(body.endsWith(QStringLiteral("\nplaylistExecution.notificationFailed{total=1}")), diskFull);
        // The disk-full flag is part of the fingerprint too: one item, none completed, one failed,
        // and true at the end.
        QCOMPARE(t().session(QStringLiteral("notification_state_json")).contains(QStringLiteral(":1:0:1:0:0:true")), diskFull);
    }

    void disabledNotificationsAreConsumedUnseen()
    {
        // With the switch off the result is still claimed and counted, but present is not reached.
        // Switching on again must not bring up old results, hence the 0 from the second publish.
        m_enabled = false;
        finishedExecution(QStringLiteral("e1"), QStringLiteral("needs_attention"), {QStringLiteral("needs_attention")});
        QCOMPARE(publish(), 1);
        QVERIFY(m_shown.empty());
        m_enabled = true;
        QCOMPARE(publish(), 0);
    }

    void aClaimOfADeadRuntimeIsTakenOver()
    {
        finishedExecution(QStringLiteral("e1"), QStringLiteral("completed"), {QStringLiteral("completed")});
        finishedExecution(QStringLiteral("e2"), QStringLiteral("completed"), {QStringLiteral("completed")});
        // A claim needs an owner, as takeover works by comparing owners. A blank id is refused
        // like an empty one, in both claim methods.
        QVERIFY(failureOf(repo().claimPendingAggregateNotifications(QStringLiteral(" "))));
        QVERIFY(failureOf(repo().claimPendingLiveStartedNotifications(QString())));
        // Claims without presenting, which leaves the rows as a runtime would that ended between
        // claim and delivery.
        const auto claimed = waitTask(repo().claimPendingAggregateNotifications(QStringLiteral("app-dead")));
        QCOMPARE(claimed.size(), 2);
        // The same owner does not claim its own pending claim again...
        QVERIFY(waitTask(repo().claimPendingAggregateNotifications(QStringLiteral("app-dead"))).isEmpty());
        // ...but the next runtime takes both over; one toast fails and stays claimed by it.
        m_failing << QStringLiteral("e1");
        QCOMPARE(publish(QStringLiteral("app-next")), 1);
        QCOMPARE(shownIds(), QStringList{"e2"});
        // The claim object still names app-dead, but both rows have passed to app-next by now.
        // Marking with a lost claim must return false and not disturb the new owner, whichever of
        // the two executions comes first.
        QVERIFY(!waitTask(repo().markAggregateNotificationDelivered(claimed.front())));
        m_failing.clear();
        // The toast would succeed now, yet app-next already holds the claim on e1 and does not
        // retry it. It takes another owner id, app-third, to show it.
        QCOMPARE(publish(QStringLiteral("app-next")), 0);
        QCOMPARE(publish(QStringLiteral("app-third")), 1);
        QCOMPARE(shownIds(), (QStringList{"e2", "e1"}));
    }

    void aLiveStartIsShownOnceOrSuperseded()
    {
        t().addSession(QStringLiteral("live"), QStringLiteral("active"), {{QStringLiteral("accepted_item_count"), 3}});
        t().addSession(QStringLiteral("ended"), QStringLiteral("active"));
        // Both executions get a running live download whose start is reported, so both have a
        // pending live start when the loop ends.
        for (const QString& id : {QStringLiteral("live"), QStringLiteral("ended")}) {
            const qint64 download = t().addDownload(QStringLiteral("downloading"), 1);
            t().addItem(id, id + QStringLiteral("-s"), 0, QStringLiteral("downloading"),
                        {{QStringLiteral("download_id"), download}, {QStringLiteral("live_status"), QStringLiteral("is_live")}});
            QVERIFY(waitTask(repo().markLiveDownloadStarted(download, t().now())));
        }
        // Ends the second execution between the start and its delivery. Its start is then out of
        // date: it is marked superseded, not shown and not counted, so publish returns 1 for two
        // pending starts.
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'cancelled' WHERE id = 'ended'"));
        QCOMPARE(publish(), 1);
        QCOMPARE(shownIds(), QStringList{"live"});
        QCOMPARE(m_shown.front().body, QStringLiteral("youtubeSearch.downloadStarted{}"));
        // The live start has its own nested record, delivered under a fingerprint built with the
        // item id "live-s". The outer delivery stays pending, which keeps the place free for the
        // notification of the end.
        QCOMPARE(t().session(QStringLiteral("notification_state_json"), QStringLiteral("live")),
                 QStringLiteral("{\"liveStarted\":{\"fingerprint\":\"v1:liveStarted:live-s\",\"delivery\":\"delivered\"},"
                                "\"liveStartedPending\":false,\"delivery\":\"pending\"}"));
        QVERIFY(t().session(QStringLiteral("notification_state_json"), QStringLiteral("ended"))
                    .contains(QStringLiteral("\"delivery\":\"superseded\"")));
        QCOMPARE(publish(QStringLiteral("app-2")), 0);

        // The execution's own end is still notified afterwards.
        t().sql(QStringLiteral("UPDATE playlist_execution_items SET state = 'completed' WHERE execution_id = 'live'"));
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'completed' WHERE id = 'live'"));
        QCOMPARE(publish(), 1);
        // The id appears twice because start and end are separate notifications of one execution.
        QCOMPARE(shownIds(), (QStringList{"live", "live"}));
    }

    void onlyDirectLinksOfGroupsSilenceTheirDownloads()
    {
        // Three ways to be linked: by download_id in a group, by the id list in a group, and by
        // download_id in an execution projected as a single item. Just the first returns true, so
        // the other two downloads keep their own notifications.
        t().addSession(QStringLiteral("group"));
        t().addSession(QStringLiteral("item"), QStringLiteral("active"), {{QStringLiteral("history_projection"), QStringLiteral("item")}});
        const qint64 direct = t().addDownload(QStringLiteral("completed"));
        const qint64 listed = t().addDownload(QStringLiteral("completed"));
        const qint64 single = t().addDownload(QStringLiteral("completed"));
        t().addItem(QStringLiteral("group"), QStringLiteral("g"), 0, QStringLiteral("completed"),
                    {{QStringLiteral("download_id"), direct}, {QStringLiteral("download_ids_json"), QStringLiteral("[%1]").arg(listed)}});
        t().addItem(QStringLiteral("item"), QStringLiteral("i"), 0, QStringLiteral("completed"), {{QStringLiteral("download_id"), single}});
        QVERIFY(waitTask(repo().suppressIndividualNotificationForDownload(direct)));
        QVERIFY(!waitTask(repo().suppressIndividualNotificationForDownload(listed)));
        QVERIFY(!waitTask(repo().suppressIndividualNotificationForDownload(single)));
    }

    void thePresenterToastsOnlyWithoutFocus_data()
    {
        // The type column is the entry expected in the notification centre: completed maps to
        // downloadComplete, liveStarted to downloadStarted and needsAttention to downloadFailed.
        QTest::addColumn<int>("focus"); // 1 focused, 0 not, -1 the question fails
        QTest::addColumn<NotificationKind>("kind");
        QTest::addColumn<bool>("toast");
        QTest::addColumn<AppNotificationType>("type");
        QTest::newRow("focused") << 1 << NotificationKind::completed << false << AppNotificationType::downloadComplete;
        QTest::newRow("not focused") << 0 << NotificationKind::liveStarted << true << AppNotificationType::downloadStarted;
        // A failing focus question must count as not focused. Treating it as focused would drop
        // the toast for a user who may not be looking.
        QTest::newRow("focus unknown") << -1 << NotificationKind::needsAttention << true << AppNotificationType::downloadFailed;
    }
    void thePresenterToastsOnlyWithoutFocus()
    {
        QFETCH(int, focus);
        QFETCH(NotificationKind, kind);
        QFETCH(bool, toast);
        QFETCH(AppNotificationType, type);
        const auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        const auto center = std::make_shared<NotificationCenterService>(preferences, t().clock);
        QStringList toasts;
        QStringList dismissed;
        SourceExecutionDesktop desktop;
        // The captured focus lives in the lambda object, which desktop holds until the end of the
        // test, so the coroutine can still read it when it runs.
        desktop.isFocused = [focus]() -> QCoro::Task<bool> {
            if (focus < 0)
                throw std::runtime_error("no window");
            co_return focus == 1;
        };
        desktop.showToast = [&toasts](QString id, QString title, QString body, std::function<void()>) -> QCoro::Task<bool> {
            toasts << id + QLatin1Char('|') + title + QLatin1Char('|') + body;
            co_return true;
        };
        // Called in the focused case with the same id a toast would have had, so that an older
        // toast of this execution disappears.
        desktop.dismissToast = [&dismissed](const QString& id) { dismissed << id; };
        SourceExecutionAggregateNotification notification;
        notification.executionId = QStringLiteral("e1");
        notification.title = QStringLiteral("Channel uploads");
        notification.kind = kind;
        waitTask(presentSourceExecutionNotification(desktop, center, notification, QStringLiteral("Body"), [] {}));
        QCOMPARE(toasts, toast ? QStringList{"source-execution-e1|Channel uploads|Body"} : QStringList{});
        QCOMPARE(dismissed, toast ? QStringList{} : QStringList{"source-execution-e1"});
        // The entry in the centre does not depend on focus: these checks hold for all three rows,
        // with a toast or without.
        QCOMPARE(center->notifications().size(), 1);
        const AppNotification& entry = center->notifications().front();
        QCOMPARE(entry.id, QStringLiteral("source-execution-e1"));
        QCOMPARE(toString(entry.type), toString(type));
        QCOMPARE(entry.body, QStringLiteral("Body"));
        QCOMPARE(entry.metadata, std::optional(QMap<QString, QString>{{QStringLiteral("executionId"), QStringLiteral("e1")}}));
    }
};

KORVEL_TEST_CLASS(SourceExecutionNotificationsTest);
#include "tst_source_execution_notifications.moc"
