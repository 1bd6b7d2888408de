#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Whether an optional setting says nothing: unset, empty or only white space.
inline bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// The text without surrounding white space, or `fallback` when that leaves nothing.
inline QString trimmedOr(const std::optional<QString>& text, const QString& fallback = {})
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace korvel
