#pragma once

#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <optional>

namespace korvel::GalleryDlErrors {

// Maps gallery-dl's standard error to its typed failure. Words and status
// codes count only as whole tokens outside links, so an id or a URL that
// happens to hold "401" or "login" does not decide the kind.
GalleryDlException parseError(const QString& stderrText, bool tiktokPhotoWithoutCookies = false);
bool looksLikeTikTokPhotoAuthWall(const QString& lowerText);
// The words login or authentication, or the status 401, outside links.
bool asksForLogin(const QString& text);
// The decisive line of a standard error, or none.
std::optional<QString> extractErrorMessage(const QString& stderrText);
// At most `max` UTF-16 units, ending in "..." when cut.
QString truncate(const QString& text, int max);

} // namespace korvel::GalleryDlErrors
