#pragma once

#include "core/utils/format/formatters.h"

#include <QString>
#include <optional>

namespace korvel {

// The hint for a download that failed for lack of disk space: how much was
// needed and free where, when the stored failure says so; else the generic
// disk-full hint.
QString diskFullHintFor(const std::optional<QString>& storedErrorMessage, const NamedTextLookup& tr);

} // namespace korvel
