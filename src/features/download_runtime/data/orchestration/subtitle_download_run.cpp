/*
 * Follows one subtitle download from the engine's first event to the final state of its row. run
 * wraps follow, so an exception thrown there still ends in fail instead of leaving the row
 * unsettled. follow reads the stream to its end, remembering the outcomes it saw, and only then
 * decides; pause, interruption and a deferred live start leave the loop at once. A reported file
 * that is missing or empty leads to a search of the save folder, and completeWith stores whichever
 * file was found.
 */
#include "features/download_runtime/data/orchestration/subtitle_download_run.h"

#include "core/errors/result.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/data/download_store/download_repository.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_steps.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvel {

namespace {
// Leaves room for modification times slightly earlier than the run's start, as on file systems
// that round them. With a start at 10000 ms, a file stamped 8000 still counts and one stamped 7999
// does not.
constexpr qint64 kFreshnessSlackMs = 2000;

// Runs on a worker and reads only its arguments and the folder itself; subfolders are not
// searched.
std::optional<QString> findCandidate(const QString& expectedFilename, const QString& subtitleFormat,
                                     const QString& folder, qint64 startedAtMs) {
    if (!QFileInfo(folder).isDir()) {
        return std::nullopt;
    }
    const QString expected = QFileInfo(expectedFilename).fileName();
    QString extension = subtitleFormat;
    if (extension.startsWith(QLatin1Char('.'))) {
        extension.remove(0, 1);
    }
    extension = extension.toLower();
    const QString stem = QFileInfo(expected).completeBaseName();
    // For "Talk.en.srt" and the format "srt" or ".SRT", the stem is "Talk.en", so "Talk.en
    // (2).srt" matches and "Talk (2).en.srt" does not. The stem is escaped because titles may hold
    // characters such as brackets or dots that a pattern would interpret.
    const QRegularExpression numbered(QLatin1Char('^') + QRegularExpression::escape(stem) +
                                          QStringLiteral(" \\(\\d+\\)\\.") + QRegularExpression::escape(extension) +
                                          QLatin1Char('$'),
                                      QRegularExpression::CaseInsensitiveOption);
    std::optional<QString> found;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const bool named =
            name.compare(expected, Qt::CaseInsensitive) == 0 || numbered.match(name).hasMatch();
        if (!named || entry.size() == 0 ||
            entry.lastModified().toMSecsSinceEpoch() < startedAtMs - kFreshnessSlackMs) {
            continue;
        }
        // A second match makes the answer ambiguous, so none is returned rather than the row being
        // given a file that may not be its own.
        if (found) {
            return std::nullopt;
        }
        found = entry.absoluteFilePath();
    }
    return found;
}
} // namespace

SubtitleDownloadRun::SubtitleDownloadRun(YtDlpRunServices services, Job job)
    : m_services(std::move(services))
    , m_job(std::move(job)) {
    requireRunServices(m_services, "SubtitleDownloadRun");
}

QCoro::Task<std::optional<QString>> SubtitleDownloadRun::findSubtitleOutputCandidate(QString expectedFilename,
                                                                                    QString subtitleFormat,
                                                                                    QString folder,
                                                                                    Instant startedAt) {
    const qint64 startedAtMs = toMillisecondsSinceEpoch(startedAt);
    // Listing a folder can block, so it happens off the calling thread, with the arguments copied
    // into the lambda.
    auto finding =
        runOnWorker([=] { return findCandidate(expectedFilename, subtitleFormat, folder, startedAtMs); });
    co_return co_await std::move(finding);
}

QCoro::Task<> SubtitleDownloadRun::run() {
    // The start route drops its pointer once it has detached this coroutine. This copy keeps the
    // run, and with it the cookie file lease in m_job, alive until the row is settled.
    auto self = shared_from_this();
    const Caught<void> followed = co_await caught(follow());
    if (followed.isSuccess()) {
        co_return;
    }
    const std::exception_ptr failure = followed.exceptionOrNull();
    // A vault row and its log line get fixed codes, so that no exception text reaches either.
    if (m_job.vault) {
        m_services.write(LogLevel::error, QStringLiteral("[yt-dlp] Vault subtitle monitor failed: internal_error"));
        co_await fail(QStringLiteral("vault_subtitle_failed_internal_error"));
        co_return;
    }
    m_services.write(LogLevel::error,
                     QStringLiteral("❌ [yt-dlp] Subtitle background monitoring failed: ") + errorText(failure));
    co_await fail(QStringLiteral("Subtitle download failed: ") +
                  AppExceptionX::readableMessage(failure, m_services.tr()));
}

QCoro::Task<> SubtitleDownloadRun::follow() {
    auto self = shared_from_this();
    // Taken before the engine is asked to start, so that files it writes are not mistaken for
    // those of an earlier run.
    const Instant startedAt = m_services.clock->now();
    const qint64 id = m_job.downloadId;
    auto engine = m_services.engine;
    auto stream = engine->downloadWithProgress(m_job.engineRequest);
    std::optional<QString> completedPath;
    std::optional<YtDlpException> error;
    bool cancelled = false;
    // An empty event marks the end of the stream. Completion, error and cancellation do not leave
    // the loop, and an event that matches no branch is passed over.
    while (true) {
        auto next = stream->next();
        const auto event = co_await std::move(next);
        if (!event) {
            break;
        }
        if (const auto* done = std::get_if<YtDlpDownloadComplete>(&*event)) {
            completedPath = done->outputPath;
            m_services.write(LogLevel::info, m_job.vault
                                                 ? QStringLiteral("[yt-dlp] Vault subtitle payload completed")
                                                 : QStringLiteral("✅ [yt-dlp] Subtitle downloaded: ") +
                                                       done->outputPath);
        } else if (const auto* failed = std::get_if<YtDlpDownloadError>(&*event)) {
            error = failed->exception;
            m_services.write(LogLevel::error, m_job.vault ? QStringLiteral("[yt-dlp] Vault subtitle engine error")
                                                          : QStringLiteral("❌ [yt-dlp] Subtitle error: ") +
                                                                failed->exception.message());
        } else if (std::holds_alternative<YtDlpDownloadCancelled>(*event)) {
            cancelled = true;
        } else if (std::holds_alternative<YtDlpDownloadPaused>(*event) ||
                   std::holds_alternative<YtDlpDownloadInterrupted>(*event)) {
            co_return;
        } else if (std::holds_alternative<YtDlpLiveStartupDeferred>(*event)) {
            // The deferred start goes back to the queue. If that does not succeed the row is
            // failed, since this run ends here and would not settle it later.
            auto requeueing = m_services.liveStarts->requeueDeferred(id);
            if (!co_await std::move(requeueing)) {
                co_await fail(kLiveStartupDeferredMessage);
            }
            co_return;
        }
    }
    auto repository = m_services.repository;
    // A completed path outweighs a cancellation or error from the same stream, and a cancellation
    // outweighs an error.
    if (!completedPath) {
        if (cancelled) {
            // The row may have been paused while the engine reported a cancellation. Such a row
            // keeps its paused status; if it cannot be read, it is marked cancelled.
            const auto row = co_await repository->getDownloadById(id);
            if (row.isSuccess() && row.dataOrThrow().status == DownloadStatus::paused) {
                co_return;
            }
            co_await repository->updateDownloadStatus(id, DownloadStatus::cancelled);
        } else if (!error) {
            co_await fail(QStringLiteral("Subtitle download ended unexpectedly"));
        } else {
            // Named first: GCC 12 destroys a temporary of a conditional inside co_await twice.
            const QString reason = m_job.vault ? QStringLiteral("vault_subtitle_engine_error") : error->message();
            co_await fail(reason);
        }
        co_return;
    }
    const QFileInfo reported(*completedPath);
    // The engine's path is trusted only when it names an existing file with content; otherwise the
    // folder search below decides.
    if (reported.isFile() && reported.size() != 0) {
        co_await completeWith(reported.absoluteFilePath(), reported.size());
        co_return;
    }
    const auto found =
        co_await findSubtitleOutputCandidate(m_job.filename, m_job.subtitleFormat, m_job.saveFolder, startedAt);
    if (!found) {
        co_await fail(QStringLiteral("Subtitle file not found after download"));
        co_return;
    }
    co_await completeWith(*found, QFileInfo(*found).size());
}

QCoro::Task<> SubtitleDownloadRun::completeWith(QString path, qint64 size) {
    auto repository = m_services.repository;
    const QFileInfo file(path);
    // The location is stored before the row is completed, so a failure here yields a failed row,
    // not a completed one whose stored place is wrong.
    const auto stored = co_await repository->updateLocation(m_job.downloadId, file.fileName(), file.absolutePath());
    if (stored.isFailure()) {
        co_await fail(m_job.vault ? QStringLiteral("vault_subtitle_location_update_failed")
                                  : QStringLiteral("Could not save the completed subtitle file location"));
        co_return;
    }
    co_await repository->completeDownload(m_job.downloadId, size, size);
}

QCoro::Task<> SubtitleDownloadRun::fail(QString message) {
    auto repository = m_services.repository;
    co_await repository->failDownload(m_job.downloadId, std::move(message));
}

} // namespace korvel
