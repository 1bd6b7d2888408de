#pragma once

#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <exception>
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
// What a failed gallery-dl run hands its caller: its own errors and a cancel
// as they are, a timeout as `timedOut`, anything else as an unknown failure
// whose text starts with `context` and carries no proxy credentials.
std::exception_ptr runFailure(const std::exception_ptr& error, const GalleryDlException& timedOut,
                              const QString& context, const std::optional<QString>& proxyUrl);
// At most `max` UTF-16 units, ending in "..." when cut.
QString truncate(const QString& text, int max);

} // namespace korvel::GalleryDlErrors
