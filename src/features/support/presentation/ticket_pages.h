#pragma once

#include <memory>

namespace korvel {

class Clock;
class Formatters;
class SupportScreenActions;
class SupportTicketDesk;
class TimerSource;

// What the tickets list and a ticket's chat are made from.
struct TicketPageParts {
    std::shared_ptr<SupportTicketDesk> desk;
    std::shared_ptr<SupportScreenActions> actions;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;

    // Throws std::invalid_argument naming a missing part.
    void require() const;
    // Dates and relative times in the current language, on this clock.
    std::shared_ptr<const Formatters> formatters() const;
};

} // namespace korvel
