#pragma once

#include "features/download_runtime/data/direct_download/native_download_daemon.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

class TimerSource;

// The long-poll stream of daemon projections: each good read is handed on
// and the next asks for what follows it; a failed read hands on a
// disconnected projection with the last good jobs and sequence, and the
// next read waits a back-off of 250 ms doubling up to 5 s.
class DaemonProjectionFeed final : public std::enable_shared_from_this<DaemonProjectionFeed> {
public:
    static constexpr std::chrono::milliseconds kLongPoll{25000};
    static constexpr std::chrono::milliseconds kFirstBackoff{250};
    static constexpr std::chrono::milliseconds kMaxBackoff{5000};

    using Read = std::function<QCoro::Task<NativeDownloadDaemonProjection>(qint64 afterSequence,
                                                                           std::chrono::milliseconds wait)>;
    using Listener = std::function<void(const NativeDownloadDaemonProjection&)>;

    // Starts reading at once; the feed runs until cancelled.
    static std::shared_ptr<DaemonProjectionFeed> start(Read read, std::shared_ptr<TimerSource> timers,
                                                       Listener listener);
    // Ends the loop after the read or wait in progress; nothing more is handed on.
    void cancel() { m_cancelled = true; }

    static std::chrono::milliseconds nextBackoff(std::chrono::milliseconds current);

private:
    DaemonProjectionFeed(Read read, std::shared_ptr<TimerSource> timers, Listener listener);
    QCoro::Task<> run();

    Read m_read;
    std::shared_ptr<TimerSource> m_timers;
    Listener m_listener;
    bool m_cancelled = false;
};

} // namespace korvel
