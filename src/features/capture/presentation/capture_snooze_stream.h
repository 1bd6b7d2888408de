#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "features/capture/domain/capture_preferences.h"

#include <QObject>
#include <memory>

namespace korvel {

class CaptureService;

// The current snooze for the settings card: the service's state, and the
// inactive state once a timed snooze's end has passed, which the service
// itself never announces.
class CaptureSnoozeStream final : public QObject {
    Q_OBJECT
public:
    CaptureSnoozeStream(std::shared_ptr<CaptureService> service, std::shared_ptr<const Clock> clock,
                        std::shared_ptr<TimerSource> timers, QObject* parent = nullptr);

    const SnoozeState& state() const { return m_state; }

Q_SIGNALS:
    void stateChanged(const SnoozeState& state);

private:
    void send(const SnoozeState& state);

    std::shared_ptr<CaptureService> m_service;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_expiry;
    SnoozeState m_state;
};

} // namespace korvel
