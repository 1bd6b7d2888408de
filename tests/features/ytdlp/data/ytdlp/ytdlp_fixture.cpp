/*
 * Builds a YtDlpDataSource from the real engine and fixed test parts inside a temporary folder,
 * and offers helpers for watching what it does. A test takes a request from the fixture, starts it
 * on the source and hands the resulting stream to drain, whose finders then read the collected
 * events. Other helpers write a script that poses as yt-dlp, make and probe media with the ffmpeg
 * tools, and look up processes through /proc. Those lookups report trouble through empty, false or
 * '?' results, so a test has to check what it gets.
 */
#include "ytdlp_fixture.h"

#include "core/platform/timer_source.h"
#include "features/ytdlp/data/native_youtube/native_youtube_data_source.h"
#include "real_engine.h"
#include "ytdlp_required_parts.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace korvel::test {

YtDlpFixture::YtDlpFixture(std::shared_ptr<FixedToolRegistry> registry,
                           std::shared_ptr<const InAppCookieTexts> cookieTexts, Configure configure)
    : tools(std::move(registry)) {
    saveFolder = QDir(temp.path()).filePath(QStringLiteral("Videos"));
    QDir().mkpath(saveFolder);
    const QString tempFolder = QDir(temp.path()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(tempFolder);
    YtDlpDataSource::Dependencies deps;
    deps.tools = tools;
    deps.engine = realEngineSource();
    deps.timers = std::make_shared<QtTimerSource>();
    // Read output ten times as often as the app does: a run's lines and its
    // end arrive sooner, and a flood's full buffer is read out in well under a second.
    deps.outputPollInterval = std::chrono::milliseconds(10);
    deps.clock = std::make_shared<SystemClock>();
    deps.tempFolder = tempFolder;
    deps.inAppCookies = std::move(cookieTexts);
    // Takes the engine set above, so a configure callback that replaces deps.engine leaves this
    // source on the first one unless it rebinds it too.
    deps.nativeYouTube = std::make_shared<NativeYouTubeDataSource>(deps.engine);
    bindRequiredParts(deps);
    // Runs after every default is bound and before the move, so a test can override any part. An
    // empty std::function is skipped because calling it would throw.
    if (configure) {
        configure(deps);
    }
    source = std::make_unique<YtDlpDataSource>(std::move(deps));
}

YtDlpDownloadRequest YtDlpFixture::request(const QString& url, qint64 id) const {
    YtDlpDownloadRequest r;
    r.downloadId = id;
    r.url = url;
    r.outputFolder = saveFolder;
    return r;
}

int Drained::terminalCount() const {
    return int(std::count_if(events.begin(), events.end(), [](const auto& e) { return isTerminal(e); }));
}

// The pointer leads into events, so it dies with the Drained or when the list changes; keep the
// Drained in a variable.
const YtDlpDownloadComplete* Drained::complete() const {
    for (const auto& e : events) {
        if (const auto* c = std::get_if<YtDlpDownloadComplete>(&e)) {
            return c;
        }
    }
    return nullptr;
}

const YtDlpException* Drained::error() const {
    for (const auto& e : events) {
        if (const auto* c = std::get_if<YtDlpDownloadError>(&e)) {
            return &c->exception;
        }
    }
    return nullptr;
}

Drained drain(const std::shared_ptr<YtDlpEventStream>& stream) {
    Drained out;
    try {
        // An empty optional marks the end of the stream. If next throws, the events gathered so
        // far are kept beside the error text.
        while (auto event = waitTask(stream->next())) {
            out.events.append(std::move(*event));
        }
    } catch (const std::exception& error) {
        out.streamError = QString::fromUtf8(error.what());
    }
    return out;
}

QString fakeTool(const QString& folder, const QString& name, const QString& body) {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The argument after the marker becomes $final: with "after_move:filepath /t/out", the marker
    // sets take=1 and the next round stores /t/out. Testing take first keeps the marker itself
    // from being stored. Without a marker, $final stays empty.
    file.write(QStringLiteral("#!/bin/sh\n"
                              "final=''\n"
                              "take=0\n"
                              "for a in \"$@\"; do\n"
                              "  if [ \"$take\" = 1 ]; then final=\"$a\"; take=0; fi\n"
                              "  if [ \"$a\" = after_move:filepath ]; then take=1; fi\n"
                              "done\n")
                   .toUtf8() +
               body.toUtf8() + "\n");
    // Closed before it can be run: Linux refuses to execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

bool runFfmpeg(const QStringList& arguments, const QString& folder) {
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

QByteArray makeClip(const QString& folder, int seconds) {
    const QString path = QDir(folder).filePath(QStringLiteral("source-clip.mp4"));
    QProcess ffmpeg;
    // Both lavfi sources are endless, so -t ends the clip; two seconds at 15 frames a second give
    // 30 frames.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=15",
                  "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds), "-c:v", "libx264", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", "-shortest", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What ffprobe finds in a file: its stream types, in order.
QStringList streamTypes(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray commandLineOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

char processState(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return '?';
    }
    const QByteArray stat = file.readAll();
    // The name in parentheses may itself hold spaces or ')', so the last ')' counts: in "42 (a) b)
    // T 1" it is at index 8, and the state letter is at 10.
    const auto close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}

QList<qint64> processesWith(const QString& needle) {
    QList<qint64> pids;
    const QByteArray wanted = needle.toUtf8();
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Entries such as "self" fail the conversion and are skipped. A process that ends after
        // the listing reads as empty and matches no non-empty needle.
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && commandLineOf(pid).contains(wanted)) {
            pids.append(pid);
        }
    }
    return pids;
}

} // namespace korvel::test
