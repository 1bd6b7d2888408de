#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <csignal>
#include <httplib.h>

using namespace korvel::test;

namespace {

// What ffprobe reads of `path`'s first stream of `kind` ("v", "a"): one
// `entry` ("codec_name"); empty when there is no such stream.
QString probe(const QString& path, const QString& kind, const QString& entry) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", kind + QStringLiteral(":0"),
                                              "-show_entries", QStringLiteral("stream=") + entry, "-of",
                                              "default=noprint_wrappers=1:nokey=1", path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return {};
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

// A page ("watch.html") whose video is an HLS master playlist of the same
// clip at two heights, 16:9, `high` and `low`, all in `folder`; false when
// ffmpeg could not make it. A link straight to a playlist would offer its
// best quality alone.
bool makeQualityLadder(const QString& folder, int seconds, int high, int low) {
    const auto size = [](int height) { return QStringLiteral("%1x%2").arg(height * 16 / 9).arg(height); };
    QDir().mkpath(folder);
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=15").arg(size(high)),
                  "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds), "-filter_complex",
                  QStringLiteral("[0:v]split=2[high][full];[full]scale=%1[low]").arg(size(low).replace(u'x', u':')), "-map", "[high]", "-map", "[low]", "-map",
                  "1:a", "-map", "1:a", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                  "-b:v:0", "1200k", "-b:v:1", "400k", "-var_stream_map", "v:0,a:0 v:1,a:1", "-master_pl_name",
                  "master.m3u8", "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
                  "-hls_segment_filename", "v%v_%d.ts", "v%v.m3u8"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return false;
    QFile page(QDir(folder).filePath(QStringLiteral("watch.html")));
    return page.open(QIODevice::WriteOnly) &&
           page.write("<!DOCTYPE html><html><head><title>Evening walk</title></head><body><video controls>"
                      "<source src=\"master.m3u8\" type=\"application/x-mpegURL\"></video></body></html>") > 0;
}

} // namespace

// A person on a seasoned home, automatic download off: a pasted link opens
// the quick download sheet instead of downloading, and what the person
// picks there is what the completed file holds.
class QuickDownloadRoadTest : public RoadFixture {
    Q_OBJECT

    // In the sheet over the main window at the size it opens with (1152x720):
    // the "Audio" segment, then in audio mode the "192 kbps" row and the
    // "Download" button.
    static constexpr QPoint audioMode{507, 266};
    static constexpr QPoint audio192{392, 476};
    static constexpr QPoint downloadButton{745, 638};

    // The same sheet as it opens in video mode: its "Remember my choice" box.
    static constexpr QPoint rememberBox{329, 543};

    // Where the sheet draws in either mode; the home behind it animates the
    // link being read while the sheet is open.
    static constexpr QRect sheetArea{QPoint(296, 30), QSize(560, 660)};

    // In video mode, for the two-quality stream: the "360p" row.
    static constexpr QPoint video360{380, 388};

    double m_clipSeconds = 0;
    double m_ladderSeconds = 0;

    QString clipUrl(const QString& road) const {
        return m_server.baseUrl() + QStringLiteral("/%1/clip.mp4").arg(road);
    }

    QImage sheetPicture() const { return windowPicture().copy(sheetArea); }
    // Clicks `at` in the sheet and waits for the sheet to show the change and settle.
    bool clickInSheet(QPoint at) {
        const QImage before = sheetPicture();
        m_display->click(m_app->at(at.x(), at.y()));
        return QTest::qWaitFor(
            [&] { return sheetPicture() != before && pictureSettled([this] { return sheetPicture(); }); },
            roadBound(15000));
    }

    // In the open sheet: audio mode, the 192 kbps row, then "Download"; the
    // sheet closes and the row completes with an mp3 of that rate.
    void downloadAudioAt192(const QString& url) {
        QVERIFY2(clickInSheet(audioMode), "the Audio segment changed nothing");
        saveShot(QStringLiteral("quick-sheet-audio"));
        QVERIFY2(clickInSheet(audio192), "the 192 kbps row took no click");
        saveShot(QStringLiteral("quick-sheet-audio-192"));
        m_display->click(m_app->at(downloadButton.x(), downloadButton.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "the sheet stayed open");
        QVERIFY(waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000)));
        saveShot(QStringLiteral("quick-sheet-done"));
        ROAD_STEP(verifyMp3At192(completedFile(url, m_clipSeconds)));
    }
    // The clip's sound alone, in mp3 at 192 kbps.
    static void verifyMp3At192(const QString& file) {
        QVERIFY2(file.endsWith(QStringLiteral(".mp3")), qPrintable(file));
        QCOMPARE(probe(file, QStringLiteral("a"), QStringLiteral("codec_name")), QStringLiteral("mp3"));
        QCOMPARE(probe(file, QStringLiteral("a"), QStringLiteral("bit_rate")), QStringLiteral("192000"));
        QCOMPARE(probe(file, QStringLiteral("v"), QStringLiteral("codec_name")), QString());
    }

    // The seasoned home with "ask each time" on, as the person left it.
    void useManualHome() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(storePreferences({{QStringLiteral("use_manual_mode"), true}}));
    }
    // The seasoned home where the person's working preset is meant for
    // YouTube alone and a 1080p video choice was saved for other sites, both
    // stored the way the app stores them: a link of the local server (an
    // "Other site") skips the preset and meets the saved choice.
    void useHomeWithSaved1080Choice() {
        ROAD_STEP(useSeasonedHome());
        const QJsonObject preset{{"id", "1080p_mp4"},       {"name", "1080p MP4"},        {"isBuiltIn", true},
                                 {"maxResolution", 1080},   {"videoCodec", "h264"},       {"audioCodec", "aac"},
                                 {"containerFormat", "mp4"}, {"fallbackBehavior", "nearest"}, {"platformScope", "youtube"}};
        const QJsonObject target{{"fileType", "video"}, {"targetHeight", 1080}};
        const QJsonObject choice{{"platform", "unknown"},         {"qualityText", "1080p"},
                                 {"mediaType", "video"},          {"savedAt", "2026-12-01T10:00:00.000Z"},
                                 {"fileType", "video"},           {"qualityIntent", "specific"},
                                 {"qualityTarget", target}};
        const auto text = [](const QJsonObject& object) {
            return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
        };
        ROAD_STEP(storePreferences({{QStringLiteral("current_config"), text(preset)},
                               {QStringLiteral("settings_platform_preferences"), text({{"unknown", choice}})}}));
    }
    // Pastes `url` and presses Enter: the sheet opens over the window, and
    // no download starts before the person has chosen.
    void openSheetFor(const QString& url) {
        ROAD_STEP(pasteIntoUrlField(url));
        m_display->key(QStringLiteral("Return"));
        // The sheet comes once yt-dlp has read the link, which a busy machine
        // can stretch well past half a minute.
        QVERIFY2(QTest::qWaitFor([&] { return (modalShowing() && pictureSettled([this] { return sheetPicture(); })) || findRow(url).id != 0; },
                                 roadBound(90000)),
                 "Enter after the paste showed nothing");
        QVERIFY2(findRow(url).id == 0, qPrintable(QStringLiteral("a download started unasked:\n") + describe(rows())));
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        const QByteArray clip = makeClip(m_work.filePath(QStringLiteral("clip.mp4")), 3);
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
        m_clipSeconds = durationOf(m_work.filePath(QStringLiteral("clip.mp4")));
        serveClip("/([a-z0-9-]+)/clip.mp4", clip);
        const QString ladder = m_work.filePath(QStringLiteral("ladder"));
        QVERIFY2(makeQualityLadder(ladder, 4, 720, 360), "ffmpeg could not make the two qualities");
        m_ladderSeconds = 4;
        QVERIFY(m_server.server().set_mount_point("/ladder", ladder.toStdString()));
        const QString tall = m_work.filePath(QStringLiteral("tall"));
        QVERIFY2(makeQualityLadder(tall, 2, 2160, 1440), "ffmpeg could not make the two tall qualities");
        QVERIFY(m_server.server().set_mount_point("/tall", tall.toStdString()));
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    // Audio picked in the sheet: the completed file is the clip's sound alone, in mp3.
    void pickAudioOnly() {
        ROAD_STEP(useManualHome());
        ROAD_STEP(startApp());
        const QString url = clipUrl(QStringLiteral("audio"));
        ROAD_STEP(openSheetFor(url));
        saveShot(QStringLiteral("quick-sheet-opened"));
        ROAD_STEP(downloadAudioAt192(url));
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList{completedFile(url, m_clipSeconds)});
        QCOMPARE(rows().size(), 1);
    }

    // A page whose video comes in 720p and 360p: the person picks 360p in
    // the sheet, and the completed file is 360 pixels tall.
    void pick360p() {
        ROAD_STEP(useManualHome());
        ROAD_STEP(startApp());
        const QString url = m_server.baseUrl() + QStringLiteral("/ladder/watch.html");
        ROAD_STEP(openSheetFor(url));
        saveShot(QStringLiteral("quick-sheet-qualities"));
        QVERIFY2(clickInSheet(video360), "the 360p row took no click");
        saveShot(QStringLiteral("quick-sheet-360p"));
        m_display->click(m_app->at(downloadButton.x(), downloadButton.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "the sheet stayed open");
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(180000)), qPrintable(describe(rows())));
        saveShot(QStringLiteral("quick-sheet-360p-done"));
        const QString file = completedFile(url, m_ladderSeconds);
        QVERIFY2(!file.isEmpty(), qPrintable(describe(rows())));
        QCOMPARE(probe(file, QStringLiteral("v"), QStringLiteral("height")), QStringLiteral("360"));
    }

    // A saved 1080p choice meets a page of 720p and 360p: with no 1080p
    // offered, the tallest height below it stands in, the download starts
    // unasked, and the log says what was used instead.
    void saved1080ChoiceFallsToTheTallestBelow() {
        ROAD_STEP(useHomeWithSaved1080Choice());
        ROAD_STEP(startApp());
        const QString url = m_server.baseUrl() + QStringLiteral("/ladder/watch.html");
        ROAD_STEP(startFromUrlField(url));
        QVERIFY2(waitForStatus(url, {QStringLiteral("completed")}, roadBound(180000)), qPrintable(describe(rows())));
        saveShot(QStringLiteral("saved-choice-720p-done"));
        const QString file = completedFile(url, m_ladderSeconds);
        QVERIFY2(!file.isEmpty(), qPrintable(describe(rows())));
        QCOMPARE(probe(file, QStringLiteral("v"), QStringLiteral("height")), QStringLiteral("720"));
        QVERIFY2(waitForLogLine(QRegularExpression(
                     QStringLiteral("Saved Other site preference resolved to [^\\n]*720[^\\n]*: exactUnavailable"))),
                 qPrintable(appLog().right(3000)));
    }

    // The same saved choice meets a page of 2160p and 1440p only: nothing
    // at or below 1080p stands in, so the app does what it does with no
    // choice saved for the site and the preset not meant for it: it asks,
    // and no download starts before the person picks.
    void saved1080ChoiceAboveEveryOfferAsksAsIfNoneWasSaved() {
        ROAD_STEP(useHomeWithSaved1080Choice());
        ROAD_STEP(startApp());
        const QString url = m_server.baseUrl() + QStringLiteral("/tall/watch.html");
        ROAD_STEP(openSheetFor(url));
        saveShot(QStringLiteral("saved-choice-tall-asks"));
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral(
                     "Saved Other site preference is unavailable; requesting an explicit quality choice"))),
                 qPrintable(appLog().right(3000)));
        QVERIFY(!appLog().contains(QStringLiteral("exactUnavailable")));
        QVERIFY2(rows().isEmpty(), qPrintable(describe(rows())));
    }

    // "Remember my choice" ticked in the sheet: the choice is stored and
    // automatic download is on again, a kill -9 right after loses neither,
    // and the next pasted link downloads at once as the sheet's choice.
    void rememberedChoiceOutlivesAKill() {
        ROAD_STEP(useManualHome());
        ROAD_STEP(startApp());
        const QString url = clipUrl(QStringLiteral("remember"));
        ROAD_STEP(openSheetFor(url));
        QVERIFY2(clickInSheet(rememberBox), "the remember box took no click");
        saveShot(QStringLiteral("quick-sheet-remember"));
        ROAD_STEP(downloadAudioAt192(url));
        const auto remembered = [&] {
            const QJsonObject values = storedValues();
            const QJsonValue config = values.value(QStringLiteral("current_config"));
            const QString chosen =
                config.isString() ? config.toString() : QString::fromUtf8(QJsonDocument(config.toObject()).toJson());
            return values.value(QStringLiteral("use_manual_mode")) == QJsonValue(false) &&
                   chosen.contains(QStringLiteral("mp3"));
        };
        QVERIFY2(QTest::qWaitFor(remembered, roadBound(15000)), qPrintable(QJsonDocument(storedValues()).toJson()));

        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        QVERIFY2(remembered(), qPrintable(QJsonDocument(storedValues()).toJson()));
        ROAD_STEP(startApp());
        const QString next = clipUrl(QStringLiteral("remembered"));
        ROAD_STEP(startFromUrlField(next));
        QVERIFY(waitForStatus(next, {QStringLiteral("completed")}, roadBound(120000)));
        saveShot(QStringLiteral("quick-sheet-remembered"));
        ROAD_STEP(verifyMp3At192(completedFile(next, m_clipSeconds)));
    }
};

KORVEL_TEST_CLASS(QuickDownloadRoadTest);

#include "tst_quick_download_road.moc"
