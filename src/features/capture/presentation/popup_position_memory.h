#pragma once

#include "core/platform/timer_source.h"

#include <QPointF>
#include <memory>

namespace korvel {

class WindowPositionStore;

// Remembers where the user moved the popup. A move the popup makes itself is
// announced first and not saved: the announcement swallows the next move
// notice, or lapses after half a second when none comes.
class PopupPositionMemory final {
public:
    static constexpr auto kSkipLapse = std::chrono::milliseconds(500);

    PopupPositionMemory(std::shared_ptr<WindowPositionStore> store, std::shared_ptr<TimerSource> timers);

    void programMoveStarting();
    void programMoveFailed();
    // Failures to store are of no consequence to the popup.
    QCoro::Task<> windowMoved(QPointF position);

private:
    std::shared_ptr<WindowPositionStore> m_store;
    std::shared_ptr<TimerSource> m_timers;
    bool m_skipNextMove = false;
    std::unique_ptr<TimerSource::Handle> m_lapse;
};

} // namespace korvel
