#pragma once

#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "core/providers/state_notifier.h"
#include "features/downloads/domain/entities/video_info.h"
#include "features/downloads/domain/usecases/extraction_request.h"

#include <QCoroTask>
#include <QSet>
#include <functional>
#include <optional>

namespace korvel {

enum class ExtractionPhase { idle, resolving, extracting, awaitingHandoff };

// The one extraction request of the home screen: which URL is being resolved
// or extracted, and its result or error once the extractor answered.
struct ExtractionState {
    ExtractionPhase phase = ExtractionPhase::idle;
    std::optional<QString> requestUrl;
    bool background = false;
    ProxyRouteSnapshot proxyRoute;
    std::optional<VideoInfo> pendingInfo;
    std::optional<QString> error;
    std::optional<QString> provisionalTitle;
    std::optional<QString> provisionalThumbnail;
    std::optional<QString> provisionalUploader;
    QSet<qint64> baselineDownloadIds;

    bool isResolving() const { return phase == ExtractionPhase::resolving; }
    bool isBusy() const { return phase != ExtractionPhase::idle; }
    // Every published state counts as a change.
    bool operator==(const ExtractionState& other) const { return this == &other; }
};

class HomeExtractionTracker final : public StateNotifier<ExtractionState> {
    Q_OBJECT
public:
    using Extract = std::function<QCoro::Task<Result<VideoInfo>>(ExtractionRequest)>;

    explicit HomeExtractionTracker(Extract extract, QObject* parent = nullptr);

    // False while another request is resolving, extracting or awaiting its handoff.
    bool tryBeginRequest(const QString& url, std::optional<QString> thumbnail, std::optional<QString> title,
                         bool background, std::optional<QString> provisionalUploader, QSet<qint64> baselineIds);
    // Drops a running background request of another URL for a manual one; its URL.
    std::optional<QString> yieldBackgroundExtraction(const QString& url);
    bool isRequestActive(const QString& url) const;
    // Resets a request that is still in its resolving phase.
    void finishRequest(const QString& url);
    // Runs the extraction without waiting; its result or error is published later.
    bool startExtraction(ExtractionRequest request, ProxyRouteSnapshot route);
    void updateProvisionalMetadata(std::optional<QString> thumbnail, std::optional<QString> title,
                                   std::optional<QString> uploader, const QString& url, bool onlyIfMissing);
    // Hands the finished result to one taker.
    std::optional<VideoInfo> takePendingInfo();
    void completeDecision(bool started);
    void completeRecordedFailure();
    void clearError();

private:
    QCoro::Task<> runExtraction(ExtractionRequest request, quint64 generation);
    void reset();

    Extract m_extract;
    quint64 m_generation = 0;
};

} // namespace korvel
