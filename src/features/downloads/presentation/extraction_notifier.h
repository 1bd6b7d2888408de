#pragma once

#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/extraction/domain/usecases/extraction_request.h"

#include <QCoroTask>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class DownloadRefererHolder;

enum class ExtractionOwner { home, browser };

// The one interactive extraction of the process: resolving, extracting, or
// awaiting the download row that its result became.
struct ExtractionState {
    bool isExtracting = false;
    bool isResolvingRequest = false;
    std::optional<QString> requestUrl;
    std::optional<VideoInfo> pendingVideoInfo;
    std::optional<QString> error;
    std::optional<QString> cookieFilePath;
    std::optional<Instant> startedAt;
    std::optional<ExtractionOwner> owner;
    bool background = false;
    std::optional<QString> provisionalTitle;
    std::optional<QString> provisionalThumbnail;
    std::optional<QString> provisionalUploader;
    bool isAwaitingHandoff = false;
    QSet<qint64> baselineDownloadIds;
    std::optional<qint64> expectedDownloadId;
    ProxyRouteSnapshot proxyRoute;

    bool isBusy() const { return isResolvingRequest || isExtracting || isAwaitingHandoff; }
    // The handoff's row exists in the list: the expected id, or a row not in
    // the baseline whose url or source URL is the requested one.
    bool hasMaterializedDownload(const DownloadRecords& downloads) const;
    bool operator==(const ExtractionState&) const = default;
};

// Admits one interactive request at a time and carries it to a decision.
// A generation number lets the result of a cancelled, yielded or replaced
// request fall away. A handoff whose row never appears (the start failed
// after the decision, the screen went away) ends by itself after
// `handoffLimit`, so it can never block every later request.
class ExtractionNotifier final : public StateNotifier<ExtractionState> {
    Q_OBJECT
public:
    using Extract = std::function<QCoro::Task<Result<VideoInfo>>(ExtractionRequest)>;
    static constexpr std::chrono::seconds handoffLimit{60};

    ExtractionNotifier(Extract extract, std::shared_ptr<DownloadRefererHolder> referers,
                       std::shared_ptr<TimerSource> timers, std::shared_ptr<const Clock> clock, RuntimeLog log = {},
                       QObject* parent = nullptr);

    quint64 generation() const { return m_generation; }

    bool tryBeginRequest(const QString& url, const std::optional<QString>& provisionalThumbnail,
                         const std::optional<QString>& provisionalTitle, bool background = false,
                         const QSet<qint64>& baselineDownloadIds = {}, ExtractionOwner owner = ExtractionOwner::home,
                         const std::optional<QString>& provisionalUploader = std::nullopt);
    QCoro::Task<bool> startExtraction(ExtractionRequest request, ExtractionOwner owner = ExtractionOwner::home);
    bool isRequestActive(const QString& url, std::optional<quint64> generation = std::nullopt) const;
    void finishRequest(const QString& url, std::optional<quint64> generation = std::nullopt);
    void updateProvisionalMetadata(const std::optional<QString>& thumbnail, const std::optional<QString>& title,
                                   const std::optional<QString>& uploader, const QString& url,
                                   bool onlyIfMissing = false);
    std::optional<QString> yieldBackgroundExtraction(const QString& manualUrl);
    void completeDecision(bool started, const DownloadRecords& downloads);
    void completeRecordedFailure(std::optional<qint64> downloadId, const DownloadRecords& downloads);
    void completeHandoffIfMaterialized(const DownloadRecords& downloads);
    void cancelExtraction();
    void clearError();
    std::optional<VideoInfo> consumePendingResult();
    void clearPendingResult();

private:
    void publish(ExtractionState next);
    void goIdle();
    void releaseBrowserStreamContext(const std::optional<QString>& url = std::nullopt);
    void failWith(const QString& message);
    void awaitHandoff(std::optional<qint64> expectedDownloadId, const DownloadRecords& downloads);

    Extract m_extract;
    std::shared_ptr<DownloadRefererHolder> m_referers;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<const Clock> m_clock;
    RuntimeLog m_log;
    quint64 m_generation = 0;
    std::unique_ptr<TimerSource::Handle> m_handoffTimer;
};

} // namespace korvel
