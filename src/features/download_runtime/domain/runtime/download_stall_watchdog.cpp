/*
 * Samples the active downloads every 30 seconds and counts, for each one, the ticks in a row in
 * which its progress token stayed the same. A watch holds the current standstill in one phase and
 * goes when the phase ends; a job outlives its watches and remembers the longest standstill and
 * what was reported. The visible stalls are derived from the watches alone, so a method that
 * changes them publishes afterwards. Taking the longest standstill closes a download's record, and
 * the free functions at the end turn rows into samples.
 */
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"

#include "features/download_model/domain/services/resolution_filter_utils.h"

namespace korvel {

QString toString(StallPhase phase)
{
    return phase == StallPhase::download ? QStringLiteral("download") : QStringLiteral("encode");
}

namespace {

constexpr qint64 kTickMs = std::chrono::duration_cast<std::chrono::milliseconds>(DownloadStallWatchdog::tick).count();

bool isEncodeStatus(DownloadStatus status)
{
    return status == DownloadStatus::postProcessing || status == DownloadStatus::merging
        || status == DownloadStatus::remuxing || status == DownloadStatus::converting;
}

} // namespace

DownloadStallWatchdog::DownloadStallWatchdog(std::shared_ptr<TimerSource> timers, std::shared_ptr<const Clock> clock)
    : m_timers(std::move(timers))
    , m_clock(std::move(clock))
{
}

DownloadStallWatchdog::~DownloadStallWatchdog() = default;

void DownloadStallWatchdog::attach(ReportCallback recovered, ReportCallback stalled, Samples samples)
{
    m_recovered = std::move(recovered);
    m_stalled = std::move(stalled);
    m_samples = std::move(samples);
}

void DownloadStallWatchdog::detach()
{
    m_recovered = {};
    m_stalled = {};
    m_samples = {};
    // This also drops the watches and tells the listeners that no stall is left. The report
    // callbacks are already empty by now, so detaching sends no telemetry.
    setActive(false);
    m_jobs.clear();
}

void DownloadStallWatchdog::setActive(bool active)
{
    if (m_life.ended())
        return;
    if (active) {
        // Activating twice keeps the running timer; a new one would put off the next tick.
        if (!m_timer)
            m_timer = m_timers->periodic(tick, [this] { runTick(); });
        return;
    }
    m_timer.reset();
    // Only the watches go. The jobs stay, so a stall reported before a break is not reported again
    // after it.
    if (!m_watches.empty()) {
        m_watches.clear();
        publish();
    }
}

// Tells two cases apart: without a source the list is empty, which lets a tick drop every watch,
// while a source that throws gives none and leaves all counts as they were.
std::optional<std::vector<StallSample>> DownloadStallWatchdog::takeSamples()
{
    if (!m_samples)
        return std::vector<StallSample>{};
    try {
        return m_samples();
    } catch (...) {
        return std::nullopt;
    }
}

void DownloadStallWatchdog::report(const ReportCallback& callback, const Job& job, StallPhase phase,
                                   const Watch* window)
{
    if (!callback)
        return;
    // The duration comes from the job's reported ticks: 10 ticks of 30 s give 300000 ms.
    // Recoveries pass no window and so carry no quality group.
    const StallReport stallReport{job.jobKey, phase, kTickMs * job.reportedTicks,
                                  window ? window->qualityBucket : std::nullopt};
    try {
        callback(stallReport);
    } catch (...) {
        // A failing telemetry callback must not stop the watchdog.
    }
}

void DownloadStallWatchdog::recover(Job& job, StallPhase phase)
{
    // A recovery is told only after a reported stall, and once per job. It names the phase that
    // stalled, even if the progress came in a later one.
    if (!job.reported || job.recovered)
        return;
    job.recovered = true;
    report(m_recovered, job, job.reportedPhase.value_or(phase), nullptr);
}

void DownloadStallWatchdog::runTick()
{
    if (m_life.ended())
        return;
    const auto samples = takeSamples();
    if (!samples)
        return;
    std::set<qint64> seen;
    for (const auto& sample : *samples) {
        seen.insert(sample.downloadId);
        auto jobIt = m_jobs.find(sample.downloadId);
        // Another job key under the same id is a new job: its counts begin at zero and it may
        // report a stall of its own.
        if (jobIt == m_jobs.end() || jobIt->second.jobKey != sample.jobKey)
            jobIt = m_jobs.insert_or_assign(sample.downloadId, Job{sample.jobKey}).first;
        Job& job = jobIt->second;

        const auto windowIt = m_watches.find(sample.downloadId);
        if (windowIt != m_watches.end() && windowIt->second.phase == sample.phase
            && windowIt->second.jobKey == sample.jobKey) {
            Watch& window = windowIt->second;
            if (sample.qualityBucket)
                window.qualityBucket = sample.qualityBucket;
            if (sample.token == window.token) {
                ++window.ticks;
                job.longestTicks = std::max(job.longestTicks, window.ticks);
                // The reported length keeps growing until the recovery, which then tells the whole
                // standstill: reported at 10 ticks and moving again after 14, it gives 420000 ms.
                if (job.reported && !job.recovered)
                    job.reportedTicks = std::max(job.reportedTicks, window.ticks);
                if (window.ticks >= stallThreshold && !job.reported) {
                    job.reported = true;
                    job.reportedPhase = window.phase;
                    job.reportedTicks = window.ticks;
                    report(m_stalled, job, window.phase, &window);
                }
            } else {
                window.token = sample.token;
                window.ticks = 0;
                // Progress also undoes a dismissal, so a later standstill of the same download
                // becomes visible again.
                window.dismissed = false;
                recover(job, window.phase);
            }
            continue;
        }
        // A phase change counts as progress.
        if (windowIt != m_watches.end() && windowIt->second.phase != sample.phase)
            recover(job, windowIt->second.phase);
        // The first sample only sets the token to compare with and counts no tick. The threshold
        // of 10 is thus reached on the eleventh sample, five minutes after the first.
        m_watches.insert_or_assign(sample.downloadId,
                                   Watch{sample.jobKey, sample.phase, sample.token, 0, false, sample.qualityBucket});
    }
    // A download that gave no sample loses its watch but keeps its job, so its longest standstill
    // is still known at completion.
    std::erase_if(m_watches, [&](const auto& entry) { return !seen.contains(entry.first); });
    publish();
}

void DownloadStallWatchdog::publish()
{
    if (m_life.ended())
        return;
    Stalls next;
    for (const auto& [id, window] : m_watches)
        if (window.ticks >= stallThreshold && !window.dismissed)
            next.emplace(id, DownloadStall{id, window.phase, window.ticks, tick});
    // Stalls compare by their ticks too, so listeners hear of a lasting stall on each tick, but
    // not of a publish that changes nothing.
    if (next == m_stalls)
        return;
    m_stalls = std::move(next);
    m_listeners.notify(m_stalls);
}

// Takes a stall off the display soon after progress resumes, without waiting for the next tick. It
// only clears or resets watches and never adds a tick, so calling it often cannot bring a stall
// closer.
void DownloadStallWatchdog::recheckVisible()
{
    if (m_life.ended() || m_stalls.empty())
        return;
    const Instant now = m_clock->now();
    // A clock that went backwards starts a fresh interval rather than blocking rechecks.
    if (m_lastRecheck && now >= *m_lastRecheck && now - *m_lastRecheck < recheckInterval)
        return;
    // Set before the samples are taken, so a failing source is held to the same interval.
    m_lastRecheck = now;
    const auto samples = takeSamples();
    if (!samples)
        return;
    std::map<qint64, const StallSample*> byId;
    for (const auto& sample : *samples)
        byId[sample.downloadId] = &sample;
    bool changed = false;
    // Walks a copy, because a publish replaces the member map.
    const Stalls published = m_stalls;
    for (const auto& [id, stall] : published) {
        const auto windowIt = m_watches.find(id);
        if (windowIt == m_watches.end())
            continue;
        Watch& window = windowIt->second;
        const auto sampleIt = byId.find(id);
        if (sampleIt == byId.end() || sampleIt->second->phase != window.phase) {
            m_watches.erase(windowIt);
            changed = true;
            continue;
        }
        if (sampleIt->second->token == window.token)
            continue;
        window.token = sampleIt->second->token;
        window.ticks = 0;
        window.dismissed = false;
        changed = true;
        if (const auto jobIt = m_jobs.find(id); jobIt != m_jobs.end())
            recover(jobIt->second, window.phase);
    }
    if (changed)
        publish();
}

void DownloadStallWatchdog::syncStatuses(const std::map<qint64, DownloadStatus>& statuses)
{
    if (m_life.ended() || m_watches.empty())
        return;
    bool removed = false;
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        const auto statusIt = statuses.find(it->first);
        const std::optional<DownloadStatus> status =
            statusIt == statuses.end() ? std::nullopt : std::optional(statusIt->second);
        const StallPhase phase = it->second.phase;
        // A watch lives only while the row's status fits its phase. Moving between the encode
        // statuses, such as from merging to converting, keeps it and its ticks.
        const bool stays = status
            && ((phase == StallPhase::download && *status == DownloadStatus::downloading)
                || (phase == StallPhase::encode && isEncodeStatus(*status)));
        if (stays) {
            ++it;
            continue;
        }
        const qint64 id = it->first;
        it = m_watches.erase(it);
        removed = true;
        // A transfer that completed or went on to encoding must have moved again, so it counts as
        // a recovery. Any other status, or a row that is missing, ends the watch without one.
        const bool transferFinished = status && (*status == DownloadStatus::completed || isEncodeStatus(*status));
        if (phase == StallPhase::download && transferFinished)
            if (const auto jobIt = m_jobs.find(id); jobIt != m_jobs.end())
                recover(jobIt->second, phase);
    }
    if (removed)
        publish();
}

void DownloadStallWatchdog::retainOnly(const std::set<qint64>& ids)
{
    const size_t windows = m_watches.size();
    std::erase_if(m_jobs, [&](const auto& entry) { return !ids.contains(entry.first); });
    std::erase_if(m_watches, [&](const auto& entry) { return !ids.contains(entry.first); });
    // Listeners see only the watches, so dropping jobs alone needs no publish.
    if (m_watches.size() != windows)
        publish();
}

// Removes the download's job and watch and gives its longest standstill, so a second call gives 0.
// Standstills too short to be reported count as well: 3 ticks give 90000 ms. A stall still open is
// reported as recovered from the copies.
qint64 DownloadStallWatchdog::takeMaxStallMs(qint64 downloadId)
{
    std::optional<Job> job;
    if (const auto it = m_jobs.find(downloadId); it != m_jobs.end()) {
        job = it->second;
        m_jobs.erase(it);
    }
    std::optional<Watch> window;
    if (const auto it = m_watches.find(downloadId); it != m_watches.end()) {
        window = it->second;
        m_watches.erase(it);
        publish();
    }
    if (!job)
        return 0;
    if (window)
        recover(*job, window->phase);
    // Covers a job whose watch is already gone. After the call above it does nothing, since the
    // copy is then marked as recovered.
    recover(*job, StallPhase::download);
    return kTickMs * job->longestTicks;
}

void DownloadStallWatchdog::keepWaiting(qint64 downloadId)
{
    if (const auto it = m_watches.find(downloadId); it != m_watches.end()) {
        // Hides the stall until the token changes; the ticks go on counting for the job's longest
        // standstill.
        it->second.dismissed = true;
        publish();
    }
}

void DownloadStallWatchdog::endWindow(qint64 downloadId)
{
    // The job stays, unlike in `forget`, so the standstill is still part of the final figure.
    if (m_watches.erase(downloadId))
        publish();
}

void DownloadStallWatchdog::forget(qint64 downloadId)
{
    m_jobs.erase(downloadId);
    if (m_watches.erase(downloadId))
        publish();
}

std::set<qint64> DownloadStallWatchdog::trackedIds() const
{
    std::set<qint64> ids;
    for (const auto& entry : m_jobs)
        ids.insert(entry.first);
    for (const auto& entry : m_watches)
        ids.insert(entry.first);
    return ids;
}

void DownloadStallWatchdog::dispose()
{
    // Ended first, so a later activation cannot start a new timer.
    m_life.end();
    m_timer.reset();
    m_listeners.clear();
}

std::optional<QString> stallQualityBucket(const DownloadEntity& download)
{
    const QString label = download.qualityLabel.value_or(QString()).toLower();
    static const QStringList audioWords = {QStringLiteral("audio"), QStringLiteral("mp3"), QStringLiteral("m4a"),
                                           QStringLiteral("aac"),   QStringLiteral("opus"), QStringLiteral("flac"),
                                           QStringLiteral("wav")};
    // Audio words are looked for before a height, so a label that holds both counts as audio.
    for (const auto& word : audioWords)
        if (label.contains(word))
            return QStringLiteral("audio");
    const auto height = QualityResolutionParser::parseHeight(label);
    if (!height)
        return std::nullopt;
    // Tested from the top down, so heights between the steps fall to the lower group: 1600 gives
    // "1440", 1200 gives "1080" and 900 gives "<=720".
    if (*height >= 2160)
        return QStringLiteral("2160+");
    if (*height >= 1440)
        return QStringLiteral("1440");
    if (*height < 1080)
        return QStringLiteral("<=720");
    return QStringLiteral("1080");
}

std::vector<StallSample> stallSamplesFor(const DownloadRecords& downloads, const StallSampleSources& sources)
{
    std::vector<StallSample> samples;
    for (const auto& row : downloads) {
        // A row waiting for a slot or in recovery is not expected to move; without a sample its
        // standstill is not counted.
        if (sources.awaitingSlotIds.contains(row.id) || sources.youTubeRecoveryIds.contains(row.id))
            continue;
        const QString jobKey = sources.jobKey ? sources.jobKey(row) : QString::number(row.id);
        if (row.status == DownloadStatus::downloading) {
            if ((sources.isLivePlan && sources.isLivePlan(row)) || row.canStopAndSaveLiveRecording())
                continue;
            const auto live = sources.liveSnapshot ? sources.liveSnapshot(row.id) : std::nullopt;
            const DownloadProgressSnapshot snapshot = live.value_or(DownloadProgressSnapshot::fromDownload(row));
            // With all bytes received there is no transfer left to watch. A total below 1 is not
            // taken as finished.
            if (snapshot.totalBytes >= 1 && snapshot.downloadedBytes >= snapshot.totalBytes)
                continue;
            samples.push_back({row.id, jobKey, StallPhase::download, snapshot, stallQualityBucket(row)});
        } else if (isEncodeStatus(row.status)) {
            if (sources.awaitingOutputPermitIds.contains(row.id))
                continue;
            const auto progress = sources.encodeProgress ? sources.encodeProgress(row.id) : std::nullopt;
            // Encoding is watched only from its first report until 99 percent.
            if (!progress || progress->fraction >= 0.99)
                continue;
            // The token is the time of the report, so a new report counts as progress even if the
            // fraction is unchanged.
            samples.push_back({row.id, jobKey, StallPhase::encode, progress->reportedAt, stallQualityBucket(row)});
        }
    }
    return samples;
}

} // namespace korvel
