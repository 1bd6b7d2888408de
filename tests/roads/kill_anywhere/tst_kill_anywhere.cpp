#include "descendants.h"
#include "road_fixture.h"
#include "support/test_registry.h"
#include "support/throttled_route.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <csignal>
#include <httplib.h>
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

    static QStringList& table() {
        static QStringList lines;
        return lines;
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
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
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    void cleanupTestCase() {
        qInfo("kill point | status at kill | after restart | outcome");
        for (const QString& line : table())
            qInfo("%s", qPrintable(line));
    }

    // The kill points, each a row; KORVEL_KILL_POINTS (a pattern of their
    // names) keeps those it matches, so that parts of the table run side by
    // side as programs of their own.
    void killAnywhere_data() {
        struct KillPoint {
            const char* name;
            const char* how;
            const char* what;
        };
        static const KillPoint points[] = {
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
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("what");
        const QRegularExpression kept(qEnvironmentVariable("KORVEL_KILL_POINTS", QStringLiteral(".")));
        QVERIFY2(kept.isValid(), qPrintable(kept.pattern()));
        int rows = 0;
        for (const KillPoint& point : points)
            if (kept.match(QLatin1String(point.name)).hasMatch()) {
                QTest::newRow(point.name) << QString::fromUtf8(point.how) << QString::fromUtf8(point.what);
                ++rows;
            }
        QVERIFY2(rows > 0, qPrintable(QStringLiteral("no kill point is named like ") + kept.pattern()));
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
};

KORVEL_TEST_CLASS(KillAnywhereTest);
#include "tst_kill_anywhere.moc"
