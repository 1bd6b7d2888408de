#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/media_output/domain/engine_step_record.h"
#include "features/support/domain/support_local_records.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace korvel {

// Ties the events of one download together: the id, ":" and the row's
// creation time in UTC microseconds since the Unix epoch, so a reused id
// still gives a new key.
QString buildDownloadTelemetryKey(Instant createdAt, qint64 id);

// One "download_interrupted" body per row that the previous run left active.
QList<QVariantMap> buildStartupInterruptions(const DownloadRecords& rows);

// The code stored with the failure, else the classification of its text.
DownloadErrorCode resolveTelemetryErrorCode(const DownloadEntity& row);
// "extraction", "download", "conversion", "post_process" or "unknown".
QString classifyDownloadErrorPhase(const DownloadEntity& row, DownloadErrorCode code);
// At most 500 characters, then "…".
QString truncateForTelemetry(const QString& text);

// Event bodies. `scrub` removes personal data (paths, names, addresses)
// from any text taken from an error message: analytics never carry the raw
// message.
using TextScrubber = std::function<QString(const QString&)>;
QVariantMap buildDownloadErrorEvent(const DownloadEntity& row, bool terminal, const TextScrubber& scrub);
QVariantMap buildDownloadCompleteEvent(const DownloadEntity& row, const DownloadRunTimes& times, Instant now,
                                       const EngineStepRecord& engine, std::optional<qint64> maxStallMs);
QVariantMap buildDownloadCancelEvent(const DownloadEntity& row, DownloadStatus previous, const DownloadRunTimes& times,
                                     Instant now, const EngineStepRecord& engine);
// The JSON text sent with a backend error report (scrubbed again by the
// backend facade before it leaves the machine).
QString buildDownloadErrorMetadata(const DownloadEntity& row, DownloadErrorCode code);

class Breadcrumbs;
class DownloadFailureReports;
class FailureFactsContext;
class FailureFactsRecorder;
class UsageEvents;

// Usage events, breadcrumbs and backend error reports of download
// transitions, and the facts of each failure for the support side.
class DownloadTelemetry final : public DownloadTransitionEffects {
public:
    struct FailureFactsPorts {
        std::shared_ptr<FailureFactsRecorder> recorder;
        std::shared_ptr<FailureFactsContext> context;
    };
    // The engine's step facts of each download are taken once it ends.
    DownloadTelemetry(std::shared_ptr<UsageEvents> events, std::shared_ptr<Breadcrumbs> breadcrumbs,
                      std::shared_ptr<DownloadFailureReports> failureReports,
                      std::shared_ptr<EngineStepRecords> engineStats, FailureFactsPorts facts,
                      std::shared_ptr<const Clock> clock);

    void downloadAdded(const DownloadEntity& row) override;
    void downloadStarted(const DownloadEntity& row, const std::optional<RetryNote>& note) override;
    void downloadCompleted(const DownloadEntity& row, const DownloadRunTimes& times) override;
    void downloadCancelled(const DownloadEntity& row, const DownloadRunTimes& times, DownloadStatus previous) override;
    void downloadFailed(const DownloadEntity& row, const DownloadRunTimes& times, bool recovering) override;
    void extractionFailed(const DownloadEntity& row, DownloadErrorCode code) override;

private:
    FailureFacts factsOf(const DownloadEntity& row, DownloadErrorCode code, const QString& phase) const;

    std::shared_ptr<UsageEvents> m_events;
    std::shared_ptr<Breadcrumbs> m_breadcrumbs;
    std::shared_ptr<DownloadFailureReports> m_failureReports;
    std::shared_ptr<EngineStepRecords> m_engineStats;
    FailureFactsPorts m_facts;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel
