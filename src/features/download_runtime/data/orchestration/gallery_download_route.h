#pragma once

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "features/extraction/domain/extraction/gallery_download_engine.h"
#include "features/extraction/domain/extraction/gallery_download_plan.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"

#include <QHash>
#include <memory>

namespace korvel {

class DownloadRepositoryImpl;
class DownloadRowDeletion;
class DownloadRunLog;
class DownloadTexts;
class FfmpegLocation;
class FileIntegrityService;
class Latch;
class PlaylistContextHolder;
struct DownloadEntity;

// Runs gallery-dl rows: the start, the monitor that turns the engine's
// events into row state and receipts, child rows for multi-file results, the
// pause and the engine cancel. Lives on the event loop; one per repository.
class GalleryDownloadRoute final : public GalleryDownloadControl,
                                   public std::enable_shared_from_this<GalleryDownloadRoute> {
public:
    struct Deps {
        std::shared_ptr<DownloadRepositoryImpl> repository;
        std::shared_ptr<GalleryDownloadEngine> engine;
        // Optional: without it reused outputs are checked by size alone.
        std::shared_ptr<FileIntegrityService> integrity;
        // The batch notes the repository reads as it creates rows: each child
        // row of an Instagram collection is noted under the collection's batch
        // group before it is created, and the note goes when it was not.
        std::shared_ptr<PlaylistContextHolder> batchNotes;
        // The ffmpeg the yt-dlp engine resolved, for audio extraction.
        std::shared_ptr<const FfmpegLocation> ffmpeg;
        // Deletes a row without its file (the control operations' delete):
        // a collection's parent row once its children stand for it.
        std::shared_ptr<DownloadRowDeletion> rows;
        std::shared_ptr<const DownloadRunLog> log;
        // The texts of failures that carry no message of their own.
        std::shared_ptr<const DownloadTexts> texts;
    };

    static const QString kNoSavedData;

    // The repository, the engine, the batch notes, the ffmpeg location, the
    // row deletion, the log and the texts are required: a missing one throws std::invalid_argument naming it.
    explicit GalleryDownloadRoute(Deps deps);

    QCoro::Task<> cancelRun(DownloadEntity row) override;
    bool hasReadablePlan(const DownloadEntity& row) const override;
    bool planHasOutputRequest(const DownloadEntity& row) const override;
    QCoro::Task<> pause(qint64 downloadId) override;
    QCoro::Task<> start(DownloadEntity row, std::optional<QString> cookiesFile, std::optional<QString> cookiesFromBrowser,
                        std::optional<QString> proxyUrl, std::shared_ptr<const void> cookiesFileLease = {}) override;

    // Completes once the monitor of the id has ended; at once without one.
    QCoro::Task<> monitorEnded(qint64 downloadId);

private:
    struct Run;
    TextLookup tr() const;
    struct PauseOperation;
    struct Produced {
        std::optional<int> item;
        QString path;
        qint64 size = 0;
    };
    struct Adopted {
        std::optional<int> item;
        QString path;
    };

    QCoro::Task<> monitor(DownloadEntity row, GalleryDownloadPlan plan, std::optional<QString> cookiesFile,
                          std::optional<QString> cookiesFromBrowser, std::optional<QString> proxyUrl,
                          std::shared_ptr<Latch> done, std::shared_ptr<const void> cookiesFileLease);
    QCoro::Task<> runAndSettle(DownloadEntity row, GalleryDownloadPlan plan, std::optional<QString> cookiesFile,
                               std::optional<QString> cookiesFromBrowser, std::optional<QString> proxyUrl);
    QCoro::Task<> settleProduced(DownloadEntity row, std::shared_ptr<Run> run, GalleryDlDownloadComplete result,
                                 QList<Produced> produced, QList<int> stillMissing);
    QCoro::Task<> settleSeveral(DownloadEntity row, std::shared_ptr<Run> run, GalleryDlDownloadComplete result,
                                QList<Produced> produced);
    QCoro::Task<> pauseOnce(qint64 downloadId);
    // Cancels the engine's run, waits for its monitor and commits the pause.
    QCoro::Task<> stopForPause(qint64 downloadId, GalleryDownloadPlan plan, QString url);
    QCoro::Task<QList<Adopted>> adoptPublishedOutputs(DownloadEntity row, GalleryDownloadPlan plan,
                                                      std::optional<QList<int>> selection);
    // Creates and completes a child row; false when it could not be recorded.
    QCoro::Task<bool> recordChild(DownloadEntity row, QString path, qint64 size, int item, int count);
    QCoro::Task<bool> isStopped(qint64 downloadId);
    QCoro::Task<> fail(qint64 downloadId, std::optional<QString> previous, QString latest);
    QCoro::Task<> storePlan(qint64 downloadId, GalleryDownloadPlan plan);
    GalleryDlEventSink sinkFor(std::shared_ptr<Run> run);
    void write(LogLevel level, const QString& line) const;

    Deps m_deps;
    QHash<qint64, std::shared_ptr<Latch>> m_monitors;
    QHash<qint64, std::shared_ptr<PauseOperation>> m_pauses;
};

// The row's gallery plan narrowed to the items still missing, with their receipts only.
GalleryDownloadPlan narrowedToItems(const GalleryDownloadPlan& plan, QList<int> items);

} // namespace korvel
