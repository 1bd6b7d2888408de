#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QLocale>
#include <QJsonObject>
#include <csignal>

using namespace korvel::test;

// A person downloads a clip, writes a note on its row through the row's
// menu, and finds the note in the editor again after a kill -9 and a restart;
// a row waiting in the queue is scheduled through the same menu and starts
// at its time across a restart.
class NotesRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the first
    // row's menu button, the menu's organize entry and its note entry.
    static constexpr QPoint rowMenuButton{1026, 403};
    static constexpr QPoint organizeEntry{900, 601};
    static constexpr QPoint noteEntry{760, 601};

    // The menu of a queued first row: its schedule entry; in the schedule
    // dialog its time row and its confirming button.
    static constexpr QPoint scheduleEntry{914, 486};
    static constexpr QPoint scheduleTimeRow{576, 317};
    static constexpr QPoint scheduleConfirm{673, 507};

    // The language the schedule road sets, whose times the app shows with
    // the wheels of a twelve-hour clock.
    static inline const QString appLanguage = QStringLiteral("en");

    double m_clipSeconds = 0;

    // The arrow presses that turn a wheel of `count` places from `from` to
    // `to` the short way round; `wraps` when its ends meet.
    void turnWheel(int from, int to, int count, bool wraps = true) {
        int steps = to - from;
        if (wraps) {
            steps = ((steps % count) + count) % count;
            if (steps > count / 2)
                steps -= count;
        }
        for (int i = 0; i < std::abs(steps); ++i)
            m_display->key(steps > 0 ? QStringLiteral("Down") : QStringLiteral("Up"));
    }
    // In the open time popup, by the keyboard as the app's language shows
    // the wheels: hours (1 to 12 with a half wheel, or 0 to 23), minutes,
    // from `shown` to `wanted`; Enter takes the time.
    void typeTime(const QTime& shown, const QTime& wanted) {
        const bool twelve =
            QLocale(appLanguage).timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive);
        const auto hourPlace = [twelve](int hour) { return twelve ? (hour % 12 == 0 ? 11 : hour % 12 - 1) : hour; };
        turnWheel(hourPlace(shown.hour()), hourPlace(wanted.hour()), twelve ? 12 : 24);
        m_display->key(QStringLiteral("Tab"));
        turnWheel(shown.minute(), wanted.minute(), 60);
        if (twelve) {
            m_display->key(QStringLiteral("Tab"));
            turnWheel(shown.hour() / 12, wanted.hour() / 12, 2, false);
        }
        m_display->key(QStringLiteral("Return"));
    }

    // A kill -9, then the app started again up to its home screen.
    void restartAfterAKill() {
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
    }
    // The row's menu, its organize group, then the note entry: the editor opens.
    void openNoteEditor(const QString& step) {
        QVERIFY2(clickAndSettle(rowMenuButton), "the row's menu button opened nothing");
        saveShot(step + QStringLiteral("-menu"));
        QVERIFY2(clickAndSettle(organizeEntry), "the organize entry opened nothing");
        saveShot(step + QStringLiteral("-organize"));
        QVERIFY2(clickAndSettle(noteEntry), "the note entry opened nothing");
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(10000)), "no note editor");
        saveShot(step + QStringLiteral("-editor"));
    }

    // A fresh home where the clip at `url` was downloaded, its row first in the list.
    void downloadClip(const QString& url) {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clipSeconds = serveMadeClip("/notes/.*", 2);
        QVERIFY(m_clipSeconds > 0);
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aNoteOutlivesARestart() {
        const QString url = m_server.baseUrl() + QStringLiteral("/notes/clip.mp4");
        ROAD_STEP(downloadClip(url));

        ROAD_STEP(openNoteEditor(QStringLiteral("notes-first")));
        m_display->type(QStringLiteral("Keep for the trip"));
        m_display->key(QStringLiteral("ctrl+Return"));
        QVERIFY2(QTest::qWaitFor([&] { return findRow(url).userNote == u"Keep for the trip"; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored note: ") + findRow(url).userNote));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)));
        saveShot(QStringLiteral("notes-saved"));

        ROAD_STEP(restartAfterAKill());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        ROAD_STEP(openNoteEditor(QStringLiteral("notes-after-restart")));
        QCOMPARE(findRow(url).userNote, QStringLiteral("Keep for the trip"));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)));
    }

    // Automatic start off: a pasted link waits in the queue. The row's menu
    // schedules it a minute or so ahead, the time set on the dialog's wheels
    // by the keyboard; a kill -9 right after keeps the schedule, and the
    // restarted app starts the row at its time, not before.
    void aScheduledRowStartsAtItsTimeAcrossARestart() {
        // The dialog offers a time an hour ahead; from late evening on, that
        // is tomorrow, and this road turns only the time wheels, not the day.
        const QDateTime start = QDateTime::currentDateTime();
        if (start.addSecs(3600 + 600).date() != start.date())
            QSKIP("the dialog offers tomorrow from 22:50 on; this road sets only the time");
        // The wheels set whole minutes: the row is scheduled on the first one
        // that leaves the time to set it, kill the app and start it again,
        // counted from now, while the app starts and the link is queued, when
        // that minute still leaves the time once the dialog opens: the wait
        // for its minute then runs beside those steps instead of after them.
        const auto firstMinuteLeavingTheTime = [](const QDateTime& from) {
            QDateTime minute = from.addMSecs(roadBound(40000)).addSecs(59);
            minute.setTime(QTime(minute.time().hour(), minute.time().minute()));
            return minute;
        };
        const QDateTime planned = firstMinuteLeavingTheTime(start);
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(storePreferences(
            {{QStringLiteral("settings_auto_start_downloads"), false}, {QStringLiteral("locale"), appLanguage}}));
        ROAD_STEP(startApp());
        const QString url = m_server.baseUrl() + QStringLiteral("/notes/scheduled/clip.mp4");
        ROAD_STEP(startFromUrlField(url));
        QVERIFY2(waitForStatus(url, {QStringLiteral("queued")}, roadBound(60000)), qPrintable(describe(rows())));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        // The dialog's offer moves on at every fifth minute: the road opens it
        // clear of one, so that the offer worked out below is the one it made.
        const auto clearOfAFifthMinute = [] {
            const QTime time = QTime::currentTime();
            return time.minute() % 5 != 4 || time.second() < 30;
        };
        QVERIFY(QTest::qWaitFor(clearOfAFifthMinute, roadBound(40000)));
        QVERIFY2(clickAndSettle(rowMenuButton), "the row's menu button opened nothing");
        saveShot(QStringLiteral("schedule-menu"));
        QVERIFY2(clickAndSettle(scheduleEntry), "the schedule entry opened nothing");
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing(); }, roadBound(10000)), "no schedule dialog");
        saveShot(QStringLiteral("schedule-dialog"));

        // The dialog opens an hour ahead, on the next five minutes.
        const QDateTime now = QDateTime::currentDateTime();
        QDateTime offered = now.addSecs(3600);
        offered.setTime(QTime(offered.time().hour(), offered.time().minute() / 5 * 5));
        offered = offered.addSecs(300);
        const QDateTime wanted = now.addMSecs(roadBound(40000)) <= planned ? planned : firstMinuteLeavingTheTime(now);
        QVERIFY2(offered.date() == wanted.date(), "the dialog offered another day than the one wanted");
        QVERIFY2(clickAndSettle(scheduleTimeRow), "the time row opened nothing");
        saveShot(QStringLiteral("schedule-time"));
        typeTime(offered.time(), wanted.time());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("schedule-set"));
        m_display->click(m_app->at(scheduleConfirm.x(), scheduleConfirm.y()));
        const QByteArray scheduled = "SELECT COUNT(*) FROM downloads WHERE status = 'pending' AND scheduled_at = " +
                                     QByteArray::number(wanted.toSecsSinceEpoch());
        QVERIFY2(QTest::qWaitFor([&] { return countRows(m_home->databaseFile(), scheduled) == 1; }, roadBound(15000)),
                 qPrintable(QStringLiteral("wanted %1:\n").arg(wanted.toString(Qt::ISODate)) + describe(rows())));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)));
        saveShot(QStringLiteral("schedule-waiting"));

        ROAD_STEP(restartAfterAKill());
        QVERIFY2(QDateTime::currentDateTime() < wanted, "the restart took past the scheduled time");
        // Until its time the row waits; then it starts and completes.
        const qint64 early = QDateTime::currentDateTime().msecsTo(wanted) - 2000;
        QVERIFY2(!waitForRows(rowOf(url, {QStringLiteral("downloading"), QStringLiteral("completed")}), int(early)),
                 qPrintable(QStringLiteral("started before %1:\n").arg(wanted.toString(Qt::ISODate)) + describe(rows())));
        QCOMPARE(countRows(m_home->databaseFile(), scheduled), 1);
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        saveShot(QStringLiteral("schedule-started"));
        QVERIFY(!completedFile(url, m_clipSeconds).isEmpty());
    }

    // The note holds 200 UTF-16 units. An emoji (two units) typed as the
    // 199th and 200th is kept whole and the key after it is refused; typed
    // one unit later, the emoji is refused whole, never half of it stored,
    // and the one-unit key after it still takes the last place.
    void aNoteEndsAtTwoHundredUnitsWithoutHalfAnEmoji_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("stored");
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("emoji fills the last two") << 198 << QString(198, u'a') + emoji;
        QTest::newRow("emoji one past the end") << 199 << QString(199, u'a') + u'x';
    }
    void aNoteEndsAtTwoHundredUnitsWithoutHalfAnEmoji() {
        QFETCH(int, before);
        QFETCH(QString, stored);
        const QString url = m_server.baseUrl() + QStringLiteral("/notes/%1/clip.mp4").arg(before);
        ROAD_STEP(downloadClip(url));
        ROAD_STEP(openNoteEditor(QStringLiteral("notes-emoji-%1").arg(before)));
        m_display->type(QString(before, u'a'));
        m_display->type(QStringLiteral("\U0001F600"));
        m_display->type(QStringLiteral("x"));
        saveShot(QStringLiteral("notes-emoji-%1-typed").arg(before));
        m_display->key(QStringLiteral("ctrl+Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !findRow(url).userNote.isEmpty(); }, roadBound(15000)), "no note was stored");
        const QString note = findRow(url).userNote;
        QVERIFY2(note == stored, qPrintable(QStringLiteral("stored %1 units ending in %2")
                                                .arg(note.size())
                                                .arg(QString::number(note.isEmpty() ? 0 : note.back().unicode(), 16))));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)));
    }
};

KORVEL_TEST_CLASS(NotesRoadTest);

#include "tst_notes_road.moc"
