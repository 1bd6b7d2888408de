/*
 * Plays scripted download attempts in place of a real engine and records what the run asked of it.
 * Each download call opens a stream, stores it beside its request and lets the script at the same
 * index fill it. The script builders below supply the events, and a cancel ends the newest stream
 * if it is still open.
 */
#include "fake_run_engine.h"

#include "core/utils/async/detach.h"

#include <QCoreApplication>

namespace korvel::test {

std::shared_ptr<YtDlpEventStream> FakeRunEngine::downloadWithProgress(YtDlpDownloadRequest request) {
    auto stream = std::make_shared<YtDlpEventStream>();
    requests.append(request);
    streams.append(stream);
    // The request just appended gives the script's index: with two scripts, the third call gets
    // index 2 and a stream closed without any event. A script runs before the stream is returned,
    // so what it pushes at once is already there for the caller.
    const int index = int(requests.size()) - 1;
    if (index < scripts.size()) {
        scripts.at(index)(*stream, request);
    } else {
        stream->close();
    }
    return stream;
}

QCoro::Task<bool> FakeRunEngine::cancelByDownloadId(qint64 downloadId, bool preserveWorkspace) {
    cancels.append({downloadId, preserveWorkspace});
    // The id is recorded but not matched against a stream. A stream that has already closed gets
    // no second ending, yet the cancel still reports success.
    if (!streams.isEmpty() && !streams.last()->isClosed()) {
        streams.last()->push(YtDlpDownloadCancelled{});
        streams.last()->close();
    }
    co_return true;
}

QCoro::Task<bool> FakeRunEngine::discardTempDownload(qint64, QString) {
    co_return true;
}

QCoro::Task<YouTubeAttemptPolicy> FakeRunEngine::resolveYouTubeAttemptPolicy() {
    // Thrown inside the coroutine, so the exception reaches the caller when it awaits the task.
    if (policyThrows) {
        throw YtDlpException(YtDlpErrorType::binaryUnavailable,
                             QStringLiteral("yt-dlp could not be started"));
    }
    co_return policy;
}

QCoro::Task<bool> FakeRunEngine::ensureFFmpegOrRepair() {
    // False only when ffmpeg is empty and ffmpegRepairs is off. A successful repair leaves ffmpeg
    // unset, so ffmpegPath() stays empty afterwards.
    co_return ffmpeg.has_value() || ffmpegRepairs;
}

FakeRunEngine::Script completesWith(QString outputPath) {
    // No file is created at outputPath; a test that needs one must write it.
    return [outputPath](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
        YtDlpProgress progress;
        progress.percent = 100;
        progress.downloadedBytes = 10;
        progress.totalBytes = 10;
        stream.push(YtDlpProgressUpdate{progress});
        YtDlpDownloadComplete done;
        done.outputPath = outputPath;
        stream.push(done);
        stream.close();
    };
}

FakeRunEngine::Script failsWith(YtDlpException error) {
    return [error](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
        stream.push(YtDlpDownloadError{error});
        stream.close();
    };
}

FakeRunEngine::Script endsWith(YtDlpProgressEvent terminal) {
    return [terminal](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
        stream.push(terminal);
        stream.close();
    };
}

namespace {

// Tells the run its workspace, then fails.
FakeRunEngine::Script failsInWorkspace(QString workspace, YtDlpException error) {
    return [workspace, error](YtDlpEventStream& stream, const YtDlpDownloadRequest& request) {
        // The coroutine takes everything as parameters because those are copied into its frame,
        // while captures would die with this lambda when the script returns. The raw stream
        // pointer stays valid because FakeRunEngine::streams holds the stream.
        auto tell = [](YtDlpEventStream* out, std::function<QCoro::Task<>(QString)> onWorkspace,
                       QString folder, YtDlpException failure) -> QCoro::Task<> {
            // The failure is pushed only after the callback finishes, so the run knows its
            // workspace before it handles the error.
            co_await onWorkspace(folder);
            out->push(YtDlpDownloadError{failure});
            out->close();
        };
        detach(tell(&stream, request.onWorkspace, workspace, error), QCoreApplication::instance());
    };
}

} // namespace

QList<FakeRunEngine::Script> youtubeHlsFallbackScripts(const QString& workspace, const QString& output) {
    const QVariantMap resumable{{QStringLiteral("looks_like_http_403"), true},
                                {QStringLiteral("partial_bytes"), 4096},
                                {QStringLiteral("youtube_identity_sidecar_valid"), true},
                                {QStringLiteral("youtube_recovery_checkpoint_valid"), true},
                                {QStringLiteral("youtube_recovery_receipt_valid"), true},
                                {QStringLiteral("youtube_locator_refresh_eligible"), true}};
    QVariantMap stale = resumable;
    // Both failures share type and message, so only this map tells them apart: it adds a source
    // and turns the checkpoint flag false, while partial_bytes stays 4096.
    stale.insert(QStringLiteral("source"), QStringLiteral("youtube_recovery_progress_guard"));
    stale.insert(QStringLiteral("youtube_recovery_checkpoint_valid"), false);
    const QString forbidden = QStringLiteral("HTTP Error 403");
    return {failsInWorkspace(workspace, YtDlpException(YtDlpErrorType::accessDenied, forbidden, resumable)),
            failsInWorkspace(workspace, YtDlpException(YtDlpErrorType::accessDenied, forbidden, stale)),
            completesWith(output)};
}

} // namespace korvel::test
