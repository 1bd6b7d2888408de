/*
 * Builds a finished draft entry straight from the text of a video URL, so that a slow or failing
 * preview costs nothing but the title and author. prepare() drives the work: videoIdForUrl() must
 * yield an id before anything is fetched, and the watch URL, thumbnail and fallback title then
 * follow from that id alone. A usable list parameter in the same input turns the result from a
 * single video into a playlist source that still carries the video. Nothing is kept between calls
 * except the fetch function.
 */
#include "features/url_intake/presentation/youtube_batch_preview.h"

#include "core/utils/url/host_match.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/safe_uri.h"
#include "features/playlists/domain/youtube_playlist_links.h"
#include "features/playlists/domain/youtube_watch_url.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace korvel {

namespace {

// This host is compared whole, since its path holds the id itself; the two domains below go
// through the domain matcher.
constexpr QLatin1StringView kYouTubeShortHost("youtu.be");
constexpr QLatin1StringView kYouTubeDomain("youtube.com");
constexpr QLatin1StringView kYouTubeEmbedDomain("youtube-nocookie.com");

// The first value of a query key, keys compared in lower case.
std::optional<QString> batchPreviewQueryValue(const Uri& uri, const QString& key)
{
    // Only the name from the URL is lowered, so the key must be passed in lower case. A matching
    // name without values is skipped and the search goes on.
    for (const auto& [name, values] : SafeUriQuery::safeQueryParametersAll(uri)) {
        if (name.toLower() == key && !values.isEmpty())
            return values.first();
    }
    return std::nullopt;
}

// Both parameters are taken by value, so the coroutine frame owns them while it is suspended.
QCoro::Task<std::optional<VideoPreview>> batchPreviewOrNone(YouTubeBatchPreview::FetchPreview fetch, QString url)
{
    std::optional<VideoPreview> preview;
    // The call sits inside the try along with the await, because fetch may throw before it has
    // returned a task.
    try {
        auto fetching = fetch(std::move(url));
        preview = co_await std::move(fetching);
    } catch (...) {
        preview.reset();
    }
    co_return preview;
}

// The playlist a watch URL was opened in, anchored at its video; its
// listing is loaded only when the user picks from it.
BatchSourceEntry previewAnchoredPlaylistSource(const BatchDraftEntry& entry, const BatchDirectMediaEntry& media,
                                        const QString& listId, const Uri& uri)
{
    // The media entry must already carry its canonical id; prepare() sets it before calling.
    SourceAnchor anchor{*media.canonicalMediaId, std::nullopt};
    if (const std::optional<QString> indexText = batchPreviewQueryValue(uri, QStringLiteral("index"))) {
        bool ok = false;
        const int index = indexText->trimmed().toInt(&ok);
        // An index of 3 is kept, while 0, -2 or text that is no number leaves the anchor without
        // one, and the URL below then omits it.
        if (ok && index >= 1)
            anchor.index = index;
    }
    // The URL is rebuilt from the checked parts instead of copied, so a short link with
    // list=PL1&index=3 becomes a watch URL with v, list and index, and other parameters such as t
    // are dropped.
    QUrl sourceUrl(QStringLiteral("https://www.youtube.com/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), anchor.videoId);
    query.addQueryItem(QStringLiteral("list"), listId);
    if (anchor.index)
        query.addQueryItem(QStringLiteral("index"), QString::number(*anchor.index));
    sourceUrl.setQuery(query);

    BatchSourceEntry source;
    // The id that prepare() took from the draft carries over, so the source replaces the draft
    // entry under the same id.
    source.id = media.id;
    source.hint.rawInput = BatchDraftRules::rawInput(entry);
    source.hint.inputKind = SourceInputKind::collection;
    source.hint.sourceKind = SourceKind::fixedCollection;
    source.hint.platform = VideoPlatform::youtube;
    source.hint.scopeOverride = SourceInputScope::defaultScope;
    source.hint.anchor = anchor;
    source.hint.canProbe = true;

    SourceBrowseResult listing;
    listing.platform = VideoPlatform::youtube;
    listing.kind = SourceKind::fixedCollection;
    listing.sourceUrl = sourceUrl.toString(QUrl::FullyEncoded);
    // No playlist title has been loaded at this point, so the video's own title and thumbnail
    // stand in.
    listing.title = media.title.value_or(QString());
    listing.stability = SourceStability::fixed;
    listing.thumbnail = media.thumbnail;
    listing.anchor = anchor;
    listing.page.pageNumber = 1;
    listing.page.pageSize = 20;
    listing.capabilities = {SourceCapability::page, SourceCapability::select};
    source.browseResult = listing;
    // The plain video entry travels along, so the single video stays available beside the
    // playlist.
    source.directTwin = media;
    source.needsSelection = true;
    return source;
}

} // namespace

YouTubeBatchPreview::YouTubeBatchPreview(FetchPreview fetchPreview) : m_fetchPreview(std::move(fetchPreview)) {}

std::optional<QString> YouTubeBatchPreview::videoIdForUrl(const QString& url)
{
    if (PlatformDetector::detectPlatform(url) != VideoPlatform::youtube)
        return std::nullopt;
    const std::optional<Uri> uri = Uri::tryParse(url.trimmed());
    if (!uri)
        return std::nullopt;
    QString host = uri->host().toLower();
    const bool shortHost = host == kYouTubeShortHost || host == QStringLiteral("www.") + kYouTubeShortHost;
    if (!shortHost && !hostMatchesAnyDomain(host, {kYouTubeDomain, kYouTubeEmbedDomain}))
        return std::nullopt;

    const QStringList segments = SafeUriPath::safePathSegments(*uri);
    std::optional<QString> id;
    // On the short host a lone segment is taken as the id, even the word watch, which the pattern
    // below then rejects for its length. Elsewhere watch?v=ID and two-segment paths such as
    // shorts/ID are read; three segments give none.
    if (shortHost && segments.size() == 1) {
        id = segments.first();
    } else if (segments.size() == 1 && segments.first() == QLatin1String("watch")) {
        id = batchPreviewQueryValue(*uri, QStringLiteral("v"));
    } else if (segments.size() == 2) {
        static const QStringList kIdPaths{QStringLiteral("shorts"), QStringLiteral("live"), QStringLiteral("embed"),
                                          QStringLiteral("v")};
        if (kIdPaths.contains(segments.first()))
            id = segments.at(1);
    }
    static const QRegularExpression kVideoId(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    if (!id || !kVideoId.match(*id).hasMatch())
        return std::nullopt;
    return id;
}

QCoro::Task<std::optional<BatchDraftEntry>> YouTubeBatchPreview::prepare(BatchDraftEntry entry) const
{
    const QString rawInput = BatchDraftRules::rawInput(entry);
    const std::optional<QString> videoId = videoIdForUrl(rawInput);
    if (!videoId)
        co_return std::nullopt;
    const QString watchUrl = youtubeWatchPageUrl(*videoId);
    std::optional<VideoPreview> preview;
    // An empty fetch function is allowed and simply leaves the preview out. No member is read
    // after the await.
    if (m_fetchPreview) {
        auto fetching = batchPreviewOrNone(m_fetchPreview, watchUrl);
        preview = co_await std::move(fetching);
    }

    BatchDirectMediaEntry media;
    media.id = BatchDraftRules::entryId(entry);
    media.rawUrl = watchUrl;
    media.canonicalUrl = watchUrl;
    media.platform = VideoPlatform::youtube;
    media.canonicalMediaId = videoId;
    // A missing or blank title falls back to the video id, so the entry always has something to
    // show.
    media.title = preview && preview->title && !preview->title->trimmed().isEmpty() ? *preview->title : *videoId;
    if (preview)
        media.author = preview->uploader;
    media.thumbnail = YouTubePlaylistLinks::hqThumbnailUrl(*videoId);

    // Parsing cannot come as a surprise here: videoIdForUrl() has already parsed the same trimmed
    // text.
    const Uri uri = Uri::parse(rawInput.trimmed());
    static const QRegularExpression kListId(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const std::optional<QString> list = batchPreviewQueryValue(uri, QStringLiteral("list"));
    // Without a list, or with one that is empty or holds other characters, the result stays the
    // single video.
    if (!list || !kListId.match(list->trimmed()).hasMatch())
        co_return BatchDraftEntry(std::move(media));
    co_return BatchDraftEntry(previewAnchoredPlaylistSource(entry, media, list->trimmed(), uri));
}

} // namespace korvel
