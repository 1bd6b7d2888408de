#pragma once

#include "core/utils/json.h"

#include <QSet>
#include <QString>
#include <QUrl>

namespace korvel::browser {

inline constexpr qint64 kMaxReleaseSequence = 9007199254740991LL; // 2^53 - 1

// An integer (not a real) from low to high, both included.
bool isJsonIntegerIn(const Json& value, qint64 low, qint64 high);
bool isReleaseVersion(const QString& text);
bool isReleaseSequence(const Json& value);

// An https URL without user information, fragment or a port other than 443.
bool isPlainHttpsUrl(const QUrl& url);

// A release manifest whose signature has been checked.
struct KorvelBrowserArtifactManifest {
    QString version;
    qint64 releaseSequence = 0;
    QUrl downloadUrl;
    QString sha256; // lower case
    qint64 sizeBytes = 0;

    // Throws BrowserReleaseError.
    static KorvelBrowserArtifactManifest fromJson(const Json& payload, const QSet<QString>& allowedHosts,
                                                  const QUrl& manifestUrl);
};

} // namespace korvel::browser
