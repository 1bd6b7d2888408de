#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// The cookie names that prove a signed-in session of a site: at least one of
// `anyOf` when it is given, and every name of `allOf`.
struct AuthMarkerSpec {
    std::optional<QSet<QString>> anyOf;
    QSet<QString> allOf;

    bool matches(const QSet<QString>& names) const;

    // The entry of the sign-in dialog's table by lower-cased platform name.
    static std::optional<AuthMarkerSpec> forPlatform(const QString& platform);
    // Whether the platform has an entry: it can tell a signed-in session
    // from its cookies.
    static bool hasEntry(const QString& platform) { return forPlatform(platform).has_value(); }
};

// The marker rule of a site's cookie snapshot. TikTok's token fallback
// accepts "_waftokenid" where the session cookie is missing, for download
// URLs only.
bool snapshotMarkersPresent(const QString& site, const QSet<QString>& names, bool allowTikTokTokenFallback);

// "__Secure-1PSIDTS" and "__Secure-3PSIDTS" without their partner cookie.
bool isUnpairedCookie(const QString& name, const QSet<QString>& names);

// The sign-in cookies of a platform, for the log and YouTube's usability count.
bool isAuthCookieForPlatform(const QString& platform, const QString& name);

} // namespace korvel
