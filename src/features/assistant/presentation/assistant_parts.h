#pragma once

#include "core/utils/format/formatters.h"

#include <memory>

namespace korvel {

class AssistantDesk;
class AssistantToasts;
class ClipboardService;
class Clock;
class TimerSource;

// What the assistant's views are made from.
struct AssistantParts {
    std::shared_ptr<AssistantDesk> desk;
    std::shared_ptr<AssistantToasts> toasts;
    std::shared_ptr<ClipboardService> clipboard;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<const Formatters> formatters;
    // The form a counted key takes in the current language.
    CountedTextLookup counted;

    // Throws std::invalid_argument naming a missing part.
    void require() const;
    QDateTime now() const;
    QString countedText(const QString& key, qint64 count) const;
};

} // namespace korvel
