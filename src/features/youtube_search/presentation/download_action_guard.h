#pragma once

#include "core/platform/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

// Lets a download control start its action once, then refuses for a fixed
// window so a double click never starts the same download twice. The window
// is time alone: it does not wait for the download.
class DownloadActionGuard final {
public:
    static constexpr std::chrono::seconds kCooldown{2};

    explicit DownloadActionGuard(std::shared_ptr<TimerSource> timers, Microseconds cooldown = kCooldown);

    // True when `action` ran. An action that throws frees the guard at once
    // and the exception reaches the caller.
    bool tryRun(const std::function<void()>& action, std::function<void(bool busy)> onBusyChanged);
    // Ends the window without telling anyone; the owner is going away.
    void dispose();

private:
    std::shared_ptr<TimerSource> m_timers;
    Microseconds m_cooldown;
    bool m_busy = false;
    std::unique_ptr<TimerSource::Handle> m_resetTimer;
};

} // namespace korvel
