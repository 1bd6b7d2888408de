#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace korvel::browser {

enum class DirectMediaType { image, subtitle, audio, video };

// The rules a direct file of the companion browser passes before it becomes
// a row: plain web addresses only, a safe file name, and cookies sent only
// where a browser would send them.
namespace DirectFileRequest {

// http or https with a host, without user information or fragment.
bool isSafeDirectUrl(const QString& text);
// By the extension, in lower case; none for any other or no extension.
std::optional<DirectMediaType> directMediaTypeForFilename(const QString& name);
// From "filename", else "title", else the address's last path segment;
// sanitised, "download" when nothing is left. Throws JsonFieldTypeError for
// a member that is no text.
QString directFilenameForPayload(const Json& payload);
// The Cookie header a browser would send to `url` from its cookie list:
// host and domain matching, path prefixes, secure cookies over https only,
// expired cookies left out. None when no cookie passes.
std::optional<QString> directCookieHeaderForUrl(const Json& cookies, const QString& url, Instant now);

} // namespace DirectFileRequest

} // namespace korvel::browser
