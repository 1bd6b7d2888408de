#pragma once

#include "features/download_submission/domain/url_classification.h"

namespace korvel {

// The host names the site rules name by role.
namespace ShortLinkHosts {
inline constexpr QLatin1StringView kYouTube{"youtu.be"};
inline constexpr QLatin1StringView kTikTokShort{"vm.tiktok.com"};
inline constexpr QLatin1StringView kTikTokShortAlt{"vt.tiktok.com"};
inline constexpr QLatin1StringView kFacebookWatch{"fb.watch"};
} // namespace ShortLinkHosts

// Tells, from the text alone, whether a copied text is a web address of a
// media site and what it points at. Pure: no network, no files, no clock.
class UrlPatternService final {
public:
    UrlClassification classify(const QString& text) const;

    // The trimmed text parses as a URI with a non-empty path segment or a
    // query part (even an empty one).
    static bool pointsAtAnItem(const QString& text);
    // The start offset written as "90", "1m30s" or "1h2m3s"; none for an
    // empty text, a text that reads as zero of every unit, or one that is no
    // such form.
    static std::optional<std::chrono::seconds> parseTimeString(const QString& text);
};

} // namespace korvel
