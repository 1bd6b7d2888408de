#pragma once

#include "core/utils/url/uri.h"

namespace korvel {

// Rewrites every run of percent escapes that is not valid UTF-8: malformed
// sequences become U+FFFD, written again as upper-case escapes. Valid runs and
// all other text stay exactly as they were.
QString repairedQuery(const QString& rawQuery);

// Query readers that never fail on escapes that are not UTF-8.
namespace SafeUriQuery {
QueryMap safeQueryParameters(const Uri& uri);
QueryMapAll safeQueryParametersAll(const Uri& uri);
bool hasReadableQuery(const Uri& uri);
} // namespace SafeUriQuery

namespace SafeUriPath {
QStringList safePathSegments(const Uri& uri);
bool hasReadablePath(const Uri& uri);
} // namespace SafeUriPath

} // namespace korvel
