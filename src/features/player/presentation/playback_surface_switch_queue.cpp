/*
 * Chains overlay switches through latches: each call puts its own latch in as the tail and waits
 * on the one it took out, so turns follow the order of the calls. Whether a task still runs is
 * decided by its ticket, and only when its turn comes.
 */
#include "features/player/presentation/playback_surface_switch_queue.h"

#include "core/errors/result.h"
#include "core/utils/process/latch.h"

namespace korvel {

PlaybackSurfaceSwitchQueue::PlaybackSurfaceSwitchQueue()
    : m_shared(std::make_shared<Shared>())
{
}

QCoro::Task<PlaybackSurfaceRouteOutcome> PlaybackSurfaceSwitchQueue::schedule(Task task, OnError onError)
{
    const quint64 ticket = ++m_shared->counter;
    std::shared_ptr<Latch> previous = std::exchange(m_shared->tail, std::make_shared<Latch>());
    return run(m_shared, ticket, std::move(previous), m_shared->tail, std::move(task), std::move(onError));
}

QCoro::Task<PlaybackSurfaceRouteOutcome>
PlaybackSurfaceSwitchQueue::run(std::shared_ptr<Shared> shared, quint64 ticket, std::shared_ptr<Latch> previous,
                                std::shared_ptr<Latch> done, Task task, OnError onError)
{
    if (previous) {
        auto waiting = previous->wait();
        co_await std::move(waiting);
    }
    PlaybackSurfaceRouteOutcome outcome = PlaybackSurfaceRouteOutcome::superseded;
    // With 2 and 3 scheduled while ticket 1 runs, 2 finds the counter at 3 and is skipped; then 3
    // runs.
    if (shared->counter == ticket) {
        auto running = caught(task());
        const Result<bool> ran = co_await std::move(running);
        if (ran.isSuccess()) {
            outcome = ran.dataOrThrow() ? PlaybackSurfaceRouteOutcome::routed : PlaybackSurfaceRouteOutcome::unavailable;
        } else {
            outcome = PlaybackSurfaceRouteOutcome::failed;
            if (onError)
                onError(ran.exceptionOrNull());
        }
    }
    // Skipped and failed turns open their latch too, or the next switch would wait forever.
    done->open();
    co_return outcome;
}

} // namespace korvel
