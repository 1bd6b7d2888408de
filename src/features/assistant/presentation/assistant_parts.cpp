/*
 * Checks that the assistant's parts are complete and wraps the clock and the counted-text lookup
 * for its models.
 */
#include "features/assistant/presentation/assistant_parts.h"

#include "core/platform/clock.h"

#include <stdexcept>

namespace korvel {

void AssistantParts::require() const
{
    // Stops at the first missing part in the order below, so the message names just one.
    const auto need = [](bool present, const char* name) {
        if (!present)
            throw std::invalid_argument(std::string("the assistant needs its ") + name);
    };
    need(bool(desk), "desk");
    need(bool(toasts), "toasts");
    need(bool(clipboard), "clipboard");
    need(bool(timers), "timers");
    need(bool(clock), "clock");
    need(bool(formatters), "formatters");
    need(bool(counted), "counted texts");
}

QDateTime AssistantParts::now() const { return toLocalDateTime(clock->now()); }

QString AssistantParts::countedText(const QString& key, qint64 count) const
{
    // The count goes in as a number and also as text for the count placeholder.
    return counted(key, count, {{QStringLiteral("count"), QString::number(count)}});
}

} // namespace korvel
