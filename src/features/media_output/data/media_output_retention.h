#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

struct MediaRetentionJob {
    qint64 downloadId = 0;
    QString workspace;
    Instant updatedAt;
    bool active = false;
};

struct MediaRetentionReport {
    qint64 reclaimedBytes = 0;
    qint64 retainedBytes = 0;
    int blockedJobs = 0;
    bool complete = true;
};

// Sweeps the journals of settled downloads at start and every 900 s: scratch
// goes at once; a journal is retired once it is a day old, delivered, or over
// the byte budget, oldest first.
class MediaOutputRetention final : public std::enable_shared_from_this<MediaOutputRetention> {
public:
    static constexpr std::chrono::seconds kInterval{900};
    static constexpr std::chrono::seconds kRetireAfter{86'400};

    struct Options {
        std::function<QCoro::Task<QList<MediaRetentionJob>>()> loadJobs;
        std::function<QCoro::Task<bool>(MediaRetentionJob)> isEligible;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        qint64 budgetBytes = 10'000'000'000;
        std::function<void(const MediaRetentionReport&)> onReport;
    };

    static std::shared_ptr<MediaOutputRetention> create(Options options);

    void start();
    QCoro::Task<MediaRetentionReport> run();
    void dispose();

private:
    explicit MediaOutputRetention(Options options);
    void startSweep();

    Options m_options;
    std::unique_ptr<TimerSource::Handle> m_timer;
    // Names the sweeps it starts and outlives none of them: each holds the service.
    QObject m_context;
    bool m_running = false;
    // Ends at dispose(): a sweep in flight stops at its next step.
    LifetimeScope m_scope;
};

} // namespace korvel
