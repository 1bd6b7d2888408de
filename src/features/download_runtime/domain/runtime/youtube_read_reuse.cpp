/*
 * Decides whether a kept analysis may replace a new one, and tidies the thumbnail list in its
 * JSON. A read must exist, be recent and come from the same clients and proxy. thumbnailCandidates
 * names the addresses worth checking, and removeThumbnails then takes the set found missing. No
 * state is held between calls.
 */
#include "features/download_runtime/domain/runtime/youtube_read_reuse.h"

#include <QRegularExpression>

namespace korvel {

namespace {

// Makes an absent proxy and a blank one compare equal, since both mean a direct connection.
std::optional<QString> blankToNone(const std::optional<QString>& proxy) {
    if (!proxy || proxy->trimmed().isEmpty())
        return std::nullopt;
    return proxy;
}

QString urlOf(const Json& thumbnail) {
    if (!thumbnail.is_object())
        return {};
    const auto url = thumbnail.find("url");
    return url == thumbnail.end() ? QString() : jsonString(*url);
}

} // namespace

std::optional<QString> YouTubeReadReuse::unusableReason(const std::optional<KeptYouTubeRead>& read,
                                                        const QString& extractorClient, Instant now,
                                                        const std::optional<QString>& proxyUrl) {
    if (!read)
        return QStringLiteral("none");
    // The limit itself still counts as fresh: a read aged exactly 1,800 seconds is usable, an
    // older one is not.
    const auto age = now - read->keptAt;
    // A read from the future means the clock was set back: its age is unknown.
    if (age < Microseconds::zero() || age > maxAge)
        return QStringLiteral("expired");
    if (read->extractorClient != extractorClient || blankToNone(read->proxyUrl) != blankToNone(proxyUrl))
        return QStringLiteral("mismatch");
    return std::nullopt;
}

bool YouTubeReadReuse::worthKeeping(int formatCount, bool isLive, const std::optional<QString>& liveStatus) {
    if (formatCount == 0 || isLive)
        return false;
    // A missing status does not rule the read out, and neither does one outside these three, such
    // as "was_live".
    return !liveStatus ||
           (*liveStatus != QLatin1String("is_live") && *liveStatus != QLatin1String("is_upcoming") &&
            *liveStatus != QLatin1String("post_live"));
}

bool YouTubeReadReuse::signedForIpv6(const QString& infoJsonText) {
    static const QRegularExpression ipParameter(QStringLiteral("[?&]ip=([^&\"\\\\]+)"));
    auto matches = ipParameter.globalMatch(infoJsonText);
    while (matches.hasNext()) {
        const QString value = matches.next().captured(1);
        if (value.contains(QLatin1Char(':')) || value.toUpper().contains(QLatin1String("%3A")))
            return true;
    }
    return false;
}

// Walks from the end and stops at the first entry with both width and height. With one sized entry
// followed by two unsized ones, the result is the third address and then the second.
QStringList YouTubeReadReuse::thumbnailCandidates(const Json& info) {
    QStringList candidates;
    const auto thumbnails = info.is_object() ? info.find("thumbnails") : info.end();
    if (!info.is_object() || thumbnails == info.end() || !thumbnails->is_array())
        return candidates;
    for (auto it = thumbnails->rbegin(); it != thumbnails->rend(); ++it) {
        if (!it->is_object())
            continue;
        const auto width = it->find("width");
        const auto height = it->find("height");
        if (width != it->end() && width->is_number() && height != it->end() && height->is_number())
            break; // this one and the earlier ones have known sizes
        const QString url = urlOf(*it);
        if (!url.isEmpty())
            candidates << url;
        if (candidates.size() == maxThumbnailCandidates)
            break;
    }
    return candidates;
}

bool YouTubeReadReuse::removeThumbnails(Json& info, const QSet<QString>& missing) {
    if (missing.isEmpty() || !info.is_object() || !info.contains("thumbnails") ||
        !info["thumbnails"].is_array())
        return false;
    Json kept = Json::array();
    for (const Json& thumbnail : info["thumbnails"])
        if (!thumbnail.is_object() || !missing.contains(urlOf(thumbnail)))
            kept.push_back(thumbnail);
    // When all entries would go, the list stays as it was, so the JSON never ends up with an
    // emptied thumbnail list.
    if (kept.size() == info["thumbnails"].size() || kept.empty())
        return false;
    info["thumbnails"] = kept;
    const auto main = info.find("thumbnail");
    // The main thumbnail may point at an address just removed; it then moves to the last entry
    // kept.
    if (main != info.end() && missing.contains(jsonString(*main)) && kept.back().is_object())
        info["thumbnail"] = urlOf(kept.back()).toStdString();
    return true;
}

} // namespace korvel
