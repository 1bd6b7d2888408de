#include "road_database.h"
#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

using namespace korvel::test;

// A person opens the Converter from the rail, picks a clip of their own in
// the file dialog, compresses it and finds the smaller copy in the studio's
// folder; a downloaded clip's Convert opens the studio on that file.
class StudioRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the rail's
    // Converter, the studio's choose-file button, and, scrolled to its end,
    // the compress panel's run button.
    static constexpr QPoint converterEntry{92, 186};
    static constexpr QPoint chooseFile{816, 422};
    static constexpr QPoint processView{816, 500};
    static constexpr QPoint runButton{816, 470};

    // A 20 s clip at a high bitrate, so that compressing it saves space.
    static bool makeLargeClip(const QString& path) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30",
                      "-f", "lavfi", "-i", "sine=frequency=440", "-t", "20", "-c:v", "libx264", "-crf", "8",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "256k", "-shortest", path});
        return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
    }
    // The files under the home whose names end with `suffix`.
    QStringList filesEndingWith(const QString& suffix) const {
        QStringList found;
        QDirIterator it(m_home->root(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(suffix))
                found << path;
        }
        return found;
    }
    void scrollToEnd() {
        for (int i = 0; i < 15; ++i)
            m_display->click(m_app->at(processView.x(), processView.y()), 5);
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
    }
    // The studio at another window width, as a person narrows the window.
    void shotAt(int width, int height, const QString& name) {
        m_display->place(m_app->window(), QRect(0, 0, width, height));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(name);
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_server.start();
    }
    void cleanup() { finishRoad(); }

    void aPickedClipIsCompressedIntoTheStudioFolder() {
        const QString clip = m_work.filePath(QStringLiteral("holiday clip.mp4"));
        QVERIFY(makeLargeClip(clip));
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY2(clickAndSettle(converterEntry), "the rail's Converter showed nothing");
        saveShot(QStringLiteral("studio-empty"));

        ROAD_STEP(openDialogWith(chooseFile, "the choose file button"));
        ROAD_STEP(typeIntoDialogPathBar(clip, false));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(20000)));
        saveShot(QStringLiteral("studio-picked"));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-compress-panel"));

        m_display->click(m_app->at(runButton.x(), runButton.y()));
        const QByteArray done = "SELECT COUNT(*) FROM conversion_jobs WHERE status = 'completed' AND input_path = '" +
                                clip.toUtf8() + "'";
        QVERIFY2(QTest::qWaitFor([&] { return countRows(m_home->databaseFile(), done) == 1; }, roadBound(120000)),
                 qPrintable(m_app->logTail()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        ROAD_STEP(scrollToEnd());
        saveShot(QStringLiteral("studio-finished"));

        // The output sits in the studio's own folder, named after the clip.
        const QStringList outputs = filesEndingWith(QStringLiteral("/holiday clip_compressed.mp4"));
        QCOMPARE(outputs.size(), 1);
        QVERIFY2(QFileInfo(outputs.front()).absolutePath().endsWith(QStringLiteral(" Studio")), qPrintable(outputs.front()));
        QVERIFY(std::abs(durationOf(outputs.front()) - 20) < 0.5);

        ROAD_STEP(shotAt(1280, 800, QStringLiteral("studio-1280")));
        ROAD_STEP(shotAt(860, 800, QStringLiteral("studio-860")));
        ROAD_STEP(shotAt(859, 800, QStringLiteral("studio-859")));
    }
};

KORVEL_TEST_CLASS(StudioRoadTest);
#include "tst_studio_road.moc"
