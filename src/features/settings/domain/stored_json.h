#pragma once

#include "core/utils/json_fields.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace korvel {

// A date-time text; none when absent, not text or not parsable.
std::optional<QDateTime> parseDateTime(const Json& value);
// ISO 8601 with milliseconds; "Z" for UTC, no suffix for local times.
QString formatDateTime(const QDateTime& time);

Json toJson(const std::optional<QString>& value);
Json toJson(const QStringList& value);

} // namespace korvel
