#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The text stored on a gallery row that failed again: the first failure is
// kept beside the latest, so a retry never hides why the download first broke.
QString galleryFailureMessage(const std::optional<QString>& previous, const QString& latest);

} // namespace korvel
