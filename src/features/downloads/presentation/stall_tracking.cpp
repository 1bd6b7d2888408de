/*
 * Connects the stall watchdog to the downloads list. The constructor gives the watchdog callbacks
 * for taking samples and reporting, and makes it recheck whenever live progress or encode reports
 * change. sync() passes on each new table, so that rows which left it are forgotten and the
 * watchdog is active only while something is downloading or being post-processed. stop() undoes
 * what the constructor connected.
 */
#include "features/downloads/presentation/stall_tracking.h"

#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/required_port.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"
#include "features/download_model/domain/entities/status_families.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"

namespace korvel {

namespace {

// A row whose plan is missing or cannot be read counts as not live.
bool isLivePlan(const DownloadEntity& row) {
    const auto plan = RetryDownloadPlan::tryFromJsonString(row.executionPlanJson);
    return plan && (plan->isLiveStream || plan->liveFromStart);
}

std::set<qint64> toSet(const QSet<qint64>& ids) {
    return std::set<qint64>(ids.cbegin(), ids.cend());
}

} // namespace

StallTracking::StallTracking(Deps deps, const DownloadsState& state, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_state(state) {
    // The listeners below capture this plain pointer; m_deps owns the watchdog and keeps it alive
    // for as long as this object exists.
    DownloadStallWatchdog* watchdog = requiredPort(m_deps.watchdog, "StallTracking", "stall watchdog").get();
    requiredPort(m_deps.progressRegistry, "StallTracking", "progress registry");
    requiredPort(m_deps.mediaOutputProgress, "StallTracking", "encode progress");
    requiredPort(m_deps.gate, "StallTracking", "work admission gate");
    requiredPort(m_deps.events, "StallTracking", "download events");
    // The callbacks hold a plain pointer to this object, so stop() must detach them before it is
    // destroyed.
    watchdog->attach(
        [this](const StallReport& stall) { report(QStringLiteral("download_recovered"), stall); },
        [this](const StallReport& stall) { report(QStringLiteral("download_stalled"), stall); },
        [this] { return samples(); });
    // The registry is not tied to this object's lifetime as the Qt connection below is, so the
    // listener's number is kept for stop() to remove it.
    m_progressListener = m_deps.progressRegistry->addListener([watchdog] { watchdog->recheckVisible(); });
    connect(m_deps.mediaOutputProgress.get(), &MediaOutputProgress::reportsChanged, this,
            [watchdog] { watchdog->recheckVisible(); });
}

// Both sources of rechecks are cut before the watchdog is detached, so no progress report reaches
// it afterwards.
void StallTracking::stop() {
    m_deps.progressRegistry->removeListener(m_progressListener);
    disconnect(m_deps.mediaOutputProgress.get(), nullptr, this, nullptr);
    m_deps.watchdog->detach();
}

void StallTracking::sync(const DownloadRecords& next, const DownloadStatusCounts& counts) {
    DownloadStallWatchdog* watchdog = m_deps.watchdog.get();
    // Only the ids the watchdog knows can be forgotten or ended, so the
    // table is scanned once without indexing it.
    const std::set<qint64> tracked = watchdog->trackedIds();
    std::set<qint64> kept;
    std::map<qint64, DownloadStatus> statuses;
    // With nothing tracked the scan is skipped, but the calls below still run, since the watchdog
    // may have to become active for a first download.
    if (!tracked.empty()) {
        for (const DownloadEntity& row : next) {
            if (tracked.contains(row.id)) {
                kept.insert(row.id);
                statuses.emplace(row.id, row.status);
            }
        }
    }
    // If ids 3 and 7 are tracked and the table lists 7 and 9, kept is {7}: 3 is forgotten, 7 gets
    // its status, and 9 is left out because the watchdog does not know it yet.
    watchdog->retainOnly(kept);
    watchdog->syncStatuses(statuses);
    // Decided from the counts of the whole table and not from the tracked rows, so an untracked
    // row can switch the watchdog on.
    watchdog->setActive(counts.anyWhere([](DownloadStatus status) {
        return status == DownloadStatus::downloading || DownloadStatusFamily::isPostProcessing(status);
    }));
}

// Collects the sources anew at each call, so every sample reflects the current rows, permits and
// slots.
std::vector<StallSample> StallTracking::samples() const {
    StallSampleSources sources;
    // The lookups capture shared pointers of their own and do not depend on this object.
    sources.encodeProgress = [encode = m_deps.mediaOutputProgress](qint64 id) -> std::optional<EncodeProgress> {
        const auto entry = encode->of(id);
        if (!entry)
            return std::nullopt;
        return EncodeProgress{entry->at, entry->fraction};
    };
    sources.liveSnapshot = [registry = m_deps.progressRegistry](qint64 id) { return registry->snapshotFor(id); };
    sources.isLivePlan = &isLivePlan;
    sources.jobKey = [](const DownloadEntity& row) {
        return buildDownloadTelemetryKey(row.createdAt, row.id);
    };
    // The function is optional. Without it the set keeps its default value.
    if (m_deps.youTubeRecoveryIds)
        sources.youTubeRecoveryIds = toSet(m_deps.youTubeRecoveryIds());
    // Rows waiting for an output permit or a slot are handed over separately, so that waiting can
    // be told from stalling.
    sources.awaitingOutputPermitIds = toSet(m_deps.gate->waitingOutputDownloadIds());
    sources.awaitingSlotIds = toSet(m_state.waitingForSlotIds);
    return stallSamplesFor(m_state.downloads, sources);
}

void StallTracking::report(const QString& eventName, const StallReport& report) const {
    QVariantMap properties{{QStringLiteral("download_key"), report.downloadKey},
                           {QStringLiteral("phase"), toString(report.phase)},
                           {QStringLiteral("stalled_ms"), report.stallDurationMs}};
    // The quality is added to stall events alone, and only when it is known; a recovery event
    // carries just the three properties above.
    if (eventName == QLatin1String("download_stalled") && report.qualityGroup)
        properties.insert(QStringLiteral("quality_bucket"), *report.qualityGroup);
    m_deps.events->trackDiagnostic(eventName, properties);
}

} // namespace korvel
