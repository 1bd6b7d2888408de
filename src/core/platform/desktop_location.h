#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The user's desktop folder; none when it does not exist or is the home
// folder itself (XDG points the desktop at home when none is configured).
std::optional<QString> desktopLocation();

} // namespace korvel
