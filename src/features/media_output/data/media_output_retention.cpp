/*
 * Reclaims disk space from checkpointed workspaces in two passes. The first cleans each idle job's
 * workspace and adds up what remains; the second takes the remainder oldest first and retires
 * journals by age, delivery or budget. Work on a workspace happens under its checkpoint lease, and
 * eligibility is asked anew in both passes because a job can change in between. Only one sweep
 * runs at a time, and a failure in one job blocks that job without ending the sweep.
 */
#include "features/media_output/data/media_output_retention.h"

#include "core/utils/async/detach.h"
#include "features/media_output/data/media_output_checkpoint.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace korvel {
namespace {

// The bytes are what the first pass counted into the report for this job; the second pass takes
// them off again before it adds fresh figures.
struct Candidate {
    MediaRetentionJob job;
    qint64 bytes = 0;
};

} // namespace

// The service must be owned by a shared_ptr, because sweeps and the timer reach it through
// shared_from_this and weak_from_this.
std::shared_ptr<MediaOutputRetention> MediaOutputRetention::create(Options options) {
    return std::shared_ptr<MediaOutputRetention>(new MediaOutputRetention(std::move(options)));
}

MediaOutputRetention::MediaOutputRetention(Options options)
    : m_options(std::move(options)) {
    m_context.setObjectName(QStringLiteral("MediaOutputRetention"));
}

void MediaOutputRetention::startSweep() {
    detach(run(), &m_context);
}

// Sweeps at once rather than after the first interval. A second call, or one after dispose, does
// nothing.
void MediaOutputRetention::start() {
    if (m_scope.ended() || m_timer)
        return;
    startSweep();
    // The service owns the timer, so a strong reference in the callback would form a cycle and
    // keep both alive.
    const std::weak_ptr<MediaOutputRetention> weak = weak_from_this();
    m_timer = m_options.timers->periodic(kInterval, [weak] {
        if (const auto self = weak.lock())
            self->startSweep();
    });
}

void MediaOutputRetention::dispose() {
    m_scope.end();
    m_timer.reset();
}

QCoro::Task<MediaRetentionReport> MediaOutputRetention::run() {
    // Keeps the service alive across the awaits, even if its last outside owner lets go during a
    // sweep.
    auto self = shared_from_this();
    const Lifetime life(m_scope);
    MediaRetentionReport report;
    // An overlapping or late call does not wait: it returns an incomplete report at once and does
    // not reach onReport.
    if (!life || m_running) {
        report.complete = false;
        co_return report;
    }
    // Set before the first await, so a sweep that starts while this one is suspended sees it.
    m_running = true;
    QSet<qint64> blocked;
    QList<Candidate> candidates;
    try {
        const QList<MediaRetentionJob> jobs = co_await m_options.loadJobs();
        QSet<QString> seen;
        for (const MediaRetentionJob& job : jobs) {
            if (!life) {
                report.complete = false;
                break;
            }
            if (job.active)
                continue;
            const bool journalled = co_await MediaOutputCheckpoint::hasCheckpoint(job.workspace);
            if (!journalled)
                continue;
            // Resolves links, so two jobs that reach one folder by different paths are not both
            // handled. The path is empty when the folder does not exist.
            const QString resolved = QFileInfo(job.workspace).canonicalFilePath();
            if (resolved.isEmpty() || seen.contains(resolved)) {
                report.complete = false;
                continue;
            }
            seen.insert(resolved);
            try {
                // The captures by reference hold because the lease is awaited right here, inside
                // the frame that owns them.
                co_await MediaOutputCheckpoint::withLease(
                    job.workspace, job.downloadId,
                    [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                        const bool eligible = co_await m_options.isEligible(job);
                        if (!eligible)
                            co_return;
                        const MediaRetentionState state = co_await c->retentionState();
                        // What cannot be cleaned still counts towards the budget, but it does not
                        // become a candidate, so the second pass leaves it alone.
                        if (!state.canClean) {
                            report.retainedBytes += state.bytes;
                            blocked.insert(job.downloadId);
                            co_return;
                        }
                        // Age and budget are not weighed yet: the total over all jobs is known
                        // only after this loop.
                        const MediaCleanupResult result =
                            co_await c->cleanupRetention(state.retired || state.delivered);
                        report.reclaimedBytes += result.reclaimedBytes;
                        report.retainedBytes += result.retainedBytes;
                        if (result.blocked)
                            blocked.insert(job.downloadId);
                        candidates << Candidate{job, result.retainedBytes};
                    });
            } catch (const std::exception&) {
                blocked.insert(job.downloadId);
                report.complete = false;
            }
        }
        // Oldest first, so that the budget is met at the cost of the oldest journals. Equal times
        // keep the order in which the jobs were loaded.
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.job.updatedAt < b.job.updatedAt;
        });
        // The leases' steps read these rather than the sweep's options.
        const std::shared_ptr<const Clock> clock = m_options.clock;
        const qint64 budgetBytes = m_options.budgetBytes;
        for (const Candidate& candidate : std::as_const(candidates)) {
            if (!life) {
                report.complete = false;
                break;
            }
            try {
                co_await MediaOutputCheckpoint::withLease(
                    candidate.job.workspace, candidate.job.downloadId,
                    [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                        const bool eligible = co_await m_options.isEligible(candidate.job);
                        if (!eligible || !life) {
                            // Takes the first pass's figure back out, so that this job no longer
                            // weighs on the budget of those after it.
                            report.retainedBytes -= candidate.bytes;
                            report.complete = false;
                            co_return;
                        }
                        const MediaRetentionState state = co_await c->retentionState();
                        // Swaps the old figure for the current one. With 300 bytes counted before
                        // and 500 found now, the total rises by 200; if the cleanup then leaves
                        // 50, the later line takes off 450, and the job ends up counted with 50.
                        report.retainedBytes += state.bytes - candidate.bytes;
                        const bool old = candidate.job.updatedAt <= clock->now() - kRetireAfter;
                        // The total shrinks as the loop goes on. At 12 GB against a budget of 10
                        // GB, the oldest job is retired; if that frees 3 GB, the next one sees 9
                        // GB and stays unless it is old, retired or delivered.
                        const bool retire = old || state.retired || state.delivered ||
                                            report.retainedBytes > budgetBytes;
                        const MediaCleanupResult result = co_await c->cleanupRetention(retire);
                        report.reclaimedBytes += result.reclaimedBytes;
                        report.retainedBytes += result.retainedBytes - state.bytes;
                        if (result.blocked)
                            blocked.insert(candidate.job.downloadId);
                    });
            } catch (const std::exception&) {
                blocked.insert(candidate.job.downloadId);
                report.complete = false;
            }
        }
    } catch (const std::exception&) {
        report.complete = false;
    }
    // Standard exceptions end in the catch above, so the flag is cleared after a failed sweep too;
    // otherwise no later sweep could start.
    m_running = false;
    // The set holds download ids, so a job blocked in both passes counts once.
    report.blockedJobs = int(blocked.size());
    if (report.blockedJobs != 0 || report.retainedBytes > m_options.budgetBytes)
        report.complete = false;
    if (m_options.onReport)
        m_options.onReport(report);
    co_return report;
}

} // namespace korvel
