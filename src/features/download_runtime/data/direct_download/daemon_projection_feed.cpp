/*
 * Keeps a listener supplied with daemon state through one coroutine loop that reads, reports and
 * reads again. start launches run, which holds the latest projection and the back-off as locals.
 * cancel only sets a flag, which the loop checks after each await.
 */
#include "features/download_runtime/data/direct_download/daemon_projection_feed.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/detach.h"

#include <algorithm>

namespace korvel {

DaemonProjectionFeed::DaemonProjectionFeed(Read read, std::shared_ptr<TimerSource> timers, Listener listener)
    : m_read(std::move(read))
    , m_timers(std::move(timers))
    , m_listener(std::move(listener)) {}

std::shared_ptr<DaemonProjectionFeed>
DaemonProjectionFeed::start(Read read, std::shared_ptr<TimerSource> timers, Listener listener) {
    // The constructor is private, so make_shared cannot reach it. The shared pointer must exist
    // before run calls shared_from_this.
    std::shared_ptr<DaemonProjectionFeed> feed(
        new DaemonProjectionFeed(std::move(read), std::move(timers), std::move(listener)));
    detach(feed->run(), nullptr);
    return feed;
}

std::chrono::milliseconds DaemonProjectionFeed::nextBackoff(std::chrono::milliseconds current) {
    // 250 ms becomes 500 ms; 4000 ms would become 8000 ms and is cut to 5000 ms.
    return std::clamp(current * 2, kFirstBackoff, kMaxBackoff);
}

QCoro::Task<> DaemonProjectionFeed::run() {
    // The loop keeps the feed alive until it is cancelled.
    auto self = shared_from_this();
    NativeDownloadDaemonProjection current = NativeDownloadDaemonProjection::disconnected();
    std::chrono::milliseconds backoff = kFirstBackoff;
    while (!m_cancelled) {
        const Caught<NativeDownloadDaemonProjection> read = co_await caught(m_read(current.lastSequence, kLongPoll));
        // A cancel during the read drops its result, good or failed.
        if (m_cancelled) {
            break;
        }
        if (read.isSuccess()) {
            current = read.dataOrThrow();
            m_listener(current);
            backoff = kFirstBackoff;
            continue;
        }
        appLogger().debug(QStringLiteral("[QZD] Shadow projection disconnected: ") + errorText(read.exceptionOrNull()));
        current = NativeDownloadDaemonProjection::disconnected(current.jobs, current.lastSequence);
        m_listener(current);
        auto waiting = m_timers->delay(backoff);
        co_await std::move(waiting);
        backoff = nextBackoff(backoff);
    }
}

} // namespace korvel
