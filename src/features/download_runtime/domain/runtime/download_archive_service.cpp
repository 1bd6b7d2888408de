/*
 * Works out a video's own id from its page URL alone, without asking the site. The trimmed URL is
 * parsed first, then the host picks one rule, and that rule reads the id from the path segments
 * or, for ordinary YouTube pages, from the query. Rules are tried from top to bottom and the first
 * host match decides, so a page that fails its rule is not tried against later ones. A step that
 * finds nothing answers none.
 */
#include "features/download_runtime/domain/runtime/download_archive_service.h"

#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>

namespace korvel::DownloadArchiveService {

namespace {

std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Looks at the first occurrence of the word only: "/user/video/123" with "video" gives "123". A
// word that is absent, comes last or is followed by an empty segment gives none.
std::optional<QString> segmentAfter(const QStringList& segments, const QString& word) {
    const qsizetype at = segments.indexOf(word);
    if (at < 0 || at + 1 >= segments.size())
        return std::nullopt;
    return nonEmpty(segments[at + 1]);
}

std::optional<QString> youTubeId(const Uri& uri, const QString& host, const QStringList& segments) {
    if (host.contains(QLatin1String("youtu.be")))
        return segments.isEmpty() ? std::nullopt : nonEmpty(segments.first());
    if (uri.path().contains(QLatin1String("/shorts/")))
        return segmentAfter(segments, QStringLiteral("shorts"));
    // The first "v" parameter decides, even when its value is empty, which gives none.
    for (const auto& [name, value] : SafeUriQuery::safeQueryParameters(uri))
        if (name == QLatin1String("v"))
            return nonEmpty(value);
    return std::nullopt;
}

std::optional<QString> idOf(const Uri& uri) {
    const QString host = uri.host().toLower();
    const QStringList segments = SafeUriPath::safePathSegments(uri);
    const auto hostHas = [&](const char* domain) { return host.contains(QLatin1String(domain)); };
    if (hostHas("youtube.com") || hostHas("youtu.be"))
        return youTubeId(uri, host, segments);
    if (hostHas("tiktok.com"))
        return segmentAfter(segments, QStringLiteral("video"));
    if (hostHas("vimeo.com")) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        // Only an all-digit last segment counts, so "/channels/staff/123" gives "123" and
        // "/channels/staff" gives none.
        if (segments.isEmpty() || !digits.match(segments.last()).hasMatch())
            return std::nullopt;
        return segments.last();
    }
    if (hostHas("instagram.com")) {
        for (const char* word : {"p", "reel", "tv"})
            if (const auto id = segmentAfter(segments, QLatin1String(word)))
                return id;
        return std::nullopt;
    }
    if (hostHas("twitter.com") || hostHas("x.com"))
        return segmentAfter(segments, QStringLiteral("status"));
    if (hostHas("facebook.com") || hostHas("fb.watch"))
        return segmentAfter(segments, QStringLiteral("videos"));
    if (hostHas("bilibili.com") || hostHas("dailymotion.com"))
        return segmentAfter(segments, QStringLiteral("video"));
    return std::nullopt;
}

} // namespace

std::optional<QString> extractVideoId(const QString& url) {
    const auto uri = Uri::tryParse(url.trimmed());
    if (!uri)
        return std::nullopt;
    // A std::exception thrown while the parts are read counts as no id, so callers have one kind
    // of failure to handle.
    try {
        return idOf(*uri);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace korvel::DownloadArchiveService
