#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Whether an optional setting says nothing: unset, empty or only white space.
inline bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace korvel
