// Stop-and-save of a live recording: the recording stops, the largest stream
// partial it captured is packaged in a workspace of its own and published
// beside the user's files without replacing any.
#include "core/binaries/binary_type.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/worker.h"
#include "features/media_output/data/media_output_delivery.h"
#include "features/media_output/data/save_folder_publisher.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_live_partials.h"
#include "features/ytdlp/data/ytdlp/ytdlp_publication_failure.h"
#include "features/media_output/domain/media_output_request.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {

namespace {
YtDlpException finalizationError(const QString& message) {
    return YtDlpException(YtDlpErrorType::postProcessingFailed, message);
}
} // namespace

// Admits one save per download at a time and leaves the work to finalizeLiveHls. The id is entered
// before the first suspension, so a second call that arrives while the first is waiting is
// refused.
QCoro::Task<QString> YtDlpDataSource::stopAndFinalizeLiveHls(QString filename, qint64 downloadId,
                                                             std::function<QCoro::Task<>(QString)> onWorkspace,
                                                             QString saveFolder, MediaOutputRequest output,
                                                             QString workspace) {
    if (m_finalizing.contains(downloadId)) {
        throw finalizationError(QStringLiteral("This live recording is already being saved."));
    }
    m_finalizing.insert(downloadId);
    const Lifetime life(this);
    // The outcome is caught and held so that the id is released after a failure as well as after a
    // success; dataOrThrow then raises the error again.
    const Caught<QString> published =
        co_await caught(finalizeLiveHls(filename, downloadId, std::move(onWorkspace), saveFolder, output, workspace));
    // The engine may have been destroyed during the wait, so its set is touched only while it is
    // alive.
    if (life) {
        m_finalizing.remove(downloadId);
    }
    co_return published.dataOrThrow();
}

QCoro::Task<QString> YtDlpDataSource::finalizeLiveHls(QString filename, qint64 downloadId,
                                                      std::function<QCoro::Task<>(QString)> onWorkspace,
                                                      QString saveFolder, MediaOutputRequest output,
                                                      QString workspace) {
    const Lifetime life(this);
    // The recording is stopped before its files are looked at, so that the partial chosen is not
    // one still growing.
    if (canStopForRestart(downloadId)) {
        auto stopping = stopForRestartByDownloadId(downloadId);
        co_await std::move(stopping);
    }
    if (!life) {
        throw finalizationError(QStringLiteral("The download engine was shut down"));
    }
    // The scan opens and reads files, so it runs on a worker, with its own copy of the path.
    auto finding = runOnWorker([workspace] { return YtDlpLivePartials::largestHlsPartial(workspace); });
    const auto partial = co_await std::move(finding);
    if (!partial) {
        throw finalizationError(QStringLiteral("The live recording contains no captured media bytes."));
    }
    // The lifetime is tested first because m_ffmpegPath is a member of the engine.
    if (!life || !m_ffmpegPath) {
        throw finalizationError(QStringLiteral("FFmpeg is needed to save the live recording"));
    }
    const QString ffmpeg = *m_ffmpegPath;
    // FFprobe is expected in the same folder as FFmpeg; both are checked before anything is
    // copied.
    const QString ffprobe = QFileInfo(ffmpeg).dir().filePath(ffprobeExecutableName());
    if (!QFileInfo(ffprobe).isExecutable()) {
        throw finalizationError(QStringLiteral("FFprobe is needed to save the live recording"));
    }
    m_workspaces.ensureRoot();
    // Packaging works on a copy in a new folder. The recording's own workspace stays untouched
    // until publication, so a failure before then leaves the captured media in place.
    const QString finalization = m_workspaces.createAttemptFolder(downloadId);
    // The caller learns the folder before any media is written into it.
    if (onWorkspace) {
        auto telling = onWorkspace(finalization);
        co_await std::move(telling);
    }
    // Only the last suffix is replaced and any directory part is dropped: "talk.v2.mp4" becomes
    // "talk.v2.ts".
    const QString captured =
        QDir(finalization).filePath(QFileInfo(filename).completeBaseName() + QStringLiteral(".ts"));
    const QString source = *partial;
    // QFile::copy does not overwrite; an existing target makes it return false, which fails the
    // save.
    auto copying = runOnWorker([source, captured] { return QFile::copy(source, captured); });
    const bool copied = co_await std::move(copying);
    if (!copied) {
        throw finalizationError(QStringLiteral("The live recording could not be copied for saving"));
    }
    if (output.container.isEmpty()) {
        output.container = QStringLiteral("auto");
    }
    MediaOutputHandoff handoff =
        handoffFor(downloadId, finalization, std::make_shared<SaveFolderPublisher>(saveFolder));
    auto delivering = deliverFinishedOutput(std::move(handoff), captured, output, saveFolder);
    const Caught<MediaDelivery> delivered = co_await caught(std::move(delivering));
    // A failed publication is yt-dlp's own error.
    const std::exception_ptr error = asYtDlpPublicationFailure(delivered.exceptionOrNull());
    // yt-dlp's own errors pass as they are; any other error fails the packaging.
    if (error && errorIs<std::exception>(error) && !errorIs<YtDlpException>(error)) {
        throw finalizationError(errorText(error));
    }
    // What is left here is a YtDlpException or something not derived from std::exception, and it
    // goes on unchanged.
    if (error) {
        std::rethrow_exception(error);
    }
    const QString published = delivered.dataOrThrow().path;
    // The recording's workspace is discarded only once the file is published. If the engine is
    // gone by now, the folder stays and the path is still returned.
    if (life) {
        co_await m_workspaces.discardTempDownload(downloadId, workspace);
    }
    co_return published;
}

} // namespace korvel
