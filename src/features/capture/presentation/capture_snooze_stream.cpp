/*
 * Passes on each snooze state of the service and keeps at most one timer, for the end of the
 * latest one, so listeners hear of the expiry too.
 */
#include "features/capture/presentation/capture_snooze_stream.h"

#include "features/capture/presentation/capture_service.h"

namespace korvel {

CaptureSnoozeStream::CaptureSnoozeStream(std::shared_ptr<CaptureService> service, std::shared_ptr<const Clock> clock,
                                         std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_clock(std::move(clock)), m_timers(std::move(timers)) {
    connect(m_service.get(), &CaptureService::snoozeChanged, this, &CaptureSnoozeStream::send);
    send(m_service->snoozeState());
}

void CaptureSnoozeStream::send(const SnoozeState& state) {
    m_expiry.reset();
    m_state = state;
    Q_EMIT stateChanged(m_state);
    const Instant now = m_clock->now();
    if (!state.endsAt || !state.isActive(now))
        return;
    // Should the timer fire while the clock still counts the snooze as active, the same state is
    // sent again and a new timer covers the rest.
    m_expiry = m_timers->singleShot(std::chrono::duration_cast<Microseconds>(*state.endsAt - now), [this, state] {
        send(state.isActive(m_clock->now()) ? state : SnoozeState::inactive);
    });
}

} // namespace korvel
