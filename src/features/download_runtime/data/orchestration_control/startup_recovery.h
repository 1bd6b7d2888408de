#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class DownloadRepositoryImpl;
class GalleryDownloadControl;
class YtDlpDownloadControl;

// The YouTube recovery files a workspace may hold, as start-up recovery reads them.
class YouTubeStartupCheckpoints {
public:
    struct Promotion {
        QString outputPath;
        qint64 bytes = 0;
        bool usedHlsFallback = false;
    };
    struct Checkpoint {
        bool applicable = false;
        qint64 checkpointBytes = 0;
        bool valid = true;
    };
    struct Verdict {
        bool fatal = false;
        QString storedFailure;
    };

    virtual ~YouTubeStartupCheckpoints() = default;
    virtual bool hasPromotionReceipt(const QString& workspace) const = 0;
    // Finishes the copy the receipt lists; none when it does not belong to the row or a file differs.
    virtual QCoro::Task<std::optional<Promotion>> reconcilePromotion(QString workspace, qint64 downloadId, QString saveFolder) = 0;
    // A fatal verdict of the promoted output carries its stored failure text.
    virtual QCoro::Task<Verdict> verifyPromotedOutput(QString outputPath, QString saveFolder) = 0;
    virtual QCoro::Task<Checkpoint> reconcileCheckpoint(qint64 downloadId, std::optional<QString> workspace) = 0;
    // A file named "*.part" or "*.part-Frag*" with bytes in it.
    virtual QCoro::Task<bool> hasWorkingMediaPartial(QString workspace) = 0;
    virtual QCoro::Task<bool> hasMediaOutputCheckpoint(QString workspace) = 0;
    // A failed YouTube download whose checkpoint can still be retried.
    virtual QCoro::Task<bool> hasRecoverableTempDirectory(DownloadEntity row) = 0;
};

// The reader while the engine writes no promotion receipts or recovery
// checkpoints: there are none to find, and no workspace is looked into.
class UnrecordedYouTubeCheckpoints : public YouTubeStartupCheckpoints {
public:
    bool hasPromotionReceipt(const QString&) const override { return false; }
    QCoro::Task<std::optional<Promotion>> reconcilePromotion(QString, qint64, QString) override { co_return std::nullopt; }
    QCoro::Task<Verdict> verifyPromotedOutput(QString, QString) override { co_return Verdict{}; }
    QCoro::Task<Checkpoint> reconcileCheckpoint(qint64, std::optional<QString>) override { co_return Checkpoint{}; }
    QCoro::Task<bool> hasWorkingMediaPartial(QString) override { co_return false; }
    QCoro::Task<bool> hasMediaOutputCheckpoint(QString) override { co_return false; }
    QCoro::Task<bool> hasRecoverableTempDirectory(DownloadEntity) override { co_return false; }
};

struct StartupRecoveryDeps {
    std::shared_ptr<DownloadRepositoryImpl> repository;
    std::shared_ptr<YtDlpDownloadControl> ytdlp;
    std::shared_ptr<YouTubeStartupCheckpoints> youtube;
    // Optional: without it every gallery row's plan counts as unreadable.
    std::shared_ptr<GalleryDownloadControl> gallery;
    // Whether the stored browser request of a one-shot POST can still be sent.
    std::function<QCoro::Task<bool>(qint64 downloadId, QString url)> hasReplayablePost;
    // The "engine_startup_interruption_requeue_off" kill switch.
    std::function<bool()> requeueOff;
    RuntimeLog log;
};

// Settles, once per start and before the queue runs, the rows an earlier run
// left active: interrupted work goes back to the queue with what it kept,
// interrupted promotions complete, what cannot resume safely fails, hidden
// rows are cancelled, old workspaces swept and dangling pointers cleared.
class DownloadStartupRecovery final : public std::enable_shared_from_this<DownloadStartupRecovery> {
public:
    static constexpr int kRetryLimit = 3;

    explicit DownloadStartupRecovery(StartupRecoveryDeps deps);

    // The number of rows requeued or completed.
    QCoro::Task<Result<qint64>> recoverDownloadsOnStartup();

private:
    struct Row {
        DownloadEntity entity;
        bool hidden = false;
    };
    QCoro::Task<qint64> recover();
    // 1 when the row was requeued or completed.
    QCoro::Task<int> recoverRow(Row row);
    QCoro::Task<int> finishPromotion(DownloadEntity row);
    QCoro::Task<int> recoverConversion(DownloadEntity row);
    QCoro::Task<int> recoverTransfer(DownloadEntity row);
    QCoro::Task<int> requeue(qint64 id);
    QCoro::Task<> fail(qint64 id, QString message);
    QCoro::Task<> cancelHidden(DownloadEntity row);
    QCoro::Task<QStringList> protectedWorkspaces(QList<Row> firstGroup);
    QCoro::Task<> clearDanglingTempDirPaths();
    QCoro::Task<> retireSettledWorkspaces(QStringList spared);
    void warn(const QString& line) const;

    StartupRecoveryDeps m_deps;
};

} // namespace korvel
