#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The media URL an automatic clipboard pick-up puts into the URL field, or
// none: nothing new, nothing that looks like media, or the user is typing
// something else.
std::optional<QString> resolveClipboardPickUp(const std::optional<QString>& clipboardText,
                                              const QString& fieldText, bool fieldFocused,
                                              const std::optional<QString>& lastAppliedClipboardText);

} // namespace korvel
