/*
 * Runs DownloadNotificationCoordinator over fakes and checks which messages it delivers, when, and
 * where to: the in-app list, the desktop toasts or the dismissals. A test changes rows through
 * CoordinatorFixture, which publishes the snapshot and then reports the ended row; the coordinator
 * asks FixturePorts, and these answer from the fixture's fields and record what they are given in
 * Deliveries. The coordinator's time moves when a test advances the manual timers, so a group's
 * delay is checked to the millisecond. The last test goes through NotifierFixture instead and
 * checks that the notifier itself reaches the announcements.
 */
#include "core/utils/process/latch.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/downloads/presentation/download_notification_coordinator.h"
#include "features/downloads/presentation/download_providers.h"
#include "notifier_fixture.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Texts as their keys with their arguments, so the tests see what was asked.
QString keyText(const QString& key, const QMap<QString, QString>& arguments) {
    // QMap iterates in key order, so the result does not depend on the order in which the
    // arguments were put in: total=3 and processed=3 under the key k give
    // "k(processed=3,total=3)". Without arguments the key stands alone, with no brackets.
    QStringList parts;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        parts << it.key() + "=" + it.value();
    return parts.isEmpty() ? key : key + "(" + parts.join(",") + ")";
}

// What reached the user, each list in order of arrival. Nothing is taken out between the steps of
// a test, so a repeated delivery shows as a higher count.
struct Deliveries {
    QList<DownloadNotificationMessage> inApp;
    QList<DownloadNotificationMessage> toasts;
    QStringList dismissed;
};

// Declared ahead because FixturePorts refers to the fixture while the fixture builds the ports;
// the bodies that read its fields follow once both types are complete.
struct CoordinatorFixture;

// Every port of the coordinator over the fixture's fields.
class FixturePorts final : public DownloadTexts,
                           public DownloadInAppNotifications,
                           public DownloadSystemNotifications,
                           public DownloadNotificationConditions,
                           public SourceExecutionAnnouncements {
public:
    // Keeps a reference and not a copy, so a field a test changes after the construction counts at
    // the coordinator's next question.
    explicit FixturePorts(CoordinatorFixture& fixture)
        : m_fixture(fixture) {}
    QString text(const QString& key, const QMap<QString, QString>& arguments) const override {
        return keyText(key, arguments);
    }
    QCoro::Task<> add(DownloadNotificationMessage message) override;
    QCoro::Task<bool> isWindowFocused() override;
    QCoro::Task<> show(DownloadNotificationMessage message) override;
    QCoro::Task<> dismiss(QString id) override;
    bool notificationsEnabled() const override;
    bool hasPendingRecovery(qint64 id) const override;
    QCoro::Task<bool> announcesItself(qint64 id) override;

private:
    CoordinatorFixture& m_fixture;
};

// A coordinator with its fakes and the table of rows it is told about. The ports refer back to
// this object, so it has to stay at its address and outlive them.
struct CoordinatorFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Uses clock in its initializer, so clock has to be declared first.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    Deliveries seen;
    bool enabled = true;
    bool focused = false;
    // Set, the focus question waits for it.
    Latch* focusAnswer = nullptr;
    // Ids that hasPendingRecovery answers with true; a group with such a member holds its message
    // back.
    QSet<qint64> recovering;
    // Ids whose source execution makes the announcement itself, so the coordinator stays silent
    // about them.
    QSet<qint64> ownedBySourceExecution;
    QList<DownloadEntity> rows;
    // Declared last and so destroyed first, while the fields its ports read are still alive.
    std::unique_ptr<DownloadNotificationCoordinator> coordinator;

    CoordinatorFixture() { coordinator = std::make_unique<DownloadNotificationCoordinator>(ports(), timers); }

    DownloadNotificationPorts ports() {
        // One object serves all five ports. Each entry converts to its own interface and shares
        // the ownership, so a test can reset one of them and the other four go on working.
        const auto fakes = std::make_shared<FixturePorts>(*this);
        return {fakes, fakes, fakes, fakes, fakes};
    }

    // Appends a row and publishes the whole list, not just the new row. A group id puts the row
    // into a batch titled "My batch"; without one the row keeps the group fields makeRow gave it.
    // The returned reference points into rows and may dangle after the next add.
    DownloadEntity& add(qint64 id, DownloadStatus status, const QString& group = {}) {
        DownloadEntity row = makeRow(id, status);
        row.savePath = "/downloads";
        if (!group.isEmpty()) {
            row.playlistId = group;
            row.playlistTitle = "My batch";
        }
        rows << row;
        coordinator->updateSnapshot(rows);
        return rows.last();
    }
    // Gives the row its final state, publishes it and then reports it, in this order, so the
    // snapshot already holds the new status when the coordinator handles the row. The error is
    // overwritten on each call: a completed finish after a failed one leaves no old error behind.
    // An id that is not in rows does nothing.
    void finish(qint64 id, DownloadStatus status, std::optional<QString> error = {}) {
        for (DownloadEntity& row : rows) {
            if (row.id == id) {
                row.status = status;
                row.errorMessage = error;
                coordinator->updateSnapshot(rows);
                // The returned task is dropped. A QCoro task runs at once up to its first real
                // suspension, and the fakes do not suspend unless focusAnswer is set, so tests can
                // look at the deliveries straight after finish. A test that sets the latch has to
                // keep the task itself.
                coordinator->handleTerminal(row);
            }
        }
    }
};

QCoro::Task<> FixturePorts::add(DownloadNotificationMessage message) {
    m_fixture.seen.inApp << message;
    co_return;
}
// Reads focused after the wait, so the answer is the state when the latch opens and not when the
// question came.
QCoro::Task<bool> FixturePorts::isWindowFocused() {
    if (m_fixture.focusAnswer)
        co_await m_fixture.focusAnswer->wait();
    co_return m_fixture.focused;
}
QCoro::Task<> FixturePorts::show(DownloadNotificationMessage message) {
    m_fixture.seen.toasts << message;
    co_return;
}
QCoro::Task<> FixturePorts::dismiss(QString id) {
    m_fixture.seen.dismissed << id;
    co_return;
}
bool FixturePorts::notificationsEnabled() const {
    return m_fixture.enabled;
}
bool FixturePorts::hasPendingRecovery(qint64 id) const {
    return m_fixture.recovering.contains(id);
}
QCoro::Task<bool> FixturePorts::announcesItself(qint64 id) {
    co_return m_fixture.ownedBySourceExecution.contains(id);
}

// A port the coordinator cannot announce without, and how a test leaves it out.
struct RequiredPort {
    // Serves twice: as the name of the data row and as the name the construction error has to
    // contain.
    const char* named;
    // The timers come separately because the coordinator takes them as an argument of their own
    // beside the ports.
    void (*unbind)(DownloadNotificationPorts&, std::shared_ptr<TimerSource>&);
};

// The data function makes one row per entry, so a port that becomes required is tested once it is
// entered here.
const RequiredPort requiredPorts[] = {
    {"notification texts",
     [](DownloadNotificationPorts& p, std::shared_ptr<TimerSource>&) { p.texts.reset(); }},
    {"in-app notifications",
     [](DownloadNotificationPorts& p, std::shared_ptr<TimerSource>&) { p.inApp.reset(); }},
    {"desktop notifications",
     [](DownloadNotificationPorts& p, std::shared_ptr<TimerSource>&) { p.desktop.reset(); }},
    {"notification conditions",
     [](DownloadNotificationPorts& p, std::shared_ptr<TimerSource>&) { p.conditions.reset(); }},
    {"timer source", [](DownloadNotificationPorts&, std::shared_ptr<TimerSource>& t) { t.reset(); }},
};

} // namespace

class DownloadNotificationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each required port left out stops the coordinator where it is built,
    // naming the port; the source executions' answer alone may be missing.
    void aMissingPortFailsTheConstruction_data() {
        // The index travels instead of the entry, since a plain int needs no metatype
        // registration.
        QTest::addColumn<int>("port");
        for (int i = 0; i < int(std::size(requiredPorts)); ++i)
            QTest::newRow(requiredPorts[i].named) << i;
    }
    void aMissingPortFailsTheConstruction() {
        QFETCH(int, port);
        CoordinatorFixture f;
        // A fresh set of ports and a second pointer to the timers, so f's own coordinator keeps
        // all of its parts and only the one built in the lambda lacks something.
        DownloadNotificationPorts ports = f.ports();
        std::shared_ptr<TimerSource> timers = f.timers;
        requiredPorts[port].unbind(ports, timers);
        const QString message =
            missingPortMessage([&] { DownloadNotificationCoordinator built(ports, timers); });
        QVERIFY2(namesMissingPort(message, QString::fromLatin1(requiredPorts[port].named)),
                 qPrintable(message));
    }

    // Id 1 is put among the owned ones, which would silence it if the coordinator could ask. With
    // the port gone it cannot, and both the entry and the toast arrive.
    void withoutSourceExecutionsEveryDownloadIsAnnounced() {
        CoordinatorFixture f;
        DownloadNotificationPorts ports = f.ports();
        ports.sourceExecutions.reset();
        f.coordinator = std::make_unique<DownloadNotificationCoordinator>(std::move(ports), f.timers);
        f.ownedBySourceExecution.insert(1);
        f.add(1, DownloadStatus::downloading);
        f.finish(1, DownloadStatus::completed);
        QCOMPARE(f.seen.inApp.size(), 1);
        QCOMPARE(f.seen.toasts.size(), 1);
    }

    // With the window focused the in-app entry is enough: no toast is shown, and one left under
    // the same id is taken back.
    void singleDownloadWhileFocusedAddsTheEntryAndDismissesTheToast() {
        CoordinatorFixture f;
        f.focused = true;
        f.add(7, DownloadStatus::downloading);
        f.finish(7, DownloadStatus::completed);
        QCOMPARE(f.seen.inApp.size(), 1);
        const DownloadNotificationMessage& m = f.seen.inApp[0];
        QCOMPARE(m.id, QStringLiteral("download:7"));
        QCOMPARE(m.title, QStringLiteral("notification.downloadCompleted"));
        QCOMPARE(m.body, QStringLiteral("video7.mp4"));
        QCOMPARE(m.metadata.value("downloadId"), QStringLiteral("7"));
        QCOMPARE(m.folderPath, std::optional<QString>("/downloads"));
        QVERIFY(m.succeeded);
        QVERIFY(f.seen.toasts.isEmpty());
        QCOMPARE(f.seen.dismissed, QStringList{"download:7"});
        // Unfocused: the same message again is not repeated.
        f.focused = false;
        f.finish(7, DownloadStatus::completed);
        QCOMPARE(f.seen.inApp.size(), 1);
    }

    void aToastAnsweredAfterDisposalIsNotShown_data() {
        QTest::addColumn<bool>("disposed");
        QTest::addColumn<int>("toasts");
        QTest::newRow("still there") << false << 1;
        QTest::newRow("disposed meanwhile") << true << 0;
    }
    // Disposes the coordinator while its focus question is open. The in-app entry comes before the
    // question, so it is there in both cases; the toast depends on the answer, and a coordinator
    // disposed in between has to drop it.
    void aToastAnsweredAfterDisposalIsNotShown() {
        QFETCH(bool, disposed);
        QFETCH(int, toasts);
        CoordinatorFixture f;
        Latch answer;
        // Has to be set before handleTerminal, otherwise the fake answers at once and leaves no
        // moment to dispose in.
        f.focusAnswer = &answer;
        DownloadEntity& row = f.add(7, DownloadStatus::downloading);
        // The steps of finish by hand, because the test needs the task to wait for its end once
        // the latch is open.
        row.status = DownloadStatus::completed;
        f.coordinator->updateSnapshot(f.rows);
        QCoro::Task<> delivering = f.coordinator->handleTerminal(row);
        QCOMPARE(f.seen.inApp.size(), 1);
        if (disposed)
            f.coordinator->dispose();
        answer.open();
        waitTask(std::move(delivering));
        QCOMPARE(f.seen.toasts.size(), toasts);
    }

    void groupSpeaksThreeSecondsAfterItsLastChange_data() {
        QTest::addColumn<int>("thirdValue");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("all completed") << int(DownloadStatus::completed)
                                       << "playlistExecution.notificationCompleted(processed=3,total=3)" << true;
        // One failure among three is enough for succeeded to be false, while the two that
        // completed are still counted: 2 processed, 1 remaining.
        QTest::newRow("one failed")
            << int(DownloadStatus::failed)
            << "playlistExecution.notificationCompletedWithErrors(processed=2,remaining=1,total=3)" << false;
    }
    // The members finish at 0 s, 1 s and 2 s, and each finish moves the group's message to three
    // seconds after itself. At 4.999 s there is still silence, though the first finish alone would
    // have been due at 3 s; the message comes at 5 s.
    void groupSpeaksThreeSecondsAfterItsLastChange() {
        QFETCH(int, thirdValue);
        const auto third = DownloadStatus(thirdValue);
        QFETCH(QString, body);
        QFETCH(bool, succeeded);
        CoordinatorFixture f;
        for (qint64 id = 1; id <= 3; ++id)
            f.add(id, DownloadStatus::downloading, "batch_42");
        f.finish(1, DownloadStatus::completed);
        f.timers->advance(1s);
        f.finish(2, DownloadStatus::completed);
        f.timers->advance(1s);
        f.finish(3, third);
        f.timers->advance(2999ms);
        QVERIFY(f.seen.inApp.isEmpty());
        f.timers->advance(1ms);
        QCOMPARE(f.seen.inApp.size(), 1);
        const DownloadNotificationMessage& m = f.seen.inApp[0];
        QCOMPARE(m.id, QStringLiteral("download_group:playlist:batch_42"));
        QCOMPARE(m.title, QStringLiteral("My batch"));
        QCOMPARE(m.body, body);
        QCOMPARE(m.succeeded, succeeded);
        QCOMPARE(m.metadata.value("groupKey"), QStringLiteral("playlist:batch_42"));
        QCOMPARE(m.metadata.value("playlistId"), QStringLiteral("batch_42"));
        QCOMPARE(f.seen.toasts.size(), 1);
        // Never repeated.
        f.timers->advance(10s);
        f.finish(3, third);
        f.timers->advance(10s);
        QCOMPARE(f.seen.inApp.size(), 1);
    }

    void groupWaitsForARecoveringMember() {
        CoordinatorFixture f;
        f.add(1, DownloadStatus::downloading, "batch_1");
        f.add(2, DownloadStatus::downloading, "batch_1");
        f.finish(1, DownloadStatus::completed);
        // Has to be set before the failure is reported, or the failed state would count as final
        // and the group would speak.
        f.recovering.insert(2);
        f.finish(2, DownloadStatus::failed, DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::networkTimeout, "x"));
        // Longer than the three seconds a group waits, so the silence comes from the recovery and
        // not from the delay.
        f.timers->advance(5s);
        QVERIFY(f.seen.inApp.isEmpty());
        // The retry ends the member's recovery; its final state speaks for the group.
        f.recovering.clear();
        f.finish(2, DownloadStatus::completed);
        f.timers->advance(3s);
        QCOMPARE(f.seen.inApp.size(), 1);
        QVERIFY(f.seen.inApp[0].succeeded);
    }

    // A batch with one member is announced under the download's own id and not under the group's.
    // A cancel takes the failure title and offers no folder.
    void groupOfOneSpeaksAsASingleDownload() {
        CoordinatorFixture f;
        f.add(5, DownloadStatus::downloading, "batch_9");
        f.finish(5, DownloadStatus::cancelled);
        f.timers->advance(3s);
        QCOMPARE(f.seen.inApp.size(), 1);
        QCOMPARE(f.seen.inApp[0].id, QStringLiteral("download:5"));
        QCOMPARE(f.seen.inApp[0].title, QStringLiteral("notification.downloadFailed"));
        QCOMPARE(f.seen.inApp[0].folderPath, std::nullopt);
    }

    // One full disk among the failures is enough for the hint, which stands on its own line above
    // the count; the server error of the other member adds no hint. With no completed member the
    // group offers no folder.
    void allFailedWithADiskFullMember() {
        CoordinatorFixture f;
        f.add(1, DownloadStatus::downloading, "batch_2");
        f.add(2, DownloadStatus::downloading, "batch_2");
        f.finish(1, DownloadStatus::failed, DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::diskFull, "x"));
        f.finish(2, DownloadStatus::failed, DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::serverError, "x"));
        f.timers->advance(3s);
        QCOMPARE(f.seen.inApp.size(), 1);
        const DownloadNotificationMessage& m = f.seen.inApp[0];
        QVERIFY(m.type == AppNotificationType::downloadFailed);
        QCOMPARE(m.body, QStringLiteral("errorFeedback.hint.diskFull\nplaylistExecution.notificationFailed(total=2)"));
        QCOMPARE(m.folderPath, std::nullopt);
    }

    // A full disk replaces the general failure title. Only the start of the body is compared, the
    // file name and a line break, which leaves the text after it open.
    void singleDiskFullFailureNamesTheSpace() {
        CoordinatorFixture f;
        f.add(3, DownloadStatus::downloading);
        f.finish(3, DownloadStatus::failed, DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::diskFull, "x"));
        QCOMPARE(f.seen.inApp.size(), 1);
        QCOMPARE(f.seen.inApp[0].title, QStringLiteral("errorFeedback.title.diskFull"));
        QVERIFY(f.seen.inApp[0].body.startsWith(QStringLiteral("video3.mp4\n")));
    }

    // Row 1 is silent because its source execution speaks for it, the batch because of the switch:
    // off for row 2, on for row 3, and off again before the delay runs out. A setting changed
    // during the wait has to count when the group's turn comes.
    void sourceExecutionsAndSwitchedOffNotificationsSayNothing() {
        CoordinatorFixture f;
        f.ownedBySourceExecution.insert(1);
        f.add(1, DownloadStatus::downloading);
        f.finish(1, DownloadStatus::completed);
        f.enabled = false;
        f.add(2, DownloadStatus::downloading, "batch_3");
        f.add(3, DownloadStatus::downloading, "batch_3");
        f.finish(2, DownloadStatus::completed);
        f.enabled = true;
        f.finish(3, DownloadStatus::completed);
        f.enabled = false;
        f.timers->advance(3s);
        QVERIFY(f.seen.inApp.isEmpty());
        QVERIFY(f.seen.toasts.isEmpty());
    }

    // With a capacity of N, message 1 and N - 1 others fill the memory; for N = 4 they would be 1,
    // 100, 101 and 102. The repeat of 1 is still refused, so N entries stand. 999 pushes out the
    // oldest, which is 1, and its next report goes through: N + 2. So a refused repeat does not
    // make a message any younger.
    void aForgottenMessageIsDeliveredAgain() {
        CoordinatorFixture f;
        f.add(1, DownloadStatus::completed);
        f.finish(1, DownloadStatus::completed);
        for (qint64 id = 100; id < 100 + DownloadNotificationCoordinator::fingerprintCapacity - 1; ++id) {
            f.add(id, DownloadStatus::completed);
            f.finish(id, DownloadStatus::completed);
        }
        f.finish(1, DownloadStatus::completed);
        QCOMPARE(f.seen.inApp.count(), DownloadNotificationCoordinator::fingerprintCapacity);
        // Needs an id the loop has not used, or it would be refused as a repeat; 999 is free for
        // capacities up to 900.
        f.add(999, DownloadStatus::completed);
        f.finish(999, DownloadStatus::completed);
        f.finish(1, DownloadStatus::completed);
        QCOMPARE(f.seen.inApp.count(), DownloadNotificationCoordinator::fingerprintCapacity + 2);
    }

    void groupKeys_data() {
        QTest::addColumn<QString>("playlistId");
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("key");
        // Spaces around the id are cut off before it becomes part of the key.
        QTest::newRow("batch") << " batch_1 " << "" << "" << "playlist:batch_1";
        QTest::newRow("source execution") << "yt_PL__sel_0123456789abcdef" << "" << ""
                                          << "playlist:yt_PL__sel_0123456789abcdef";
        // A playlist id without the selection part makes no group, so rows that share just this id
        // are not gathered into one message.
        QTest::newRow("youtube playlist alone") << "yt_PL" << "" << "" << "";
        QTest::newRow("tiktok post") << "" << "tiktok_post" << "tiktok_post_77" << "source:tiktok_post:tiktok_post_77";
        // The kind alone is not enough: the selection id has to fit it, as tiktok_post_77 does
        // above and other_1 does not.
        QTest::newRow("other selection") << "" << "tiktok_post" << "other_1" << "";
    }
    void groupKeys() {
        QFETCH(QString, playlistId);
        QFETCH(QString, sourceKind);
        QFETCH(QString, selection);
        QFETCH(QString, key);
        DownloadEntity row = makeRow(1, DownloadStatus::completed);
        // Only filled columns are written, so the other fields stay as makeRow left them.
        if (!playlistId.isEmpty())
            row.playlistId = playlistId;
        if (!sourceKind.isEmpty())
            row.sourceKind = sourceKind;
        if (!selection.isEmpty())
            row.sourceSelectionId = selection;
        // A row without a group gives nullopt, which is compared as an empty string.
        QCOMPARE(DownloadNotificationCoordinator::logicalGroupKey(row).value_or(QString()), key);
    }

    void notifierAnnouncesFinalFailuresAndCompletions() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::downloading)});
        // Set before create(), so the timeout is final at once. With retries on, the failed row
        // could be waiting for a recovery and would not be announced yet.
        f.settings.autoRetryEnabled = false;
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::networkTimeout, "x"));
        f.store->setStatus(2, DownloadStatus::completed);
        QTRY_COMPARE_WITH_TIMEOUT(f.announced.size(), 2, 5000);
        QCOMPARE(f.announced[0].id, QStringLiteral("download:1"));
        QCOMPARE(f.announced[1].id, QStringLiteral("download:2"));
        // Changed on the running notifier, without another create(): the switch has to count for
        // downloads that end from now on.
        f.settings.notificationsEnabled = false;
        f.store->rows << makeRow(3, DownloadStatus::downloading);
        // Publishes row 3 as downloading first, so its completion is a change the notifier can see
        // and not a state it started with.
        f.store->emitRows();
        f.store->setStatus(3, DownloadStatus::completed);
        // An absence cannot be polled for, as QTRY would pass at once on the old count. So the
        // work is settled first and the count compared once.
        f.settle();
        QCOMPARE(f.announced.size(), 2);
    }
};

KORVEL_TEST_CLASS(DownloadNotificationsTest);
#include "tst_download_notifications.moc"
