#include "picture_motion.h"
#include "road_fixture.h"
#include "support/resident_memory.h"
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
    // The title of the row below it.
    static constexpr int secondRowY = 473;
    // The failed execution card's Delete button, below Retry and Open
    // settings: from the panel's left edge and the window's top.
    static constexpr QPoint deleteButton{64, 277};

    QString clipUrl() const { return m_server.baseUrl() + QStringLiteral("/panel/testsrc.mp4"); }
    // The same clip under another name, so that the panel's header tells the two apart.
    QString otherClipUrl() const { return m_server.baseUrl() + QStringLiteral("/panel/evening.mp4"); }

    // The resident memory of the app, in KiB, as /proc tells it; 0 when unread.
    qint64 residentKib() const { return residentKiB(m_app->pid()); }
    // The app's resident memory split as /proc tells it, for the log, and
    // its memory maps kept beside the screenshots under `name`, so that two
    // moments can be compared map by map.
    QByteArray memoryFigures(const QString& name) const
    {
        const QString status = QStringLiteral("/proc/%1/status").arg(m_app->pid());
        QFile maps(QStringLiteral("/proc/%1/smaps").arg(m_app->pid()));
        QFile kept(QDir(m_shots).filePath(name + QStringLiteral(".smaps")));
        if (maps.open(QIODevice::ReadOnly) && kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
            kept.write(maps.readAll());
        return QStringLiteral("%1 KiB (anonymous %2, files %3, shared %4; %5 threads)")
            .arg(residentKib())
            .arg(procFigureKiB(status, "RssAnon:"))
            .arg(procFigureKiB(status, "RssFile:"))
            .arg(procFigureKiB(status, "RssShmem:"))
            .arg(procFigureKiB(status, "Threads:"))
            .toUtf8();
    }

    // The panel's video: the 16:9 box at the top of the right panel, below
    // its header, inside the panel's margins.
    QRect panelVideo(const QImage& window) const
    {
        const int panelWidth = m_panelWidth;
        const int left = window.width() - panelWidth + 1 + 16;
        const int width = panelWidth - 1 - 32;
        return QRect(left, 40 + 52 + 8, width, width * 9 / 16);
    }
    // How much two pictures of one size differ, 0 to 1, inside an 8 px margin.
    static double pictureDifference(const QImage& before, const QImage& after)
    {
        if (before.isNull() || after.isNull() || before.size() != after.size())
            return -1;
        return meanDifference(before, after, before.rect().adjusted(8, 8, -8, -8));
    }
    // The panel's video inside an 8 px margin, the part its motion is judged by.
    QImage videoPicture() const
    {
        const QImage window = windowPicture();
        return window.isNull() ? window : window.copy(panelVideo(window).adjusted(8, 8, -8, -8));
    }
    // The middle of a chapter line, 0 for the first, in window coordinates.
    int chapterLineY(int line) const
    {
        const int videoBottom = 40 + 52 + 8 + (m_panelWidth - 1 - 32) * 9 / 16;
        return videoBottom + m_chapterListOffset + line * 40 + 20;
    }
    // Whether the panel's video shows the clip: its bars are bright
    // colours, where the list behind the panel is white and grey.
    bool videoShowsPicture() const { return videoShowsPicture(windowPicture()); }
    bool videoShowsPicture(const QImage& window) const { return !window.isNull() && showsClip(window, panelVideo(window)); }

    // The floating video's picture, clear of its top bar, at the window's
    // bottom right.
    QRect floatingVideo(const QImage& window) const
    {
        return QRect(window.width() - 16 - 300, window.height() - 16 - 40 - 150, 300, 150);
    }
    // Whether the area shows the clip's bright bars rather than the list or a toast.
    static bool showsClip(const QImage& window, const QRect& area)
    {
        if (window.isNull())
            return false;
        int coloured = 0;
        int samples = 0;
        for (int y = area.top() + 8; y <= area.bottom() - 8; y += 6) {
            for (int x = area.left() + 8; x <= area.right() - 8; x += 6) {
                ++samples;
                if (QColor(window.pixel(x, y)).hsvSaturationF() > 0.5)
                    ++coloured;
            }
        }
        return samples > 0 && coloured * 5 > samples * 2;
    }
    // The panel's header, with the title of what it shows.
    QImage panelHeader() const { return panelHeader(windowPicture()); }
    QImage panelHeader(const QImage& window) const
    {
        return window.isNull() ? window : window.copy(window.width() - m_panelWidth, 40, m_panelWidth, 52);
    }
    // The floating video's close button, at the right of its top bar.
    QPoint floatingClose() const
    {
        const QSize window = m_app->frame().size();
        return QPoint(window.width() - 38, window.height() - 227);
    }
    // The row at `y` (with the list's focus moved there by `key`) shown in
    // the panel's own player, the way a person gets it there: a click on the
    // row (after one that closes the panel, when it is open) plays it in the
    // floating video, Enter shows it in the panel, and the floating video's
    // close hands the panel its player. Each look at the window answers
    // every question about it at once.
    bool showRowInPanel(int y, const QString& key)
    {
        const QImage window = windowPicture();
        if (videoShowsPicture(window)) {
            const QImage open = panelHeader(window);
            m_display->click(m_app->at(firstRow.x(), y));
            if (!changesThenSettles([this] { return panelHeader(); }, open, roadBound(15000)))
                return false;
        }
        m_display->click(m_app->at(firstRow.x(), y));
        if (!QTest::qWaitFor([&] { const QImage w = windowPicture(); return showsClip(w, floatingVideo(w)); },
                             roadBound(20000)))
            return false;
        const QImage closed = panelHeader();
        m_display->key(key);
        m_display->key(QStringLiteral("Return"));
        if (!changesThenSettles([this] { return panelHeader(); }, closed, roadBound(15000)))
            return false;
        m_display->click(m_app->at(floatingClose().x(), floatingClose().y()));
        return QTest::qWaitFor(
            [&] {
                const QImage w = windowPicture();
                return !showsClip(w, floatingVideo(w)) && videoShowsPicture(w) && pictureSettled([&] { return panelHeader(w); });
            },
            roadBound(20000));
    }
    // The part of the panel above the floating video: its header and its card.
    QImage panelTop() const
    {
        const QImage window = windowPicture();
        return window.isNull() ? window : window.copy(window.width() - m_panelWidth, 40, m_panelWidth, 300);
    }
    // Waits until `picture` differs from `before` and then holds still with
    // `also` true; a skeleton's shimmer never holds still.
    bool changesThenSettles(const std::function<QImage()>& picture, const QImage& before, int bound,
                            const std::function<bool()>& also = [] { return true; })
    {
        bool changed = false;
        return QTest::qWaitFor(
            [&] {
                const QImage now = picture();
                changed = changed || (!now.isNull() && now != before);
                return changed && pictureSettled(picture) && also();
            },
            bound);
    }
    // The list beside the panel shows, not the full-window player over it.
    bool listShows() const
    {
        const QImage window = windowPicture();
        return !window.isNull() && !showsClip(window, QRect(300, 460, 400, 200));
    }
    // Stores the clip's two chapters in its row, as an extraction that found them does.
    bool storeChapters(qint64 id) const
    {
        return changeRows(m_home->databaseFile(),
                          "UPDATE downloads SET chapters_json = '"
                          "[{\"title\":\"Opening\",\"startTime\":0,\"endTime\":15},"
                          "{\"title\":\"Closing\",\"startTime\":15,\"endTime\":30}]' WHERE id = "
                              + QByteArray::number(id));
    }
    // A source execution of one loopback clip that failed before it made any
    // download, as a refused connection leaves it: the list shows it as one
    // item. Its site is unknown; the table's default platform is a YouTube
    // playlist's.
    bool storeFailedExecution() const
    {
        const QByteArray url = (m_server.baseUrl() + QStringLiteral("/gone/walk")).toUtf8();
        return changeRows(m_home->databaseFile(),
                          "INSERT INTO playlist_execution_sessions (id, source_kind, source_platform, source_url,"
                          " title, state, selection_mode, default_preset_json, history_projection, error_summary,"
                          " created_at, updated_at)"
                          " VALUES ('walk', 'single_media', 'unknown', '" + url + "', 'Evening walk', 'failed', 'all',"
                          " '{}', 'item',"
                          " 'connectionRefused:Connection refused', strftime('%s','now'), strftime('%s','now'))");
    }
    qint64 storedExecutions() const
    {
        return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM playlist_execution_sessions");
    }

    // The panel over the content of a window too narrow to dock it.
    int m_panelWidth = 320;
    // From the bottom of the panel's video to its chapter list: the
    // controls, the file name and the tab bar.
    int m_chapterListOffset = 196;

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
        serveClip("/panel/(testsrc|evening).mp4", file.readAll());
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    // The person downloads the clip and opens its row from the keyboard:
    // the right panel shows the clip in its own player. Space plays it and
    // the picture moves; Space again pauses it and the picture stays; a tap
    // on the second chapter moves the paused picture there; the header's
    // fullscreen button opens the full-window player, and Escape brings the
    // panel back with its player.
    void aFinishedClipPlaysInTheRightPanel()
    {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(clipUrl()));
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        // The clip's chapters, as a site's extraction would have stored them;
        // the next start reads them with the row.
        ROAD_STEP(stopApp());
        QVERIFY2(storeChapters(findRow(clipUrl()).id), "the clip's chapters could not be stored");
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        // A click on the row plays it in the floating video and gives the
        // list the keys; Enter then opens the row's detail, which waits while
        // the floating video has the clip. Closing the floating video hands
        // the clip to the panel.
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
        QVERIFY2(QTest::qWaitFor([&] { const QImage w = windowPicture(); return showsClip(w, floatingVideo(w)); },
                                 roadBound(20000)),
                 "the floating video showed no picture of the clip");
        saveShot(QStringLiteral("detail-player-floating"));
        const QImage quickStart = panelTop();
        m_display->key(QStringLiteral("Down"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(changesThenSettles([this] { return panelTop(); }, quickStart, roadBound(15000)),
                 "Enter did not show the row in the panel");
        saveShot(QStringLiteral("detail-player-waiting"));
        // The floating video's close button. The panel then starts its own
        // player, paused: it holds still once it is up.
        const QImage waiting = panelTop();
        m_display->click(m_app->at(floatingClose().x(), floatingClose().y()));
        QVERIFY2(QTest::qWaitFor([&] { const QImage w = windowPicture(); return !showsClip(w, floatingVideo(w)); },
                                 roadBound(15000)),
                 "the floating video did not close");
        QVERIFY2(changesThenSettles([this] { return panelTop(); }, waiting, roadBound(20000),
                                    [this] { return videoShowsPicture(); }),
                 "the right panel showed no picture of the clip");
        saveShot(QStringLiteral("detail-player-shown"));

        const QImage window = windowPicture();
        m_display->click(m_app->at(panelVideo(window).center().x(), panelVideo(window).center().y()));
        m_display->key(QStringLiteral("space"));
        MovingPicture playing(0.01);
        QVERIFY2(QTest::qWaitFor([&] { return playing.keptMoving(videoPicture()); }, roadBound(15000)),
                 "Space did not play the clip in the panel");
        saveShot(QStringLiteral("detail-player-playing"));

        m_display->key(QStringLiteral("space"));
        StillPicture paused(0.002, 800);
        QVERIFY2(QTest::qWaitFor([&] { return paused.heldStill(videoPicture()); }, roadBound(10000)),
                 "Space did not pause the clip in the panel");
        saveShot(QStringLiteral("detail-player-paused"));

        // The chapters tab comes first for a clip with chapters; its second
        // line, "Closing", seeks the paused clip to 15 s.
        const QImage beforeChapter = windowPicture().copy(panelVideo(window));
        m_display->click(m_app->at(window.width() - m_panelWidth + 60, chapterLineY(1)));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage now = windowPicture();
                         return !now.isNull() && pictureDifference(beforeChapter, now.copy(panelVideo(now))) > 0.02;
                     },
                     roadBound(10000)),
                 "a tap on the second chapter did not move the clip");
        saveShot(QStringLiteral("detail-player-chapter"));

        // The header's fullscreen button, left of the panel's right margin.
        const QImage panel = panelTop();
        m_display->click(m_app->at(window.width() - 16 - 20, 40 + 26));
        QVERIFY2(changesThenSettles([this] { return panelTop(); }, panel, roadBound(15000),
                                    [this] { return !listShows(); }),
                 "the fullscreen button opened no full-window player");
        saveShot(QStringLiteral("detail-player-full-window"));
        const QImage fullWindow = panelTop();
        m_display->key(QStringLiteral("Escape"));
        // The full-window player goes first; the panel starts a player of its
        // own, paused where the full-window player stood.
        QVERIFY2(changesThenSettles([this] { return panelTop(); }, fullWindow, roadBound(20000),
                                    [this] { return listShows() && videoShowsPicture(); }),
                 "after the full-window player the panel showed no picture");
        saveShot(QStringLiteral("detail-player-back"));
    }

    // Fifty switches of the panel between two finished clips, each shown in
    // the panel's own player after a turn in the floating video. The
    // resident memory before, every ten switches and after goes to the log:
    // the figure is measured here, its bound is the benchmark's.
    void fiftySwitchesBetweenTwoClipsInTheRunningApp()
    {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(clipUrl()));
        // Its toast closed, the window settles for the next paste.
        ROAD_STEP(closeToast());
        QVERIFY(waitForStatus(clipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        ROAD_STEP(startFromUrlField(otherClipUrl()));
        QVERIFY(waitForStatus(otherClipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        ROAD_STEP(stopApp());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        // The newest row first; the list has no focused row yet, so Down
        // focuses it. Then the rows take turns.
        QVERIFY2(showRowInPanel(firstRow.y(), QStringLiteral("Down")), "the newest row never played in the panel");
        saveShot(QStringLiteral("detail-switches-first"));
        const qint64 before = residentKib();
        qInfo("resident memory before the panel switches: %s", memoryFigures(QStringLiteral("detail-switches-0")).constData());
        for (int i = 0; i < 50; ++i) {
            const bool older = i % 2 == 0;
            QVERIFY2(showRowInPanel(older ? secondRowY : firstRow.y(), older ? QStringLiteral("Down") : QStringLiteral("Up")),
                     qPrintable(QStringLiteral("switch %1 showed no player of the other clip").arg(i + 1)));
            if (i < 2)
                saveShot(QStringLiteral("detail-switches-%1").arg(i + 1));
            if ((i + 1) % 10 == 0)
                qInfo("resident memory after %d panel switches: %s; %lld KiB at the start", i + 1,
                      memoryFigures(QStringLiteral("detail-switches-%1").arg(i + 1)).constData(), before);
        }
        saveShot(QStringLiteral("detail-switches-last"));
        QVERIFY(before > 0 && residentKib() > 0);
    }

    // A source execution that failed before it made any download: a click
    // on its item shows its failed card in the right panel, and the card's
    // Delete button closes the panel and takes the execution away.
    void aFailedExecutionIsDeletedFromItsPanel()
    {
        ROAD_STEP(useSeasonedHome());
        QVERIFY2(storeFailedExecution(), "the failed execution could not be stored");
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(QTest::qWaitFor([this] { return screenSettled(); }, roadBound(15000)));
        const QImage quickStart = panelTop();
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
        QVERIFY2(changesThenSettles([this] { return panelTop(); }, quickStart, roadBound(15000)),
                 "a click on the failed execution showed nothing in the panel");
        saveShot(QStringLiteral("detail-execution-failed"));

        const QImage failed = panelTop();
        const int panelLeft = windowPicture().width() - m_panelWidth;
        m_display->click(m_app->at(panelLeft + deleteButton.x(), deleteButton.y()));
        QVERIFY2(QTest::qWaitFor([this] { return storedExecutions() == 0; }, roadBound(15000)),
                 "the card's Delete button left the execution stored");
        QVERIFY2(changesThenSettles([this] { return panelTop(); }, failed, roadBound(15000)),
                 "the panel still showed the deleted execution");
        saveShot(QStringLiteral("detail-execution-deleted"));
    }

    // A finished picture shown in the right panel opens in the app's own
    // image viewer, never in another program: a click on its row shows it in
    // the panel, and a click on the panel's picture brings the viewer over
    // the content beside the rail, the picture across it.
    void aFinishedPictureOpensInTheAppsImageViewer()
    {
        ROAD_STEP(useSeasonedHome());
        const QString picture = QDir(m_home->downloads()).filePath(QStringLiteral("still.png"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                "testsrc2=size=640x360", "-frames:v", "1", picture});
        QVERIFY2(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0, "ffmpeg could not make the picture");
        QVERIFY(changeRows(m_home->databaseFile(),
                           "INSERT INTO downloads (url, filename, save_path, status, download_method, created_at)"
                           " VALUES ('https://pictures.example.com/still.png', 'still.png', '"
                               + m_home->downloads().toUtf8() + "', 'completed', 'gallerydl', strftime('%s','now'))"));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(QTest::qWaitFor([this] { return screenSettled(); }, roadBound(15000)));

        const QImage closed = panelTop();
        m_display->click(m_app->at(firstRow.x(), firstRow.y()));
        QVERIFY2(changesThenSettles([this] { return panelTop(); }, closed, roadBound(15000),
                                    [this] { return videoShowsPicture(); }),
                 "a click on the picture's row did not show it in the panel");
        saveShot(QStringLiteral("detail-image-shown"));
        // The content beside the rail, where the list stood: the viewer shows the picture across it.
        const QRect content(300, 200, 700, 300);
        QVERIFY(!showsClip(windowPicture(), content));
        const QImage shown = windowPicture();
        m_display->click(m_app->at(panelVideo(shown).center().x(), panelVideo(shown).center().y()));
        QVERIFY2(QTest::qWaitFor([&] { return showsClip(windowPicture(), content) && screenSettled(); },
                                 roadBound(15000)),
                 "the panel's picture did not open the app's image viewer over the content");
        saveShot(QStringLiteral("detail-image-viewer"));
    }
};

KORVEL_TEST_CLASS(DetailPlayerRoadTest);
#include "tst_detail_player_road.moc"
