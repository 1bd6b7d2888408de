#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Facts read out of a failure text for failure telemetry, reported under
// "format_protocol" and "http_status_code" when present.
namespace TelemetryMetadataKeys {
std::optional<QString> extractFormatProtocol(const QString& text);
std::optional<int> extractHttpStatusCode(const QString& text);
} // namespace TelemetryMetadataKeys

} // namespace korvel
