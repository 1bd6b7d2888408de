#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "features/download_runtime/domain/runtime/download_stall.h"
#include "features/download_runtime/domain/runtime/listener_list.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace korvel {

// Notices downloads whose progress has not moved for five minutes, while
// transferring or while encoding; publishes them, reports each stalled job
// once and its recovery once, and tells the longest standstill at completion.
class DownloadStallWatchdog final {
public:
    static constexpr std::chrono::seconds tick{30};
    static constexpr int stallThreshold = 10;
    static constexpr std::chrono::milliseconds recheckInterval{500};

    using Samples = std::function<std::vector<StallSample>()>;
    using ReportCallback = std::function<void(const StallReport&)>;
    using Stalls = std::map<qint64, DownloadStall>;

    DownloadStallWatchdog(std::shared_ptr<TimerSource> timers, std::shared_ptr<const Clock> clock);
    ~DownloadStallWatchdog();

    void attach(ReportCallback recovered, ReportCallback stalled, Samples samples);
    void detach();
    void setActive(bool active);
    void runTick();
    void recheckVisible();
    void syncStatuses(const std::map<qint64, DownloadStatus>& statuses);
    void retainOnly(const std::set<qint64>& ids);
    qint64 takeMaxStallMs(qint64 downloadId);
    void keepWaiting(qint64 downloadId);
    void endWindow(qint64 downloadId);
    void forget(qint64 downloadId);
    void dispose();

    const Stalls& stalls() const { return m_stalls; }
    // The ids with a job or a window: the only ones `retainOnly` and
    // `syncStatuses` can change, so a caller may pass just these.
    std::set<qint64> trackedIds() const;
    int addStallsListener(std::function<void(const Stalls&)> listener) { return m_listeners.add(std::move(listener)); }
    void removeStallsListener(int token) { m_listeners.remove(token); }

private:
    struct Watch {
        QString jobKey;
        StallPhase phase;
        StallProgressToken token;
        int ticks = 0;
        bool dismissed = false;
        std::optional<QString> qualityBucket;
    };
    struct Job {
        QString jobKey;
        int longestTicks = 0;
        bool reported = false;
        bool recovered = false;
        std::optional<StallPhase> reportedPhase;
        int reportedTicks = 0;
    };

    std::optional<std::vector<StallSample>> takeSamples();
    void report(const ReportCallback& callback, const Job& job, StallPhase phase, const Watch* window);
    void recover(Job& job, StallPhase phase);
    void publish();

    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<const Clock> m_clock;
    std::optional<Instant> m_lastRecheck;
    Samples m_samples;
    ReportCallback m_stalled;
    ReportCallback m_recovered;
    std::unique_ptr<TimerSource::Handle> m_timer;
    // Ends at dispose().
    LifetimeScope m_life;
    std::map<qint64, Watch> m_watches;
    std::map<qint64, Job> m_jobs;
    Stalls m_stalls;
    ListenerList<const Stalls&> m_listeners;
};

// The quality group a stall is reported under: "audio", "2160+", "1440",
// "1080", "<=720", or none.
std::optional<QString> stallQualityBucket(const DownloadEntity& download);

struct EncodeProgress {
    Instant reportedAt;
    double fraction = 0;
};

// What the stall samples are read from; the owner binds each to its source.
struct StallSampleSources {
    std::function<std::optional<EncodeProgress>(qint64 id)> encodeProgress;
    std::function<std::optional<DownloadProgressSnapshot>(qint64 id)> liveSnapshot;
    // Whether the row's stored plan is a live stream (or one recorded from its start).
    std::function<bool(const DownloadEntity&)> isLivePlan;
    std::function<QString(const DownloadEntity&)> jobKey;
    std::set<qint64> youTubeRecoveryIds;
    std::set<qint64> awaitingOutputPermitIds;
    std::set<qint64> awaitingSlotIds;
};

std::vector<StallSample> stallSamplesFor(const DownloadRecords& downloads, const StallSampleSources& sources);

} // namespace korvel
