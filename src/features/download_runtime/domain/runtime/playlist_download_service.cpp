/*
 * Reduces each URL to a comparison key and matches batches and existing downloads on it.
 * Deduplication keeps the first URL per key, and the lookup of completed downloads indexes the
 * records by key before walking the playlist's URLs. Both go through normaliseUrl, so a change
 * there shifts what counts as the same video in both.
 */
#include "features/download_runtime/domain/runtime/playlist_download_service.h"

#include "core/utils/url/safe_uri.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QHash>
#include <QSet>

namespace korvel {

namespace {

const QSet<QString>& trackingParameters() {
    static const QSet<QString> names{"si",         "pp",           "feature",     "utm_source",
                                     "utm_medium", "utm_campaign", "utm_content", "utm_term",
                                     "ref",        "source",       "fbclid",      "igshid"};
    return names;
}

// A youtu.be link names its video in the first path segment, other links in the "v" parameter. A
// link with neither, such as a youtube.com/shorts path, gives nothing and is compared as an
// ordinary URL.
std::optional<QString> youTubeVideoId(const Uri& uri) {
    if (uri.host().contains(QLatin1String("youtu.be"))) {
        const QStringList segments = SafeUriPath::safePathSegments(uri);
        if (!segments.isEmpty())
            return segments.first();
    }
    if (!SafeUriQuery::hasReadableQuery(uri))
        return std::nullopt;
    for (const auto& [name, value] : SafeUriQuery::safeQueryParameters(uri))
        if (name == QLatin1String("v"))
            return value;
    return std::nullopt;
}

QString fallback(const QString& url) {
    return url.toLower().trimmed();
}

} // namespace

QString PlaylistDownloadService::normaliseUrl(const QString& url) {
    const auto uri = Uri::tryParse(url.trimmed());
    if (!uri)
        return fallback(url);
    try {
        const QString host = uri->host();
        if (host.contains(QLatin1String("youtube.com")) || host.contains(QLatin1String("youtu.be")))
            if (const auto id = youTubeVideoId(*uri))
                return QStringLiteral("https://www.youtube.com/watch?v=") + *id;
        if (!SafeUriQuery::hasReadableQuery(*uri))
            return fallback(url);
        // Only the names are matched against the tracking set, ignoring case; the remaining pairs
        // keep their values. When none remain, the query is dropped altogether.
        QueryMap kept;
        for (const auto& [name, value] : SafeUriQuery::safeQueryParameters(*uri))
            if (!trackingParameters().contains(name.toLower()))
                kept.append({name, value});
        const Uri rebuilt =
            uri->withQuery(kept.isEmpty() ? std::nullopt : std::optional(Uri::buildQuery(kept)))
                .withoutFragment();
        return rebuilt.toString().toLower();
    } catch (const std::exception&) {
        return fallback(url);
    }
}

QStringList PlaylistDownloadService::deduplicateUrls(const QStringList& urls) {
    QSet<QString> seen;
    QStringList kept;
    for (const QString& url : urls) {
        const QString key = normaliseUrl(url);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << url;
    }
    return kept;
}

QList<qint64> PlaylistDownloadService::completedDownloadIdsFor(const QStringList& urls,
                                                               const DownloadRecords& downloads,
                                                               const QString& playlistId) {
    const qsizetype marker = playlistId.indexOf(QLatin1String("__sel_"));
    // For "PL1__sel_9" the base id is "PL1". An id without the marker, or starting with it, has no
    // base, so rank 1 cannot occur.
    const std::optional<QString> baseId = marker >= 1 ? std::optional(playlistId.left(marker)) : std::nullopt;
    // 2 means the download belongs to this very selection, 1 to another selection of the same
    // source, 0 to neither.
    const auto rank = [&](const DownloadEntity& download) {
        if (download.sourceSelectionId == playlistId || download.playlistId == playlistId)
            return 2;
        return baseId && download.sourceId == baseId ? 1 : 0;
    };
    QHash<QString, const DownloadEntity*> best;
    for (const DownloadEntity& download : downloads) {
        if (download.status != DownloadStatus::completed)
            continue;
        const QString key = normaliseUrl(download.url);
        const DownloadEntity* current = best.value(key);
        // Rank decides first, then the later update; on a full tie the earlier record stays. The
        // hash points into the caller's records, which must stay unchanged during the call.
        if (!current || rank(download) > rank(*current) ||
            (rank(download) == rank(*current) && current->updatedAt < download.updatedAt))
            best.insert(key, &download);
    }
    QList<qint64> ids;
    for (const QString& url : urls) {
        const DownloadEntity* found = best.value(normaliseUrl(url));
        // Two URLs with the same key find the same download, which is listed once.
        if (found && !ids.contains(found->id))
            ids << found->id;
    }
    return ids;
}

} // namespace korvel
