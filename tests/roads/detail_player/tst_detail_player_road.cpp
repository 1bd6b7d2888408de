#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>

using namespace korvel::test;

// A finished clip shown in the right panel of the built app: the panel's
// own player plays it, Space pauses it there, and the header's fullscreen
// button hands it to the full-window player.
class DetailPlayerRoadTest : public RoadFixture {
    Q_OBJECT

    static constexpr int clipSeconds = 30;
    // The newest row's title in the download list.
    static constexpr QPoint firstRow{536, 400};

    QString clipUrl() const { return m_server.baseUrl() + QStringLiteral("/panel/testsrc.mp4"); }

    // The panel's video: the 16:9 box at the top of the right panel, below
    // its header, inside the panel's margins.
    QRect panelVideo(const QImage& window) const
    {
        const int panelWidth = m_panelWidth;
        const int left = window.width() - panelWidth + 1 + 16;
        const int width = panelWidth - 1 - 32;
        return QRect(left, 40 + 52 + 8, width, width * 9 / 16);
    }
    // How much the panel's video changes between two grabs `gap` ms apart.
    double videoMotion(int gap) const
    {
        const QImage before = windowPicture();
        QTest::qWait(gap);
        const QImage after = windowPicture();
        if (before.isNull() || after.isNull() || before.size() != after.size())
            return -1;
        const QRect area = panelVideo(before).adjusted(8, 8, -8, -8);
        qint64 sum = 0;
        qint64 samples = 0;
        for (int y = area.top(); y <= area.bottom(); y += 3) {
            for (int x = area.left(); x <= area.right(); x += 3) {
                const QRgb a = before.pixel(x, y);
                const QRgb b = after.pixel(x, y);
                sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
                samples += 3;
            }
        }
        return samples == 0 ? -1 : double(sum) / double(samples) / 255.0;
    }
    // Whether the panel's video shows the clip: its bars are bright
    // colours, where the list behind the panel is white and grey.
    bool videoShowsPicture() const
    {
        const QImage window = windowPicture();
        if (window.isNull())
            return false;
        const QRect area = panelVideo(window).adjusted(8, 8, -8, -8);
        int coloured = 0;
        int samples = 0;
        for (int y = area.top(); y <= area.bottom(); y += 6) {
            for (int x = area.left(); x <= area.right(); x += 6) {
                ++samples;
                if (QColor(window.pixel(x, y)).hsvSaturationF() > 0.5)
                    ++coloured;
            }
        }
        return samples > 0 && coloured * 5 > samples * 2;
    }

    // The panel over the content of a window too narrow to dock it.
    int m_panelWidth = 320;

private Q_SLOTS:
    void initTestCase()
    {
        ROAD_STEP(prepareSuite());
        // A clip with two chapters, so that the panel has something to show beside the picture.
        const QString clip = m_work.filePath(QStringLiteral("testsrc.mp4"));
        const QString chapters = m_work.filePath(QStringLiteral("chapters.txt"));
        QFile chapterFile(chapters);
        QVERIFY(chapterFile.open(QIODevice::WriteOnly));
        chapterFile.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=15000\ntitle=Opening\n"
                          "[CHAPTER]\nTIMEBASE=1/1000\nSTART=15000\nEND=30000\ntitle=Closing\n");
        chapterFile.close();
        QStringList arguments{"-hide_banner", "-loglevel", "error", "-y"};
        arguments << "-f" << "lavfi" << "-i" << "testsrc2=size=640x360:rate=30";
        arguments << "-f" << "lavfi" << "-i" << "sine=frequency=330";
        arguments << "-i" << chapters << "-map_metadata" << "2" << "-map" << "0:v" << "-map" << "1:a";
        arguments << "-t" << QString::number(clipSeconds) << "-c:v" << "libx264" << "-preset" << "veryfast";
        arguments << "-pix_fmt" << "yuv420p" << "-c:a" << "aac" << clip;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        QVERIFY2(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0, "ffmpeg could not make the clip");
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        serveClip("/panel/testsrc.mp4", file.readAll());
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    // The person downloads the clip and opens its row from the keyboard:
    // the right panel shows the clip in its own player. Space plays it and
    // the picture moves; Space again pauses it and the picture stays; the
    // header's fullscreen button opens the full-window player, and Escape
    // brings the panel back with its player.
    void aFinishedClipPlaysInTheRightPanel()
    {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(clipUrl()));
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        ROAD_STEP(waitForHomeScreen());
        // A click on the row plays it in the floating video and gives the
        // list the keys; Enter then opens the row's detail, which waits while
        // the floating video has the clip. Closing the floating video hands
        // the clip to the panel.
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
        QTest::qWait(3000);
        saveShot(QStringLiteral("detail-player-floating"));
        m_display->key(QStringLiteral("Down"));
        m_display->key(QStringLiteral("Return"));
        QTest::qWait(2000);
        saveShot(QStringLiteral("detail-player-waiting"));
        // The floating video's close button, at its bottom right.
        m_display->click(m_app->at(windowPicture().width() - 36, windowPicture().height() - 36));
        QTest::qWait(2000);
        saveShot(QStringLiteral("detail-player-shown"));
        QVERIFY2(QTest::qWaitFor([&] { return videoShowsPicture(); }, roadBound(20000)),
                 "the right panel showed no picture of the clip");

        const QImage window = windowPicture();
        m_display->click(m_app->at(panelVideo(window).center().x(), panelVideo(window).center().y()));
        m_display->key(QStringLiteral("space"));
        QVERIFY2(QTest::qWaitFor([&] { return videoMotion(500) > 0.01; }, roadBound(15000)),
                 "Space did not play the clip in the panel");
        saveShot(QStringLiteral("detail-player-playing"));

        m_display->key(QStringLiteral("space"));
        QTest::qWait(800);
        QVERIFY2(QTest::qWaitFor([&] { return videoMotion(800) < 0.002; }, roadBound(10000)),
                 "Space did not pause the clip in the panel");
        saveShot(QStringLiteral("detail-player-paused"));

        // The header's fullscreen button, left of the panel's right margin.
        m_display->click(m_app->at(window.width() - 16 - 20, 40 + 26));
        QTest::qWait(1500);
        saveShot(QStringLiteral("detail-player-full-window"));
        m_display->key(QStringLiteral("Escape"));
        // The full-window player goes first; the panel starts a player of its own.
        QTest::qWait(3000);
        QVERIFY2(QTest::qWaitFor([&] { return videoShowsPicture(); }, roadBound(20000)),
                 "after the full-window player the panel showed no picture");
        saveShot(QStringLiteral("detail-player-back"));
    }
};

KORVEL_TEST_CLASS(DetailPlayerRoadTest);
#include "tst_detail_player_road.moc"
