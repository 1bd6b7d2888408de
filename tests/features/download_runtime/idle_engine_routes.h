/*
 * Fills three engine interfaces with implementations that hold no state, for tests that must hand
 * over these ports but do not exercise them. The coroutines finish without awaiting anything, and
 * the queries give fixed answers, apart from the task id, which comes from the row.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"
#include "features/download_runtime/domain/orchestration/ytdlp_retry_request.h"

namespace korvel::test {

// Engine routes for control operations whose tests never run a row on
// them: each call does nothing, a start is refused.
class IdleNativeDownloads final : public NativeDirectDownloads {
public:
    // Row 42 gives "42", so the id is stable between calls and differs between rows with different
    // ids.
    QString taskIdFor(const DownloadEntity& row) const override { return QString::number(row.id); }
    QCoro::Task<> pauseDownload(QString) override { co_return; }
    QCoro::Task<> resumeDownload(QString) override { co_return; }
    QCoro::Task<> cancelDownload(QString) override { co_return; }
    QCoro::Task<> cleanupDownload(QString) override { co_return; }
    // The refusal comes back as a failed Result and is not thrown, so a caller has to look at the
    // value to notice it.
    QCoro::Task<Result<std::monostate>> startDownload(qint64) override {
        co_return Result<std::monostate>::failure(
            AppException::download(QStringLiteral("no direct route in this test")));
    }
};

class IdleGalleryControl final : public GalleryDownloadControl {
public:
    QCoro::Task<> cancelRun(DownloadEntity) override { co_return; }
    bool hasReadablePlan(const DownloadEntity&) const override { return false; }
    bool planHasOutputRequest(const DownloadEntity&) const override { return false; }
    QCoro::Task<> pause(qint64) override { co_return; }
    // Unlike the direct route, this start ends without an error and leaves no trace that it was
    // asked for.
    QCoro::Task<> start(DownloadEntity, std::optional<QString>, std::optional<QString>,
                        std::optional<QString>, std::shared_ptr<const void>) override {
        co_return;
    }
};

class IdleRetryRuns final : public YtDlpRetryRuns {
public:
    // True lets a retry go ahead, while the answers below report no checkpoint and no bytes to
    // reuse.
    bool prepareRetryAfterCancellation(qint64) override { return true; }
    QCoro::Task<bool> hasMediaOutputCheckpoint(QString) override { co_return false; }
    QCoro::Task<bool> discardFinishedCheckpoint(qint64, QString) override { co_return false; }
    QCoro::Task<qint64> reusableBytes(QString) override { co_return 0; }
    void startRetryRun(YtDlpRetryRunArgs, bool) override {}
};

} // namespace korvel::test
