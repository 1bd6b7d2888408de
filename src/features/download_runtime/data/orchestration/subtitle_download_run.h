#pragma once

#include "core/platform/clock.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"
#include "features/ytdlp/data/ytdlp/ytdlp_download_request.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

// The background run of a subtitle-only download: it follows the engine's
// events and ends with the subtitle file's place stored on a completed row,
// or with the row failed or cancelled. A pause or an interruption leaves the
// row to the pause and to the start-up recovery.
class SubtitleDownloadRun final : public std::enable_shared_from_this<SubtitleDownloadRun> {
public:
    struct Job {
        qint64 downloadId = 0;
        // The chosen file name; the file found may carry a later counter.
        QString filename;
        QString saveFolder;
        QString subtitleFormat;
        bool vault = false;
        YtDlpDownloadRequest engineRequest;
        // Keeps the leased cookie file of the engine request for the run.
        std::shared_ptr<const void> cookiesFileLease;
    };

    SubtitleDownloadRun(YtDlpRunServices services, Job job);

    QCoro::Task<> run();

    // The one fresh, non-empty subtitle file of the folder that bears the
    // expected name, or that name with " (n)" before its extension; none when
    // there is no such file or more than one. Files modified more than two
    // seconds before `startedAt` belong to earlier runs.
    static QCoro::Task<std::optional<QString>> findSubtitleOutputCandidate(QString expectedFilename,
                                                                          QString subtitleFormat,
                                                                          QString folder, Instant startedAt);

private:
    QCoro::Task<> follow();
    QCoro::Task<> fail(QString message);
    QCoro::Task<> completeWith(QString path, qint64 size);

    YtDlpRunServices m_services;
    Job m_job;
};

} // namespace korvel
