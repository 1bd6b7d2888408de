#include "descendants.h"
#include "road_fixture.h"
#include "support/test_registry.h"
#include "support/throttled_route.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <csignal>
#include <httplib.h>
#include <optional>
#include <thread>

using namespace korvel::test;

namespace {

// A VP9 or Opus stream of `seconds` in WebM, as a site serves each half of a
// pair it expects the downloader to merge; empty when ffmpeg could not.
QByteArray makeWebm(const QString& path, const QString& source, const QStringList& codec) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source} + codec +
                     QStringList{"-dash", "1", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A static DASH manifest naming the two halves beside it.
std::string manifest(int seconds) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" mediaPresentationDuration="PT%1S" minBufferTime="PT2S"
     profiles="urn:mpeg:dash:profile:webm-on-demand:2012">
  <Period>
    <AdaptationSet mimeType="video/webm" contentType="video">
      <Representation id="v" codecs="vp9" width="320" height="240" bandwidth="300000"><BaseURL>video.webm</BaseURL></Representation>
    </AdaptationSet>
    <AdaptationSet mimeType="audio/webm" contentType="audio">
      <Representation id="a" codecs="opus" audioSamplingRate="48000" bandwidth="64000"><BaseURL>audio.webm</BaseURL></Representation>
    </AdaptationSet>
  </Period>
</MPD>
)")
        .arg(seconds)
        .toStdString();
}

struct KillPoint {
    const char* name;
    const char* how;
    const char* what;
};
constexpr KillPoint killPoints[] = {
    // Transfer: the video half, then the audio half, throttled.
    {"transfer: video at 15 %", "video", "0.15"},
    {"transfer: video at 50 %", "video", "0.5"},
    {"transfer: video at 90 %", "video", "0.9"},
    {"transfer: audio at 30 %", "audio", "0.3"},
    {"transfer: audio at 85 %", "audio", "0.85"},
    // The steps that run as children, seen from outside while they run
    // and stopped there: yt-dlp's merge and its metadata embed, the media
    // output's remux into mp4 and its cover embed.
    {"merge: the pair into one file", "child", "ffmpeg|.fv.webm|.fa.webm"},
    {"embed: yt-dlp's metadata", "child", "ffmpeg|-metadata title="},
    {"remux: into mp4", "child", "ffmpeg|-map_metadata|.media-output-"},
    {"embed: the cover", "child", "ffmpeg|.media-output-|-i|-i"},
    // The points no watcher outside can hit in time, from inside the app;
    // among them the checks of each output, children that end within
    // milliseconds, caught as the app starts them. The published file
    // is the verified output itself and is not probed again.
    // The remuxed output's check is started beside the remux and is
    // handed the file through a pipe once it is written.
    {"probe: the remuxed output", "switch", "exec:before:ffprobe&-show_chapters&concatf::1"},
    {"database: before the row is written", "switch", "sql:before:INSERT&INTO \"downloads\":1"},
    {"database: after the row is written", "switch", "sql:after:INSERT&INTO \"downloads\":1"},
    {"database: a progress write", "switch", "sql:after:UPDATE&downloads&downloaded_bytes:2"},
    {"database: a torn log write", "switch", "wal:before:-wal:40"},
    {"journal: a step recorded", "switch", "publish:after:{scratch}:4"},
    {"publish: before the rename", "switch", "publish:before:{downloads}:1"},
    {"publish: after the rename", "switch", "publish:after:{downloads}:1"},
    {"database: before completed is written", "switch", "sql:before:UPDATE&downloads&'completed':1"},
    {"database: after completed is written", "switch", "sql:after:UPDATE&downloads&'completed':1"},
};

// The point of its own flow: a conversion started from the player's quick
// edit, killed while its ffmpeg runs.
constexpr const char* quickEditPoint = "convert: a quick-edit export";

// KORVEL_KILL_POINTS, a pattern of the points' names, keeps those it
// matches, so that parts of the table run side by side as programs of their own.
QRegularExpression keptPoints() {
    return QRegularExpression(qEnvironmentVariable("KORVEL_KILL_POINTS", QStringLiteral(".")));
}
bool kept(const char* name) {
    return keptPoints().match(QLatin1String(name)).hasMatch();
}
bool anyTablePointKept() {
    return std::any_of(std::cbegin(killPoints), std::cend(killPoints),
                       [](const KillPoint& point) { return kept(point.name); });
}

} // namespace

// kill -9 at points spread over a download with post-processing: a served
// VP9 and Opus pair merged into one file. After each kill the app starts
// again, and the download ends completed by itself or resumable, into one
// published file of the clip's length, with a sound database and one row.
class KillAnywhereTest : public RoadFixture {
    Q_OBJECT

    static constexpr int clipSeconds = 10;
    std::shared_ptr<Throttle> m_video;
    std::shared_ptr<Throttle> m_audio;
    size_t m_videoBytes = 0;
    size_t m_audioBytes = 0;
    double m_seconds = 0;

    QString pairUrl(const QString& road) const {
        return m_server.baseUrl() + QStringLiteral("/pair/%1/clip.mpd").arg(road);
    }

    // --- Kill points ------------------------------------------------------

    // The app's scratch of downloads (yt-dlp's workspace and the media
    // output's journal and steps), under the private temporary folder.
    QString scratch() const {
        return QDir(m_home->root()).filePath(QStringLiteral(".cache/Korvel/Korvel Desktop/tmp/korvel_downloads"));
    }

    // Ends the app the moment one of its children runs with every part of
    // `parts` on its command line; the child is stopped first, so the kill
    // lands while that step is under way.
    bool killDuringChild(const QStringList& parts, const QString& url) {
        QElapsedTimer since;
        since.start();
        // The row is read now and then only: a read of the database between
        // two looks at the children is time a short step ends in unseen.
        qint64 rowReadAt = 0;
        while (since.elapsed() < roadBound(120000) && m_app->running()) {
            for (const Descendant& child : descendantsOf(m_app->pid())) {
                const QString line = child.arguments.join(QLatin1Char(' '));
                if (std::all_of(parts.cbegin(), parts.cend(), [&](const QString& part) { return line.contains(part); })) {
                    ::kill(pid_t(child.pid), SIGSTOP);
                    m_app->signal(SIGKILL);
                    return true;
                }
            }
            if (since.elapsed() - rowReadAt >= 250) {
                rowReadAt = since.elapsed();
                if (findRow(url).status == QLatin1String("completed"))
                    return false;
            }
        }
        return false;
    }

    // Ends the app once the throttled half has sent `share` of its bytes.
    bool killAfterBytes(Throttle& half, size_t total, double share) {
        const bool reached = QTest::qWaitFor([&] { return half.bytesSent.load() >= size_t(double(total) * share); },
                                             roadBound(120000));
        m_app->signal(SIGKILL);
        return reached;
    }

    // After a restart the row settles: completed by itself, or in a state
    // the person resumes from. What it settled at.
    QString settleAfterRestart(const QString& url) {
        const QStringList settled{QStringLiteral("completed"), QStringLiteral("paused"), QStringLiteral("failed"),
                                  QStringLiteral("cancelled")};
        if (!waitForStatus(url, settled, roadBound(120000)))
            return findRow(url).status;
        const QString status = findRow(url).status;
        if (status == QLatin1String("paused")) {
            m_display->key(QStringLiteral("ctrl+shift+r"));
            waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000));
        }
        return status;
    }

    // The VP9 and Opus pair of the table's download, throttled as a row asks.
    void servePair() {
        const QByteArray video =
            makeWebm(m_work.filePath(QStringLiteral("video.webm")), "testsrc=size=320x240:rate=15",
                     {"-t", QString::number(clipSeconds), "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used",
                      "8", "-b:v", "400k"});
        const QByteArray audio = makeWebm(m_work.filePath(QStringLiteral("audio.webm")), "sine=frequency=440",
                                          {"-t", QString::number(clipSeconds), "-c:a", "libopus", "-b:a", "64k"});
        QVERIFY2(!video.isEmpty() && !audio.isEmpty(), "ffmpeg could not make the pair");
        m_videoBytes = size_t(video.size());
        m_audioBytes = size_t(audio.size());
        m_seconds = durationOf(m_work.filePath(QStringLiteral("video.webm")));
        const auto mpd = std::make_shared<const std::string>(manifest(clipSeconds));
        m_server.server().Get("/pair/([a-z0-9-]+)/clip.mpd",
                              [mpd](const httplib::Request&, httplib::Response& response) {
                                  response.set_content(*mpd, "application/dash+xml");
                              });
        m_video = serveThrottled(m_server, "/pair/([a-z0-9-]+)/video.webm",
                                 std::make_shared<const std::string>(video.toStdString()), "video/webm", 0);
        m_audio = serveThrottled(m_server, "/pair/([a-z0-9-]+)/audio.webm",
                                 std::make_shared<const std::string>(audio.toStdString()), "audio/webm", 0);
    }

    // --- The quick-edit export ---------------------------------------------

    // Ten minutes at a low size and rate: cheap to make, yet a re-encode of
    // the whole of it runs long enough to be caught at a third.
    static constexpr int longClipSeconds = 600;
    static constexpr QSize longClipSize{640, 360};
    // The crop the person types: the clip's top-left quarter.
    static constexpr QSize cropped{320, 180};
    double m_longSeconds = 0;

    QString longClipUrl() const { return m_server.baseUrl() + QStringLiteral("/long/clip.mp4"); }

    void serveLongClip() {
        const QString path = m_work.filePath(QStringLiteral("long.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc2=size=%1x%2:rate=15")
                          .arg(longClipSize.width())
                          .arg(longClipSize.height()),
                      "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(longClipSeconds), "-c:v",
                      "libx264", "-preset", "ultrafast", "-crf", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                      "32k", "-shortest", path});
        QVERIFY2(ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0, "ffmpeg could not make the long clip");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        serveClip("/long/clip.mp4", file.readAll());
        m_longSeconds = durationOf(path);
        QVERIFY(m_longSeconds > 0);
    }

    // The quick-edit panel at the right of the shell's content (right of
    // its 240 px navigation, below its 40 px title bar), as wide as the
    // player gives it.
    static QRect quickEditPanel(QSize window) {
        const double content = window.width() - 240;
        const int width = int(content < 820 ? content : std::clamp(content * 0.42, 360.0, 520.0));
        return QRect(window.width() - width, 40, width, window.height() - 40);
    }
    // The panel's foot: its four tools (88x48, as many to a row as fit)
    // above the Convert button (34 px high), 12 px inside its edges.
    static QPoint toolButton(QSize window, int tool) {
        const QRect panel = quickEditPanel(window);
        const int flow = panel.width() - 24;
        const int spacing = std::max(4, (flow - 4 * 88) / 3);
        const int perRow = std::max(1, (flow + spacing) / (88 + spacing));
        const int rows = (4 + perRow - 1) / perRow;
        const int flowTop = panel.bottom() + 1 - 12 - 34 - 10 - (rows * 48 + (rows - 1) * spacing);
        return {panel.left() + 12 + (tool % perRow) * (88 + spacing) + 44,
                flowTop + (tool / perRow) * (48 + spacing) + 24};
    }
    static QPoint convertButton(QSize window) {
        const QRect panel = quickEditPanel(window);
        return {panel.center().x(), panel.bottom() + 1 - 12 - 17};
    }
    // The crop tool's width and height fields, the third and fourth of its
    // row of four under the presets.
    static QPoint cropField(QSize window, int field) {
        const QRect panel = quickEditPanel(window);
        const double row = panel.width() - 32 - 24;
        const double width = (row - 24) / 4;
        return {int(panel.left() + 16 + 12 + field * (width + 8) + width / 2), panelCropFieldsY};
    }
    static constexpr int panelCropFieldsY = 330;
    // The rail's Home and Converter.
    static constexpr QPoint homeEntry{92, 138};
    static constexpr QPoint converterEntry{92, 186};
    // Inside the Converter's page, where the wheel scrolls it.
    static constexpr QPoint converterPage{816, 500};
    // The newest row's thumbnail, left of its title in the download list: it plays the file.
    static constexpr QPoint newestThumbnail{336, 400};

    // The finished clip in the full-window player, paused; its quick-edit
    // panel at the crop tool, the crop typed; Convert pressed, and the job
    // stored, the moment it is. `shot` names the pictures of the way.
    void exportCroppedCopy(const QString& shot) {
        ROAD_STEP(waitForHomeScreen());
        m_display->click(m_app->at(newestThumbnail.x(), newestThumbnail.y()));
        // The player's black fills the content above the fitted picture.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage strip = windowPicture().copy(QRect(260, 48, 600, 30));
                         return !strip.isNull() && isPlain(strip) &&
                                strip.convertToFormat(QImage::Format_RGB32).pixel(0, 0) == qRgb(0, 0, 0);
                     },
                     roadBound(30000)),
                 "the full player never opened");
        m_display->key(QStringLiteral("space"));
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)), "the paused player never settled");
        m_display->key(QStringLiteral("e"));
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)), "the edit panel never settled");
        saveShot(shot + QStringLiteral("-panel"));
        const QSize window = windowPicture().size();
        QVERIFY2(clickAndSettle(toolButton(window, 1)), "the crop tool did not open");
        saveShot(shot + QStringLiteral("-crop-tool"));
        const auto typeInto = [&](int field, int value) {
            m_display->click(m_app->at(cropField(window, field).x(), cropField(window, field).y()));
            m_display->key(QStringLiteral("ctrl+a"));
            m_display->type(QString::number(value));
        };
        typeInto(2, cropped.width());
        typeInto(3, cropped.height());
        QVERIFY2(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)), "the typed crop never settled");
        saveShot(shot + QStringLiteral("-crop-typed"));
        const qint64 before = countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM conversion_jobs");
        m_display->click(m_app->at(convertButton(window).x(), convertButton(window).y()));
        QVERIFY2(QTest::qWaitFor(
                     [&] { return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM conversion_jobs") > before; },
                     roadBound(20000)),
                 "Convert stored no job");
        saveShot(shot + QStringLiteral("-pressed"));
    }

    // The export's own ffmpeg below the app: the one whose command line crops.
    std::optional<Descendant> exportFfmpeg() const {
        for (const Descendant& child : descendantsOf(m_app->pid()))
            if (!child.arguments.isEmpty() && child.arguments.first().endsWith(QLatin1String("/ffmpeg")) &&
                child.arguments.join(QLatin1Char(' ')).contains(QLatin1String("crop=")))
                return child;
        return std::nullopt;
    }

    // ffprobe's width and height of the first video stream, "WxH".
    static QString pictureSize(const QString& path) {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                  "stream=width,height", "-of", "csv=s=x:p=0", path});
        return ffprobe.waitForFinished(60000) && ffprobe.exitCode() == 0
                   ? QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed()
                   : QString();
    }

    static QStringList& table() {
        static QStringList lines;
        return lines;
    }

private Q_SLOTS:
    void initTestCase() {
        const QRegularExpression pattern = keptPoints();
        QVERIFY2(pattern.isValid(), qPrintable(pattern.pattern()));
        QVERIFY2(anyTablePointKept() || kept(quickEditPoint),
                 qPrintable(QStringLiteral("no kill point is named like ") + pattern.pattern()));
        ROAD_STEP(prepareSuite());
        if (anyTablePointKept())
            ROAD_STEP(servePair());
        if (kept(quickEditPoint))
            ROAD_STEP(serveLongClip());
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    void cleanupTestCase() {
        qInfo("kill point | status at kill | after restart | outcome");
        for (const QString& line : table())
            qInfo("%s", qPrintable(line));
    }

    // The kill points of the table, each a row.
    void killAnywhere_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("what");
        if (!anyTablePointKept())
            QSKIP("no point of the table is kept");
        for (const KillPoint& point : killPoints)
            if (kept(point.name))
                QTest::newRow(point.name) << QString::fromUtf8(point.how) << QString::fromUtf8(point.what);
    }

    void killAnywhere() {
        QFETCH(QString, how);
        QFETCH(QString, what);
        const QString road = QString::fromLatin1(QTest::currentDataTag());
        const QString url = pairUrl(QStringLiteral("kill%1").arg(table().size()));
        ROAD_STEP(useSeasonedHome());
        const bool transfer = how == QLatin1String("video") || how == QLatin1String("audio");
        m_video->setRate(transfer ? m_videoBytes / 4 : 0);
        m_audio->setRate(transfer ? m_audioBytes / 2 : 0);
        m_video->bytesSent = 0;
        m_audio->bytesSent = 0;
        QProcessEnvironment armed;
        if (how == QLatin1String("switch")) {
            QString point = what;
            point.replace(QStringLiteral("{scratch}"), scratch());
            point.replace(QStringLiteral("{downloads}"), m_home->downloads());
            armed.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("KORVEL_KILL_SWITCH"));
            armed.insert(QStringLiteral("KORVEL_KILL_AT"), point);
            armed.insert(QStringLiteral("KORVEL_KILL_ARMED"), m_work.filePath(QStringLiteral("armed")));
        }
        QFile::remove(m_work.filePath(QStringLiteral("armed")));
        ROAD_STEP(startApp({}, armed));
        ROAD_STEP(pasteIntoUrlField(url));
        // The switch counts from the press on, not through the app's start.
        QFile arm(m_work.filePath(QStringLiteral("armed")));
        QVERIFY(arm.open(QIODevice::WriteOnly));
        arm.close();
        m_display->key(QStringLiteral("Return"));

        bool killed = false;
        if (how == QLatin1String("video"))
            killed = killAfterBytes(*m_video, m_videoBytes, what.toDouble());
        else if (how == QLatin1String("audio"))
            killed = killAfterBytes(*m_audio, m_audioBytes, what.toDouble());
        else if (how == QLatin1String("child"))
            killed = killDuringChild(what.split(QLatin1Char('|')), url);
        else
            killed = m_app->waitForExit(roadBound(120000));
        QVERIFY2(killed, qPrintable(QStringLiteral("the kill point was never reached: ") + describe(rows())));
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        QCOMPARE(m_app->exitStatus(), QProcess::CrashExit);
        const QString atKill = findRow(url).id ? findRow(url).status : QStringLiteral("(no row)");

        m_video->setRate(0);
        m_audio->setRate(0);
        ROAD_STEP(startApp());
        QString afterRestart = QStringLiteral("(no row)");
        if (findRow(url).id == 0 && atKill == QLatin1String("(no row)")) {
            // Nothing was stored: the person pastes again, once.
            ROAD_STEP(startFromUrlField(url));
            afterRestart = QStringLiteral("pasted again");
            waitForStatus(url, {QStringLiteral("completed")}, roadBound(120000));
        } else {
            afterRestart = settleAfterRestart(url);
        }
        const DownloadRow row = findRow(url);
        const QString outcome = row.status == QLatin1String("completed")
                                    ? (afterRestart == QLatin1String("completed") ? QStringLiteral("completed by itself")
                                                                                  : QStringLiteral("resumed, completed"))
                                    : row.status;
        table() << QStringLiteral("%1 | %2 | %3 | %4").arg(road, atKill, afterRestart, outcome);
        QVERIFY2(row.status == QLatin1String("completed"), qPrintable(describe(rows())));
        const QStringList published = RoadHome::filesIn(m_home->downloads());
        QVERIFY2(published.size() == 1, qPrintable(published.join(QLatin1Char('\n'))));
        QCOMPARE(completedFile(url, m_seconds), published.first());
        QCOMPARE(rows().size(), 1);

        ROAD_STEP(stopApp());
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
        // A start sweeps the scratch of settled downloads.
        ROAD_STEP(startApp());
        QTRY_COMPARE_WITH_TIMEOUT(RoadHome::filesIn(scratch()), QStringList(), roadBound(30000));
        ROAD_STEP(stopApp());
    }

    // A finished ten-minute clip, the full player's quick edit, a crop and
    // Convert; the app dies at about a third of the export's ffmpeg. After
    // the restart the conversion has failed as interrupted, nothing of its
    // output is left and no ffmpeg runs; a second export completes, cropped
    // and as long as the clip.
    void quickEditExport() {
        if (!kept(quickEditPoint))
            QSKIP("the quick-edit export's point is not kept");
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(startFromUrlField(longClipUrl()));
        QVERIFY(waitForStatus(longClipUrl(), {QStringLiteral("completed")}, roadBound(120000)));
        const QString clip = completedFile(longClipUrl(), m_longSeconds);
        QVERIFY2(!clip.isEmpty(), qPrintable(describe(rows())));
        ROAD_STEP(exportCroppedCopy(QStringLiteral("convert-first")));

        // At a third of the clip read, the app is killed while its ffmpeg
        // runs on: the app's own progress reaches the database in steps and
        // late, ffmpeg's place in its input shows at once.
        const QString input = QFileInfo(clip).canonicalFilePath();
        const qint64 inputSize = QFileInfo(clip).size();
        std::optional<Descendant> ffmpeg;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // An input whose index sits at its end is read there first: its place
                         // counts once the output is being written.
                         ffmpeg = exportFfmpeg();
                         return ffmpeg && QFileInfo(ffmpeg->arguments.last()).size() > 0 &&
                                readOffset(ffmpeg->pid, input) >= inputSize * 3 / 10;
                     },
                     roadBound(120000)),
                 qPrintable(QStringLiteral("the export never ran to a third: ") + m_app->logTail()));
        const QList<Descendant> children = descendantsOf(m_app->pid());
        const QString output = ffmpeg->arguments.last();
        const qint64 readAtKill = readOffset(ffmpeg->pid, input);
        const qint64 writtenAtKill = QFileInfo(output).size();
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        QCOMPARE(m_app->exitStatus(), QProcess::CrashExit);
        const qint64 percent = readAtKill * 100 / inputSize;
        QVERIFY2(percent < 50,
                 qPrintable(QStringLiteral("the export had read %1 % of the clip when the app died").arg(percent)));
        const qint64 stored = countRows(m_home->databaseFile(),
                                        "SELECT CAST(progress * 100 AS INTEGER) FROM conversion_jobs");
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return std::all_of(children.cbegin(), children.cend(),
                                            [](const Descendant& child) { return processEnded(child.pid); });
                     },
                     roadBound(10000)),
                 "a child of the app, the export's ffmpeg among them, outlived it");

        ROAD_STEP(startApp());
        const QByteArray interrupted = "SELECT COUNT(*) FROM conversion_jobs WHERE status = 'failed' AND "
                                       "error_message = 'Interrupted — app was closed during conversion'";
        QVERIFY2(QTest::qWaitFor([&] { return countRows(m_home->databaseFile(), interrupted) == 1; }, roadBound(30000)),
                 qPrintable(m_app->logTail()));
        QVERIFY2(!QFileInfo::exists(output), qPrintable(QStringLiteral("the partial output is left: ") + output));
        const QDir folder = QFileInfo(clip).dir();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(clip).fileName()});
        QVERIFY2(!exportFfmpeg(), "an export ffmpeg runs after the restart");
        // The person finds the job among the Converter's recent jobs, at
        // the end of its page, and goes home again.
        QVERIFY2(clickAndSettle(converterEntry), "the rail's Converter showed nothing");
        for (int i = 0; i < 15; ++i)
            m_display->click(m_app->at(converterPage.x(), converterPage.y()), 5);
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("convert-restart-recent-jobs"));
        QVERIFY2(clickAndSettle(homeEntry), "the rail's Home showed nothing");

        // The person exports again: it completes, cropped, as long as the clip.
        ROAD_STEP(exportCroppedCopy(QStringLiteral("convert-second")));
        QElapsedTimer exporting;
        exporting.start();
        // The toast stands once its fade is over; the paused picture behind it holds still.
        if (!QTest::qWaitFor([&] { return screenSettled(); }, roadBound(5000)))
            qWarning("the window kept moving after Convert");
        saveShot(QStringLiteral("convert-second-toast"));
        const QByteArray completed = "SELECT COUNT(*) FROM conversion_jobs WHERE status = 'completed'";
        QVERIFY2(QTest::qWaitFor([&] { return countRows(m_home->databaseFile(), completed) == 1; }, roadBound(300000)),
                 qPrintable(m_app->logTail()));
        const qint64 exportMs = exporting.elapsed();
        QCOMPARE(countRows(m_home->databaseFile(), interrupted), 1);
        QStringList outputs = folder.entryList(QDir::Files | QDir::Hidden);
        outputs.removeAll(QFileInfo(clip).fileName());
        QCOMPARE(outputs.size(), 1);
        const QString second = folder.filePath(outputs.first());
        QCOMPARE(pictureSize(second), QStringLiteral("%1x%2").arg(cropped.width()).arg(cropped.height()));
        QVERIFY2(qAbs(durationOf(second) - m_longSeconds) < 1.0,
                 qPrintable(QStringLiteral("the export lasts %1 s of %2").arg(durationOf(second)).arg(m_longSeconds)));
        // Its picture at a minute, beside the shots, to be looked at.
        QProcess frame;
        frame.start(QStringLiteral("ffmpeg"),
                    {"-hide_banner", "-loglevel", "error", "-y", "-ss", "60", "-i", second, "-frames:v", "1",
                     QDir(m_shots).filePath(QStringLiteral("convert-cropped-frame.png"))});
        QVERIFY(frame.waitForFinished(60000) && frame.exitCode() == 0);
        table() << QStringLiteral("%1 | converting, %2 % of the clip read (%3 % stored), %4 of %5 bytes written | "
                                  "failed, interrupted | exported again in %6 s, completed")
                       .arg(QLatin1String(quickEditPoint))
                       .arg(percent)
                       .arg(stored)
                       .arg(writtenAtKill)
                       .arg(QFileInfo(second).size())
                       .arg(double(exportMs) / 1000, 0, 'f', 1);
        ROAD_STEP(stopApp());
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
    }
};

KORVEL_TEST_CLASS(KillAnywhereTest);
#include "tst_kill_anywhere.moc"
