#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The info JSON of a successful YouTube analysis, kept so the download that
// follows need not analyse the video again.
struct KeptYouTubeRead {
    QString infoJsonPath;
    Instant keptAt;
    // The player clients of the analysis joined with ","; empty when none were named.
    QString extractorClient;
    std::optional<QString> proxyUrl;
    // Drops missing thumbnails from the kept file; ready when no check runs.
    QFuture<void> thumbnailCheck = QtFuture::makeReadyFuture();
};

// When a kept read may stand in for a new analysis. The rules touch no file.
class YouTubeReadReuse final {
public:
    YouTubeReadReuse() = delete;

    static constexpr std::chrono::seconds maxAge{1800};
    static constexpr int maxThumbnailCandidates = 8;

    // "none", "expired" or "mismatch" when the read cannot be used; none when it can.
    static std::optional<QString> unusableReason(const std::optional<KeptYouTubeRead>& read,
                                                 const QString& extractorClient, Instant now,
                                                 const std::optional<QString>& proxyUrl);
    // A finished on-demand video with formats.
    static bool worthKeeping(int formatCount, bool isLive, const std::optional<QString>& liveStatus);
    // Stream addresses signed for an IPv6 address fail from any other address.
    static bool signedForIpv6(const QString& infoJsonText);
    // The trailing thumbnails without known dimensions, last first.
    static QStringList thumbnailCandidates(const Json& info);
    // Removes the missing thumbnails in place; false when nothing changed.
    static bool removeThumbnails(Json& info, const QSet<QString>& missing);
};

} // namespace korvel
