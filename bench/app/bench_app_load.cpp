// The built app under load, driven as the roads drive it: a fresh home that
// Korvel set itself up in, a virtual display, synthetic keys, ten downloads
// at 2 MB/s each from a throttled local server. A bench program: it prints
// its figures and holds no timing to a bound.
//
// tenThrottledDownloads: the app's own loop probe (KORVEL_LOOP_PROBE) gives
// how long tasks posted to its main thread waited while the ten ran, the
// frame time its window sees; a trigger in the database file logs every
// write of a row's progress.
// queuedDownloads: ten downloads started again each time the ten before
// settled, for KORVEL_BENCH_MINUTES (1 by default, 60 for the long run);
// the app's resident memory once the window is up, after the first ten,
// and at the end.
// manyCompletedRows: a seasoned home whose database holds
// KORVEL_BENCH_ROWS completed downloads (100,000 by default, 1,000,000 for
// the large run); the time from the start to the home screen and to the
// first frame its start-up log gives, the app's
// anonymous and resident memory every 5 s for 45 s after it (and on until
// it settles), then three
// keystrokes into the list's search field: the longest and the 99th
// percentile wait of the tasks posted to the app's main thread while each
// was handled and drawn. With KORVEL_BENCH_KEEP naming a folder, the
// database of that many rows is written once and kept there, and later runs
// of the same build copy it in.
// hostileRows: a seasoned home whose database holds KORVEL_BENCH_ROWS rows
// (10,000 by default), plain ones or rows a hostile or broken writer left:
// 100 KB titles, 10,000-character links, one row with a million chapters;
// the first frame as the start-up log gives it and the anonymous memory once
// it settles. A single case runs as `bench_app_load "hostileRows:100 KB titles"`.
// idleAfterStart: a seasoned home's app left alone on its home screen; its
// first frame as its start-up log gives it, its resident and anonymous
// memory every 5 s for 20 s, then the mapped files and kinds of memory
// that hold the most of either.
#include "core/services/diagnostics/event_loop_probe.h"
#include "road_fixture.h"
#include "support/resident_memory.h"
#include "support/test_registry.h"
#include "support/throttled_route.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <map>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr size_t rate = 2'000'000;

// ROAD_STEP for a helper that answers a value: an empty one when the step failed.
#define ROAD_STEP_VALUE(call)                                                                                \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return {};                                                                                       \
    } while (false)
constexpr int parallel = 10;

bool settled(const DownloadRow& row) {
    return row.status == QLatin1String("completed") || row.status == QLatin1String("failed") ||
           row.status == QLatin1String("cancelled");
}

// A clip of `seconds` that takes as long to send at `rate`: constant
// bit rate, filler included.
bool makeConstantRateClip(const QString& path, int seconds) {
    QProcess ffmpeg;
    const QString bits = QString::number(rate * 8);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                  "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds), "-c:v", "libx264",
                  "-preset", "ultrafast", "-b:v", bits, "-minrate", bits, "-maxrate", bits, "-bufsize", "4M",
                  "-x264-params", "nal-hrd=cbr", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}


// The processor time a thread of a process took so far, in seconds, from /proc.
double cpuSeconds(qint64 pid, qint64 thread) {
    QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing bracket; user and system time are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// Resident and anonymous KiB of a process per mapping name from
// /proc/<pid>/smaps: a file's path, or the kernel's name for the others
// ("[heap]", "[stack]"; unnamed maps as "[anonymous]").
struct MappedMemory {
    qint64 resident = 0;
    qint64 anonymous = 0;
};

std::map<QString, MappedMemory> memoryByMapping(qint64 pid) {
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    std::map<QString, MappedMemory> byName;
    if (!smaps.open(QIODevice::ReadOnly))
        return byName;
    MappedMemory* current = nullptr;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (!line.endsWith(" kB") || colon < 0) {
            // A mapping's first line: range, mode, offset, device, inode, then the name.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 5 && fields.first().contains('-'))
                current = &byName[fields.size() > 5 ? QString::fromUtf8(fields.mid(5).join(' '))
                                                    : QStringLiteral("[anonymous]")];
            continue;
        }
        const qint64 kib = line.mid(colon + 1).trimmed().split(' ').first().toLongLong();
        if (current && line.startsWith("Rss:"))
            current->resident += kib;
        else if (current && line.startsWith("Anonymous:"))
            current->anonymous += kib;
    }
    return byName;
}

void printLargest(const std::map<QString, MappedMemory>& byName, qint64 MappedMemory::*figure,
                  const char* what) {
    std::vector<std::pair<qint64, QString>> sorted;
    for (const auto& [name, memory] : byName)
        sorted.emplace_back(memory.*figure, name);
    std::sort(sorted.rbegin(), sorted.rend());
    qInfo("largest %s:", what);
    for (size_t i = 0; i < std::min<size_t>(sorted.size(), 12); ++i)
        qInfo("  %7lld KiB  %s", sorted[i].first, qPrintable(sorted[i].second));
}

// The machine's load average, as /proc gives it.
QString loadAverage() {
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? QString::fromLatin1(load.readAll().trimmed()) : QString();
}

// The last line of the app's logs that `pattern` matches: the latest
// start's, in a home that has seen several.
QRegularExpressionMatch lastLogMatch(const QString& supportFolder, const QRegularExpression& pattern) {
    const QDir logs(QDir(supportFolder).filePath(QStringLiteral("logs")));
    QRegularExpressionMatch last;
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile log(logs.filePath(name));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        for (const QRegularExpressionMatch& found : pattern.globalMatch(QString::fromUtf8(log.readAll())))
            last = found;
    }
    return last;
}

// The milliseconds from the process's start to its first frame, as the
// app's start-up log gives them; -1 when no log holds the mark yet.
qint64 firstFrameMs(const QString& supportFolder) {
    static const QRegularExpression mark(QStringLiteral("first_frame_presented (\\d+)ms"));
    const QRegularExpressionMatch found = lastLogMatch(supportFolder, mark);
    return found.hasMatch() ? found.captured(1).toLongLong() : -1;
}

// How long a thread of a process waited for a processor so far, in
// seconds, from the scheduler's figures: a loaded machine's share of the waits.
double runQueueSeconds(qint64 pid, qint64 thread) {
    QFile stat(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() / 1e9 : 0;
}

// The database's own log of progress writes, per row: the most writes one
// row took within any one second, the shortest gap between two of a row's
// writes, and the writes per second of transfer over all rows.
struct ProgressFigures {
    int mostInOneSecond = 0;
    double shortestGapMs = 0;
    double perRowSecond = 0;
    int writes = 0;
};

ProgressFigures progressFigures(const QList<ProgressWrite>& writes) {
    std::map<qint64, std::vector<double>> byRow;
    for (const ProgressWrite& write : writes)
        byRow[write.id].push_back(write.atMs);
    ProgressFigures figures;
    figures.writes = int(writes.size());
    figures.shortestGapMs = std::numeric_limits<double>::infinity();
    double gaps = 0;
    double seconds = 0;
    for (auto& [id, times] : byRow) {
        std::sort(times.begin(), times.end());
        for (size_t first = 0; first < times.size(); ++first) {
            const auto end = std::lower_bound(times.begin(), times.end(), times[first] + 1000.0);
            figures.mostInOneSecond = std::max(figures.mostInOneSecond, int(end - times.begin()) - int(first));
            if (first > 0)
                figures.shortestGapMs = std::min(figures.shortestGapMs, times[first] - times[first - 1]);
        }
        if (times.size() > 1) {
            gaps += double(times.size() - 1);
            seconds += (times.back() - times.front()) / 1000.0;
        }
    }
    figures.perRowSecond = seconds > 0 ? gaps / seconds : 0;
    return figures;
}

// The queued run takes an hour, far beyond Qt Test's five minutes a
// function; set before the test runner reads it.
const bool functionTimeout = [] {
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "7200000");
    return true;
}();

} // namespace

class AppLoadBench : public RoadFixture {
    Q_OBJECT

    std::shared_ptr<Throttle> m_throttle;
    // What the throttled route serves, filled before the first download.
    std::shared_ptr<std::string> m_clip = std::make_shared<std::string>();
    int m_started = 0;

    QString probeFile() const { return m_work.filePath(QStringLiteral("loop.json")); }

    LoopWaitHistogram readProbe() const {
        QFile file(probeFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return LoopWaitHistogram::fromJson(QJsonDocument::fromJson(file.readAll()).object());
    }

    // The probe writes every two seconds: a reading taken now holds what
    // the loop did until a moment ago.
    LoopWaitHistogram freshProbe(int boundMs = 10000) const {
        const qint64 before = readProbe().count();
        [[maybe_unused]] const bool written = QTest::qWaitFor([&] { return readProbe().count() > before; }, boundMs);
        return readProbe();
    }

    static void printWaits(const char* what, const LoopWaitHistogram& waits) {
        qInfo("%s: %lld posted tasks, wait p50 %.1f ms, p99 %.1f ms, p99.9 %.1f ms, max so far %.1f ms", what,
              waits.count(), waits.percentileMs(0.50), waits.percentileMs(0.99), waits.percentileMs(0.999),
              waits.maxMs());
    }

    // Three minutes of transfer each: the app reads each link for some
    // seconds before it takes the next, and the ten still overlap.
    void makeLoadClip() {
        if (!m_clip->empty())
            return;
        const QString clip = m_work.filePath(QStringLiteral("load.mp4"));
        QVERIFY2(makeConstantRateClip(clip, 180), "ffmpeg could not make the clip");
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        *m_clip = file.readAll().toStdString();
    }

    // A seasoned home that runs ten downloads at a time, the app started in
    // it with its loop probe.
    void startLoadedApp() {
        ROAD_STEP(makeLoadClip());
        ROAD_STEP(useSeasonedHome());
        QVERIFY2(logProgressWrites(m_home->databaseFile()), "the database file took no trigger");
        const QString preferences = QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json"));
        QFile file(preferences);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(preferences));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonObject values = root.value(QStringLiteral("values")).toObject();
        values.insert(QStringLiteral("settings_max_concurrent_downloads"), parallel);
        root.insert(QStringLiteral("values"), values);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
        file.close();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_LOOP_PROBE"), probeFile());
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        m_fieldHoldsLink = false;
    }

    // "Paste and download" right of the URL field, and the field's clear
    // button (window coordinates): on an empty field the button starts what
    // the clipboard holds. The field keeps a link it started.
    static constexpr QPoint pasteAndDownload{823, 140};
    static constexpr QPoint clearField{677, 140};
    bool m_fieldHoldsLink = false;

    // Whether two pictures of the field differ by more than its blinking cursor.
    static bool differsMuch(const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return true;
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return differing > 300;
    }

    // Empties the field, copies a link and presses "Paste and download" as
    // a person does.
    void pasteAndDownloadOne(const QString& url) {
        const auto field = [this] { return windowPicture().copy(urlField); };
        if (m_fieldHoldsLink) {
            const QImage holding = field();
            m_display->click(m_app->at(clearField.x(), clearField.y()));
            if (!QTest::qWaitFor([&] { return differsMuch(field(), holding); }, roadBound(10000)))
                qWarning("the URL field kept its link before %s", qPrintable(url));
        }
        ROAD_STEP(copyToClipboard(url));
        m_display->click(m_app->at(pasteAndDownload.x(), pasteAndDownload.y()));
        m_fieldHoldsLink = true;
    }

    // Ten downloads started; a paste the app did not take while it was busy
    // with the one before is made again.
    QStringList startTen() {
        QStringList urls;
        // Each link is read for some seconds before its row is stored; the
        // next is pasted once it is, or after a while all the same.
        for (int i = 0; i < parallel; ++i) {
            urls << m_server.baseUrl() + QStringLiteral("/load/%1/clip.mp4").arg(m_started++);
            ROAD_STEP_VALUE(pasteAndDownloadOne(urls.last()));
            [[maybe_unused]] const bool stored = waitForRows(rowOf(urls.last(), {}), roadBound(30000));
        }
        const auto missing = [&](const QList<DownloadRow>& rows) {
            QStringList without;
            for (const QString& url : urls)
                if (std::none_of(rows.begin(), rows.end(), [&](const DownloadRow& row) { return row.url == url; }))
                    without << url;
            return without;
        };
        for (int round = 0; round < 3; ++round) {
            if (waitForRows([&](const QList<DownloadRow>& rows) { return missing(rows).isEmpty(); },
                            roadBound(60000)))
                return urls;
            for (const QString& url : missing(rows()))
                ROAD_STEP_VALUE(pasteAndDownloadOne(url));
        }
        qWarning("some of the ten never started:\n%s", qPrintable(describe(rows())));
        return {};
    }

    bool allSettled(const QStringList& urls) {
        return waitForRows(
            [&](const QList<DownloadRow>& rows) {
                return std::all_of(urls.begin(), urls.end(), [&](const QString& url) {
                    return std::any_of(rows.begin(), rows.end(),
                                       [&](const DownloadRow& row) { return row.url == url && settled(row); });
                });
            },
            roadBound(600000));
    }

    int completedOf(const QStringList& urls) const {
        int completed = 0;
        for (const QString& url : urls)
            completed += findRow(url).status == QLatin1String("completed") ? 1 : 0;
        return completed;
    }

    // The published files go, as a person moves them away.
    void clearDownloads() const {
        QDir(m_home->downloads()).removeRecursively();
        QDir().mkpath(m_home->downloads());
    }

    // The histogram's last bucket holds every wait of a second or more, and
    // its maximum is the whole run's: a stall of a second or more is a
    // second and one millisecond for each task posted during the rest of it.
    static double longestWaitMs(const LoopWaitHistogram& waits) {
        const double highest = waits.percentileMs(1.0);
        if (highest < 1000)
            return highest;
        const QJsonObject buckets = waits.toJson().value(QStringLiteral("buckets")).toObject();
        return 1000 + buckets.value(QString::number(LoopWaitHistogram::bucketCount - 1)).toDouble();
    }

    // The search icon left of the filter button opens the field with the focus in it.
    static constexpr QPoint searchIcon{776, 336};

    // Each key, then two of the probe's writes: what the loop waited from
    // the key until the list was filtered and drawn, and the rows it shows.
    void searchKeystrokes() {
        const LoopWaitHistogram start = freshProbe(roadBound(300000));
        qInfo("until now: longest loop wait %.1f ms over %lld posted tasks", longestWaitMs(start), start.count());
        m_display->click(m_app->at(searchIcon.x(), searchIcon.y()));
        QTest::qWait(1000);
        for (const char* key : {"3", "7", "BackSpace"}) {
            const LoopWaitHistogram before = freshProbe();
            m_display->key(QString::fromLatin1(key));
            // The probe writes from the loop: a long stall holds its writes back.
            freshProbe(roadBound(300000));
            const LoopWaitHistogram waits = freshProbe().since(before);
            qInfo("search key %-9s: longest loop wait %.1f ms, p99 %.1f ms over %lld posted tasks", key,
                  longestWaitMs(waits), std::min(1000.0, waits.percentileMs(0.99)), waits.count());
        }
        qInfo("after the keys: anonymous %lld KiB, resident %lld KiB", anonymousKiB(m_app->pid()),
              residentKiB(m_app->pid()));
        saveShot(QStringLiteral("searched"));
    }

    // `count` completed rows as a long history leaves them: a file, a
    // folder, sizes, and the link and title the SQL expressions give.
    void insertCompletedRows(int count, const QString& url, const QString& title) {
        const QByteArray insert = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO downloads (url, filename, save_path, status, download_method, platform, total_bytes, "
            "downloaded_bytes, title) SELECT %2, 'clip ' || i || '.mp4', '/home/person/Videos/Korvel/' || (i % 20), "
            "'completed', 'ytdlp', 'youtube', 1048576 + i, 1048576 + i, %3 FROM n")
                                      .arg(count)
                                      .arg(url, title)
                                      .toUtf8();
        QVERIFY2(changeRows(m_home->databaseFile(), insert), "the rows were not written");
    }

    // insertCompletedRows of plain rows, or the copy of them KORVEL_BENCH_KEEP holds.
    void insertKeptCompletedRows(int count) {
        const QString keep = qEnvironmentVariable("KORVEL_BENCH_KEEP");
        const QString kept =
            keep.isEmpty() ? QString() : QDir(keep).filePath(QStringLiteral("completed-%1.db").arg(count));
        const QString database = m_home->databaseFile();
        if (!kept.isEmpty() && QFile::exists(kept)) {
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(database + QLatin1String(suffix));
            QVERIFY2(QFile::copy(kept, database), "the kept database was not copied in");
            return;
        }
        ROAD_STEP(insertCompletedRows(count, plainUrl(), plainTitle()));
        if (!kept.isEmpty())
            QVERIFY2(QDir().mkpath(keep) && QFile::copy(database, kept), "the database was not kept");
    }

    static QString plainUrl() { return QStringLiteral("'https://video.example/watch?v=' || i"); }
    static QString plainTitle() { return QStringLiteral("'A clip numbered ' || i"); }

    // The app's anonymous memory every 5 s from the clock's start, and on
    // from `fromSeconds` until two readings in a row are within 1 % of each
    // other, three minutes at most; between readings it is sampled every
    // 100 ms for the highest figure. The last reading.
    qint64 settledAnonymousKiB(const QElapsedTimer& clock, int fromSeconds) const {
        qint64 highest = 0;
        qint64 last = 0;
        for (int seconds = 5; seconds <= 180; seconds += 5) {
            while (clock.elapsed() < seconds * 1000) {
                highest = std::max(highest, anonymousKiB(m_app->pid()));
                QTest::qWait(100);
            }
            const qint64 anonymous = anonymousKiB(m_app->pid());
            qInfo("at %3d s: anonymous %lld KiB, resident %lld KiB, highest anonymous so far %lld KiB", seconds,
                  anonymous, residentKiB(m_app->pid()), highest);
            if (seconds >= fromSeconds && std::abs(anonymous - last) * 100 < last)
                return anonymous;
            last = anonymous;
        }
        qInfo("still moving after three minutes");
        return last;
    }

private Q_SLOTS:
    void initTestCase() {
        const auto fallback = [](const char* name, const char* value) {
            if (qEnvironmentVariableIsEmpty(name))
                qputenv(name, value);
        };
        fallback("KORVEL_ROAD_APP", KORVEL_LOAD_APP);
        fallback("KORVEL_BIN_DIR", KORVEL_LOAD_BIN_DIR);
        fallback("KORVEL_SOURCE_DIR", KORVEL_LOAD_SOURCE_DIR);
        fallback("KORVEL_ROAD_SHOTS", KORVEL_LOAD_SHOTS);
        ROAD_STEP(prepareSuite());
        // The clip is made by the first run that downloads it; nothing asks
        // for it before.
        m_throttle = serveThrottled(m_server, "/load/([0-9]+)/clip.mp4", m_clip, "video/mp4", rate);
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    void tenThrottledDownloads() {
        ROAD_STEP(startLoadedApp());
        const LoopWaitHistogram idle = freshProbe();
        printWaits("start-up until the home screen", idle);
        const QStringList urls = startTen();
        QVERIFY(!urls.isEmpty());
        const LoopWaitHistogram allStarted = freshProbe();
        const double mainThreadBefore = cpuSeconds(m_app->pid(), m_app->pid());
        const double queuedBefore = runQueueSeconds(m_app->pid(), m_app->pid());
        QElapsedTimer atOnce;
        atOnce.start();
        // Until the first of the ten ends, all ten transfer at once.
        waitForRows(
            [&](const QList<DownloadRow>& rows) {
                return std::any_of(rows.begin(), rows.end(), [](const DownloadRow& row) { return settled(row); });
            },
            roadBound(600000));
        const LoopWaitHistogram firstSettled = freshProbe();
        const double atOnceSeconds = double(atOnce.elapsed()) / 1000.0;
        const double mainThreadShare = (cpuSeconds(m_app->pid(), m_app->pid()) - mainThreadBefore) / atOnceSeconds;
        const double queuedShare = (runQueueSeconds(m_app->pid(), m_app->pid()) - queuedBefore) / atOnceSeconds;
        QVERIFY2(allSettled(urls), qPrintable(describe(rows())));
        const LoopWaitHistogram end = freshProbe();
        printWaits("ten pasted and started", allStarted.since(idle));
        printWaits("ten transferring at once", firstSettled.since(allStarted));
        qInfo("the main thread was busy %.0f %% and waited for a processor %.0f %% of the %.0f s the ten ran at "
              "once; load average %s",
              100.0 * mainThreadShare, 100.0 * queuedShare, atOnceSeconds, qPrintable(loadAverage()));
        printWaits("from the first paste to the last settled", end.since(idle));
        const ProgressFigures progress = progressFigures(readProgressWrites(m_home->databaseFile()));
        qInfo("progress: %d writes; at most %d writes of one row within one second, the shortest gap between "
              "two of a row %.0f ms, %.2f writes per row and second of transfer",
              progress.writes, progress.mostInOneSecond, progress.shortestGapMs, progress.perRowSecond);
        qInfo("completed %d of %d; server requests %d", completedOf(urls), int(urls.size()),
              m_throttle->requests.load());
        clearDownloads();
    }

    void queuedDownloads() {
        const int minutes = std::max(1, qEnvironmentVariableIntValue("KORVEL_BENCH_MINUTES"));
        ROAD_STEP(startLoadedApp());
        const double atStart = residentKiB(m_app->pid());
        const LoopWaitHistogram idle = freshProbe();
        QElapsedTimer clock;
        clock.start();
        double afterFirst = 0;
        int completed = 0;
        int batches = 0;
        while (clock.elapsed() < qint64(minutes) * 60000) {
            const QStringList urls = startTen();
            QVERIFY(!urls.isEmpty());
            QVERIFY2(allSettled(urls), qPrintable(describe(rows())));
            completed += completedOf(urls);
            clearDownloads();
            if (++batches == 1)
                afterFirst = residentKiB(m_app->pid());
            qInfo("after %d downloads (%lld s): resident %.0f KiB", m_started, clock.elapsed() / 1000,
                  double(residentKiB(m_app->pid())));
        }
        const double atEnd = residentKiB(m_app->pid());
        printWaits("the whole run", freshProbe().since(idle));
        qInfo("%d downloads in %d batches over %lld s, %d completed", batches * parallel, batches,
              clock.elapsed() / 1000, completed);
        qInfo("resident memory: %.0f KiB at start, %.0f KiB after the first ten, %.0f KiB at the end: "
              "%+.1f %% from the start, %+.1f %% from the first ten",
              atStart, afterFirst, atEnd, 100.0 * (atEnd - atStart) / atStart,
              100.0 * (atEnd - afterFirst) / afterFirst);
    }

    void idleAfterStart() {
        ROAD_STEP(useSeasonedHome());
        QElapsedTimer clock;
        clock.start();
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        qInfo("the home screen after %lld ms; load average %s", clock.elapsed(), qPrintable(loadAverage()));
        qInfo("the app's first frame %lld ms after its start", firstFrameMs(m_home->supportFolder()));
        static const QRegularExpression sceneGraph(QStringLiteral("Scene graph: [^\\n]*"));
        qInfo("%s", qPrintable(lastLogMatch(m_home->supportFolder(), sceneGraph).captured()));
        for (int seconds = 5; seconds <= 20; seconds += 5) {
            QTest::qWait(int(std::max<qint64>(0, seconds * 1000 - clock.elapsed())));
            qInfo("at %2d s: resident %lld KiB, anonymous %lld KiB", seconds, residentKiB(m_app->pid()),
                  anonymousKiB(m_app->pid()));
        }
        const std::map<QString, MappedMemory> byName = memoryByMapping(m_app->pid());
        qint64 files = 0;
        for (const auto& [name, memory] : byName)
            files += name.startsWith(QLatin1Char('/')) ? 1 : 0;
        qInfo("%lld mapped files", files);
        printLargest(byName, &MappedMemory::resident, "resident");
        printLargest(byName, &MappedMemory::anonymous, "anonymous");
    }

    void hostileRows_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("millionChapters");
        // Random hex, so that no two rows share a text: 100,000 and 10,000 characters.
        const QString longTitle = plainTitle() + QStringLiteral(" || hex(randomblob(50000))");
        const QString longUrl = plainUrl() + QStringLiteral(" || '&x=' || hex(randomblob(5000))");
        QTest::newRow("plain") << plainTitle() << plainUrl() << false;
        QTest::newRow("100 KB titles") << longTitle << plainUrl() << false;
        QTest::newRow("10,000-character links") << plainTitle() << longUrl << false;
        QTest::newRow("a million chapters") << plainTitle() << plainUrl() << true;
    }

    void hostileRows() {
        QFETCH(QString, title);
        QFETCH(QString, url);
        QFETCH(bool, millionChapters);
        const int asked = qEnvironmentVariableIntValue("KORVEL_BENCH_ROWS");
        const int count = asked > 0 ? asked : 10000;
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(insertCompletedRows(count, url, title));
        if (millionChapters) {
            const QByteArray chapters =
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                "UPDATE downloads SET chapters_json = (SELECT '[' || group_concat('{\"title\":\"Chapter ' || i || "
                "'\",\"startTime\":' || i || ',\"endTime\":' || (i + 1) || '}', ',') || ']' FROM n) "
                "WHERE id = (SELECT max(id) FROM downloads)";
            QVERIFY2(changeRows(m_home->databaseFile(), chapters), "the chapters were not written");
        }
        QElapsedTimer clock;
        clock.start();
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        qInfo("%s, %d rows: the home screen after %lld ms, the first frame %lld ms after the start; load average %s",
              QTest::currentDataTag(), count, clock.elapsed(), firstFrameMs(m_home->supportFolder()),
              qPrintable(loadAverage()));
        qInfo("%s: settled at %lld KiB anonymous", QTest::currentDataTag(), settledAnonymousKiB(clock, 15));
    }

    void manyCompletedRows() {
        const int asked = qEnvironmentVariableIntValue("KORVEL_BENCH_ROWS");
        const int count = asked > 0 ? asked : 100000;
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(insertKeptCompletedRows(count));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KORVEL_LOOP_PROBE"), probeFile());
        QElapsedTimer clock;
        clock.start();
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        qInfo("%d rows: the home screen after %lld ms; load average %s", count, clock.elapsed(),
              qPrintable(loadAverage()));
        qInfo("%d rows: the app's first frame %lld ms after its start", count, firstFrameMs(m_home->supportFolder()));
        // 45 s at least: a million rows take longer to settle.
        settledAnonymousKiB(clock, 45);
        ROAD_STEP(searchKeystrokes());
    }
};

KORVEL_TEST_CLASS(AppLoadBench);
#include "bench_app_load.moc"
