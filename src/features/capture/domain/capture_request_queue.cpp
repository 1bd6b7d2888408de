/*
 * Chains requests without a list: each run puts its own turn at the shared tail and waits for the
 * turn it displaced. Nothing locks the tail, so calls must come from one thread.
 */
#include "features/capture/domain/capture_request_queue.h"

#include <QCoroSignal>

namespace korvel {

// One queued request: done once its action has finished.
class CaptureQueueTurn final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    void complete()
    {
        done = true;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

CaptureRequestQueue::CaptureRequestQueue() = default;

CaptureRequestQueue::~CaptureRequestQueue() = default;

QCoro::Task<std::shared_ptr<CaptureQueueTurn>> CaptureRequestQueue::waitForTurn(std::shared_ptr<State> state)
{
    const std::shared_ptr<CaptureQueueTurn> previous = std::exchange(state->tail, std::make_shared<CaptureQueueTurn>());
    const std::shared_ptr<CaptureQueueTurn> mine = state->tail;
    // A finished turn does not signal again, so waiting for it would never end.
    if (previous && !previous->done)
        co_await qCoro(previous.get(), &CaptureQueueTurn::finished);
    co_return mine;
}

void CaptureRequestQueue::finish(State& state, const std::shared_ptr<CaptureQueueTurn>& turn)
{
    // Only the last turn empties the tail, which idle reads; otherwise a later request is still
    // chained.
    if (state.tail == turn)
        state.tail.reset();
    turn->complete();
}

QCoro::Task<> CaptureRequestQueue::run(std::function<QCoro::Task<>()> action)
{
    const std::shared_ptr<State> state = m_state;
    auto turn = waitForTurn(state);
    const std::shared_ptr<CaptureQueueTurn> mine = co_await std::move(turn);
    // The error is held until finish has run, or the next request would wait forever.
    const Caught<void> ran = co_await caught(hookTask(std::move(action)));
    finish(*state, mine);
    if (ran.isFailure())
        std::rethrow_exception(ran.exceptionOrNull());
}

} // namespace korvel

#include "capture_request_queue.moc"
#include "core/errors/result.h"
