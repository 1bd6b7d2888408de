/*
 * Holds a periodic timer's handle only while active, and emits `tick` from it.
 */
#include "features/download_list/presentation/processing_ticker.h"

namespace korvel {

ProcessingTicker::ProcessingTicker(std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_timers(std::move(timers)) {}

ProcessingTicker::~ProcessingTicker() = default;

void ProcessingTicker::sync(bool active) {
    if (!active) {
        m_timer.reset();
        return;
    }
    // A repeated active call keeps the existing timer, so frequent rebuilds cannot keep postponing
    // the next tick.
    if (!m_timer)
        m_timer = m_timers->periodic(interval, [this] { Q_EMIT tick(); });
}

} // namespace korvel
