// Stop-and-save of a live recording: the engine stops the recording and
// publishes what it captured in the output the download asked for; the row
// completes with the verified file, or fails with the reason.
#include "core/utils/files/file_utils.h"
#include "core/utils/json.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/download_runtime/data/download_store/download_store_steps.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "core/errors/result.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {
// A save that failed after the row went to post-processing, with its code.
struct SaveFailure {
    QString message;
    DownloadErrorCode code;
};

SaveFailure saveFailureOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        const auto code = downloadErrorCodeFromString(jsonString(e.data()));
        return {e.message(), code.value_or(DownloadErrorClassifier::classifyMessage(e.message()))};
    } catch (...) {
        const QString text = errorText(std::current_exception());
        return {text, DownloadErrorClassifier::classifyMessage(text)};
    }
}

// The row's workspace pointer, written by a coroutine that owns its arguments.
QCoro::Task<> storeWorkspace(std::shared_ptr<DownloadRepositoryImpl> repository, qint64 id, QString folder) {
    co_await repository->localDataSource().updateTempDirPath(id, folder);
}

AppException failureWithCode(const QString& message, DownloadErrorCode code) {
    return AppException::download(message, std::nullopt, Json(toStdString(toString(code))));
}
} // namespace

MediaOutputRequest liveRecordingOutputFor(const DownloadEntity& row) {
    const auto plan = RetryDownloadPlan::tryFromJsonString(row.executionPlanJson);
    MediaOutputRequest output;
    output.audioOnly = plan ? plan->extractAudio : FileUtils::isAudioFile(row.filename);
    QString container = QFileInfo(row.filename).suffix().toLower();
    if (plan && output.audioOnly) {
        container = plan->audioFormat.value_or(container);
    } else if (plan && (plan->enforceUniversalPlaybackProfile || plan->playbackTarget)) {
        container = QStringLiteral("mp4");
    } else if (plan) {
        container = plan->videoFormat.value_or(plan->remuxVideo.value_or(plan->recodeVideo.value_or(container)));
    }
    output.container = container.toLower();
    output.playbackProfile = !output.audioOnly && plan && plan->enforceUniversalPlaybackProfile;
    if (plan && !output.audioOnly) {
        output.playbackTarget = plan->playbackTarget;
        output.videoCodec = plan->outputVideoCodec;
    }
    if (plan) {
        output.audioCodec = plan->outputAudioCodec;
    }
    if (plan && output.audioOnly && plan->audioBitrateKbps.value_or(0) >= 1) {
        output.audioBitrateKbps = plan->audioBitrateKbps;
    }
    output.subtitleDelivery = MediaSubtitleDelivery::embedded;
    return output;
}

QCoro::Task<Result<Unit>> DownloadControlOperations::stopAndSaveDownload(qint64 id) {
    auto self = shared_from_this();
    // A failed save is handed back rather than thrown past the save's own locals.
    auto saveFailure = std::make_shared<std::optional<AppException>>();
    std::function<QCoro::Task<>()> action = [self, id, saveFailure]() {
        return self->stopAndSaveAdmitted(id, saveFailure);
    };
    auto run = runCatching<void>(std::move(action));
    const Result<Unit> result = co_await std::move(run);
    if (result.isSuccess() && *saveFailure) {
        co_return Result<Unit>::failure(std::make_exception_ptr(**saveFailure));
    }
    co_return result;
}

QCoro::Task<> DownloadControlOperations::stopAndSaveAdmitted(qint64 id,
                                                             std::shared_ptr<std::optional<AppException>> saveFailure) {
    auto self = shared_from_this();
    auto& data = m_deps.repository->localDataSource();
    const auto read = co_await m_deps.repository->getDownloadById(id);
    if (read.isFailure()) {
        throw AppException::download(QStringLiteral("Download not found"));
    }
    const DownloadEntity row = read.dataOrThrow();
    if (!row.canStopAndSaveLiveRecording()) {
        throw AppException::download(QStringLiteral("This download is not a savable live recording."));
    }
    if (!row.tempDirPath) {
        throw AppException::download(QStringLiteral("The live recording checkpoint is unavailable."));
    }
    const bool captured = co_await m_deps.ytdlp->hasSavableLiveRecording(*row.tempDirPath);
    if (!captured) {
        throw AppException::download(QStringLiteral("The live recording contains no captured media bytes."));
    }
    QList<DownloadStatus> from;
    from << row.status;
    const bool moved = co_await data.transitionDownloadStatusIfCurrent(from, id, DownloadStatus::postProcessing);
    if (!moved) {
        co_return;
    }
    auto current = std::make_shared<QString>(*row.tempDirPath);
    std::exception_ptr failure;
    auto saving = saveLiveRecording(row, current);
    const std::optional<AppException> refused = co_await std::move(saving);
    if (refused) {
        failure = std::make_exception_ptr(*refused);
    }
    if (!failure) {
        co_return;
    }
    // GCC 12 destroys a temporary made inside a conditional expression of a
    // co_await statement twice: every value awaited on here is a named local.
    std::optional<QString> keptWorkspace;
    if (QFileInfo(*current).isDir()) {
        keptWorkspace = *current;
    }
    auto pointing = data.updateTempDirPath(id, keptWorkspace);
    co_await std::move(pointing);
    const SaveFailure reason = saveFailureOf(failure);
    QList<DownloadStatus> stillSaving;
    stillSaving << DownloadStatus::postProcessing;
    const QString stored = storedDownloadFailure(looksLikeVaultInboxPath(row.savePath), reason.code, reason.message);
    auto failing = data.transitionDownloadStatusIfCurrent(stillSaving, id, DownloadStatus::failed, stored);
    co_await std::move(failing);
    *saveFailure = failureWithCode(reason.message, reason.code);
}

QCoro::Task<std::optional<AppException>> DownloadControlOperations::saveLiveRecording(DownloadEntity row,
                                                                                     std::shared_ptr<QString> current) {
    auto self = shared_from_this();
    const qint64 id = row.id;
    auto repository = m_deps.repository;
    std::function<QCoro::Task<>(QString)> onWorkspace = [repository, id, current](QString folder) {
        *current = folder;
        return storeWorkspace(repository, id, folder);
    };
    auto finalizing = m_deps.ytdlp->stopAndFinalizeLiveHls(row.filename, id, onWorkspace, row.savePath,
                                                           liveRecordingOutputFor(row), *row.tempDirPath);
    // Nothing is thrown from here on: the failure is the answer.
    QString published;
    std::exception_ptr engineFailure;
    try {
        published = co_await std::move(finalizing);
    } catch (...) {
        engineFailure = std::current_exception();
    }
    if (engineFailure) {
        const SaveFailure reason = saveFailureOf(engineFailure);
        co_return failureWithCode(reason.message, reason.code);
    }
    const QFileInfo file(published);
    if (!file.isFile() || file.size() == 0) {
        co_return failureWithCode(QStringLiteral("The live recording could not be saved."),
                                  file.exists() ? DownloadErrorCode::ffmpegError : DownloadErrorCode::pathNotFound);
    }
    if (m_deps.fileIntegrity) {
        auto integrity = m_deps.fileIntegrity;
        const FileIntegrityResult verdict = co_await integrity->verifyFile(published, FileUtils::isVideoFile(published));
        if (!verdict.isValid && verdict.isFatal) {
            co_return failureWithCode(verdict.reason.value_or(QStringLiteral("The saved live recording is not playable.")),
                                  verdict.errorCode.value_or(DownloadErrorCode::ffmpegError));
        }
    }
    const qint64 size = file.size();
    const bool committed = co_await m_deps.repository->commitCompletionIfActive(size, id, size, file.fileName(), row);
    if (!committed) {
        co_return std::nullopt;
    }
    try {
        if (*current != *row.tempDirPath) {
            const bool discarded = co_await m_deps.ytdlp->discardTempDownload(id, *current);
            if (discarded) {
                co_await m_deps.repository->localDataSource().updateTempDirPath(id, std::nullopt);
            }
        } else {
            co_await m_deps.repository->localDataSource().updateTempDirPath(id, std::nullopt);
        }
    } catch (...) {
        warn(QStringLiteral("[Live HLS] Completed download %1 retains cleanup work.").arg(id));
    }
    co_return std::nullopt;
}

} // namespace korvel
