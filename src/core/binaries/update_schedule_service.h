#pragma once

#include <memory>

namespace korvel {

class Clock;
class ToolPreferences;

// Two hours between automatic yt-dlp update checks, kept across restarts.
class UpdateScheduleService final {
public:
    UpdateScheduleService(std::shared_ptr<ToolPreferences> preferences, std::shared_ptr<const Clock> clock);

    bool shouldCheckForUpdate() const;
    void recordCheckTime();

private:
    std::shared_ptr<ToolPreferences> m_preferences;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel
