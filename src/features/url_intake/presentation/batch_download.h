#pragma once

#include "features/download_submission/domain/home_download_road.h"
#include "features/download_submission/domain/batch_download_plan.h"
#include "features/url_intake/presentation/intake_prompter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class PlaylistContextHolder;

// A list of URLs downloaded as one batch: extracted two at a time behind the
// extraction breaker, planned item by item (a saved platform choice, the
// active preset, or the sheet, whose "apply to the rest" is reused), then
// started, with a progress toast and a summary. One batch at a time.
class BatchDownload final : public QObject {
public:
    struct Ports {
        std::shared_ptr<HomeDownloadRoad> road;
        std::shared_ptr<IntakePrompter> prompter;
        std::shared_ptr<DownloadsNotifier> downloads;
        // Notes each URL's place in the batch for the first row it makes.
        std::shared_ptr<PlaylistContextHolder> playlistContexts;
        // Ends once the home flows are disposed.
        Lifetime flow;
        // Records the failure row of an item that could not start.
        std::function<QCoro::Task<std::optional<DownloadEntity>>(QString url, QString errorText)> recordFailure;
        // Told when a batch begins or ends running.
        std::function<void()> runningChanged;
    };

    // The ports of the download road this flow uses.
    struct RoadPorts {
        std::shared_ptr<IntakeTexts> texts;
        std::shared_ptr<IntakeReports> reports;
        std::shared_ptr<StartNotices> notices;
        std::shared_ptr<ExtractionService> extraction;
        std::shared_ptr<ProxySource> proxy;
        std::shared_ptr<IntakeSettings> settings;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<DownloadEnvironment> environment;
        std::shared_ptr<VaultDownloadOutputs> vault;
        std::shared_ptr<DownloadRowCommands> rows;
    };

    BatchDownload(Ports ports, RoadPorts roadPorts, QObject* parent = nullptr);

    QCoro::Task<> handleBatchDownload(QStringList urls);
    bool isRunning() const { return m_running; }

    // One batch item: planned without starting, then executed.
    QCoro::Task<BatchDownloadPlan> planBatchDownloadDecision(VideoInfo info, ContinueTest canContinue,
                                                             int remainingCount, bool allowInteractive = true,
                                                             std::optional<ActivePresetState> presetOverride = {});

private:
    struct BatchExtraction {
        QString url;
        ProxyRouteSnapshot proxyRoute;
        Result<VideoInfo> result = Result<VideoInfo>::failure(std::exception_ptr());
    };
    struct PlannedBatchItem {
        QString url;
        ProxyRouteSnapshot proxyRoute;
        std::optional<VideoInfo> info;
        std::optional<BatchDownloadPlan> plan;
        std::optional<QString> errorMessage;
        std::optional<QString> fallbackNote;
    };
    struct PlannedItemPlan {
        BatchDownloadPlan plan;
        std::optional<QString> fallbackNote;
    };
    // The choice taken once for the rest of a batch.
    struct SharedBatchChoice {
        bool made = false;
        std::optional<Quality> quality;
        std::optional<DownloadConfig> config;
        std::optional<QString> basePathOverride;
    };
    // Clears the running mark however the batch ends.
    class BatchRunGuard {
    public:
        explicit BatchRunGuard(BatchDownload* owner);
        BatchRunGuard(BatchRunGuard&&) noexcept;
        ~BatchRunGuard();

    private:
        QPointer<BatchDownload> m_owner;
    };

    bool mounted() const { return bool(m_deps.flow); }
    bool batchMayGoOn(const QString& batchId) const;
    ContinueTest batchContinueTest(const QString& batchId);
    QCoro::Task<BatchExtraction> extractBatchItem(QString url, SettingsState settings);
    QCoro::Task<std::optional<PlannedItemPlan>> planBatchItem(VideoInfo info, SharedBatchChoice& shared,
                                                              int remaining, ContinueTest mayGoOn);
    QCoro::Task<bool> recordBatchDecision(BatchDownloadDecision decision, QString batchId, QString url);
    void updateBatchToast(const QString& toastId, const QString& key, int done, int total, double fraction) const;
    void stopBatch(const QString& batchId, const QStringList& urls, const QString& groupId, bool endSession);
    std::function<void(QString, int)> cooldownReporter(QString toastId, int done, int total);
    void showBatchSummary(const QString& key, const IntakePrompter::Arguments& arguments,
                          const QString& toastId, const QStringList& fallbackNotes, bool success);
    static std::pair<std::optional<QString>, std::optional<DownloadConfig>>
    reuseForNextBatchItem(const std::optional<QString>& basePathOverride, const std::optional<DownloadConfig>& config);
    QString reportBatchQualityFallback(const QString& reason, const Quality& requested, const Quality& resolved,
                                       const VideoInfo& info);
    void trackBatchStarted(int total) const;
    // The outputs of the planned items that save into the vault.
    static int vaultOutputCount(const QList<PlannedBatchItem>& planned);
    static QHash<QString, qint64> positionsOf(const QStringList& urls);
    static IntakePrompter::Arguments countOnly(int count);
    static IntakePrompter::Arguments summaryArguments(int total, int started, int skipped, int failed);
    static QString shortenedTitle(const QString& title);
    QString text(const QString& key) const;
    QString formatted(const QString& key, const QMap<QString, QString>& arguments) const;
    void log(LogLevel level, const QString& line) const;
    void toast(ToastKind kind, const QString& key, const StartNotices::Arguments& arguments = {}) const;

    Ports m_deps;
    RoadPorts m_ports;
    bool m_running = false;
};

} // namespace korvel
