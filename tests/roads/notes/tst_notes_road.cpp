#include "road_fixture.h"
#include "support/test_registry.h"

#include <csignal>

using namespace korvel::test;

// A person downloads a clip, writes a note on its row through the row's
// menu, and finds the note in the editor again after a kill -9 and a restart.
class NotesRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the first
    // row's menu button, the menu's organize entry and its note entry.
    static constexpr QPoint rowMenuButton{1026, 403};
    static constexpr QPoint organizeEntry{900, 601};
    static constexpr QPoint noteEntry{760, 601};

    double m_clipSeconds = 0;

    bool clickAndSettle(QPoint at) {
        const QImage before = windowPicture();
        m_display->click(m_app->at(at.x(), at.y()));
        return QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000));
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

        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)));
        ROAD_STEP(openNoteEditor(QStringLiteral("notes-after-restart")));
        QCOMPARE(findRow(url).userNote, QStringLiteral("Keep for the trip"));
        m_display->key(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(10000)));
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
