#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace korvel {

// Readers of optional JSON members: absent or null gives none; a member of
// another JSON type throws std::invalid_argument naming the key.
std::optional<QString> optionalText(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
// Any JSON number, truncated.
std::optional<qint64> optionalNumber(const Json& object, const char* key);
// Integers only.
std::optional<qint64> optionalInteger(const Json& object, const char* key);
std::optional<QStringList> optionalTextList(const Json& object, const char* key);
// A date-time text; none when absent, not text or not parsable.
std::optional<QDateTime> parseDateTime(const Json& value);
// ISO 8601 with milliseconds; "Z" for UTC, no suffix for local times.
QString formatDateTime(const QDateTime& time);

Json toJson(const std::optional<QString>& value);
Json toJson(const QStringList& value);

} // namespace korvel
