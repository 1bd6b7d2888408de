#pragma once

#include <QString>

namespace korvel::browser {

// Where the companion browser's releases come from and who signs them; fixed
// when the application is built. Empty values switch the feature off with
// their own codes.
struct KorvelBrowserReleaseSettings {
    QString browserManifestUrl;
    QString browserDownloadHosts; // comma separated
    QString browserUpdateKeyId;
    QString browserUpdatePublicKey; // unpadded base64url, 32 bytes
    QString browserPublisherName;
};

} // namespace korvel::browser
