/*
 * Turns a YouTube channel request into one page of entries, either videos from a tab or the
 * channel's playlists. A probe picks the tab, opens a window in a range pager, loads that range
 * first without cookies and perhaps again with them, then lets the pager cut the page and issue
 * the next cursor. The pagers and the remembered channel metadata live in the adapter, so
 * consecutive pages of a listing have to go through the same instance. Loader failures pass
 * through one normalizing step, which turns sign-in walls into a typed authentication failure.
 */
#include "features/source_browse/data/legacy_youtube_channel_browse_adapter.h"

#include "core/auth/cookie_lease_file.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"
#include "features/source_browse/data/browse_failure_text.h"
#include "features/source_browse/data/source_entry_mapping.h"
#include "features/source_browse/data/youtube_search_entry_mapping.h"
#include "features/source_browse/domain/source_browse_exception.h"
#include "features/ytdlp/domain/download_error_classifier.h"

namespace korvel {

namespace {

std::exception_ptr youtubeSignInRequired() {
    return std::make_exception_ptr(
        SourceBrowseException(SourceBrowseFailureKind::authenticationRequired,
                              QStringLiteral("Sign in to YouTube in Browser, then retry.")));
}

// Rethrows the error only to learn its type, so it must not be null. A SourceBrowseException is
// handed back untouched, which keeps the sign-in failure made by loadAnonymousFirst as it is. For
// other types the readable message decides: an authentication wall becomes the sign-in failure,
// and the rest keep their original error.
std::exception_ptr normalizedChannelFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SourceBrowseException&) {
        return error;
    } catch (...) {
    }
    return BrowseFailureText::isAuthenticationWall(BrowseFailureText::readableMessage(error))
               ? youtubeSignInRequired()
               : error;
}

// Falls back to "videos" for the scopes without a tab name of their own. The cases are listed
// without a default label, so a compiler that warns about unhandled enum values can point here
// when a scope is added.
QString channelTabName(SourceInputScope scope) {
    switch (scope) {
    case SourceInputScope::shorts:
        return QStringLiteral("shorts");
    case SourceInputScope::streams:
        return QStringLiteral("streams");
    case SourceInputScope::playlists:
        return QStringLiteral("playlists");
    case SourceInputScope::videos:
    case SourceInputScope::defaultScope:
    case SourceInputScope::liveAlias:
        break;
    }
    return QStringLiteral("videos");
}

// Sets the fields that describe the channel and leaves page and capabilities to the caller. The
// sourceUrl is the raw input rather than the tab URL that was loaded. Entries take their publisher
// from this result, so this has to run before they are mapped.
void fillChannel(SourceBrowseResult& result, const QString& input, const ChannelInfo& channel) {
    result.platform = VideoPlatform::youtube;
    result.kind = SourceKind::channel;
    result.stability = SourceStability::dynamic;
    result.sourceUrl = input;
    result.title = channel.title;
    result.canonicalId = SourceEntryValues::nonBlank(channel.id);
    result.canonicalUrl = SourceEntryValues::nonBlank(channel.webpageUrl);
    result.description = channel.description;
    result.thumbnail = channel.thumbnail;
    result.publisher = SourcePublisher{channel.title};
}

// Counts cursors rather than channels: each playlists page that has a successor adds one entry, so
// a single long channel can take up several.
constexpr int kMaxRememberedChannels = 64;
constexpr const char* kChannelOwner = "LegacyYouTubeChannelBrowseAdapter";

} // namespace

LegacyYouTubeChannelBrowseAdapter::LegacyYouTubeChannelBrowseAdapter(
    std::shared_ptr<YouTubeChannelLoader> channels, std::shared_ptr<const FreshCookieLeases> freshCookies)
    : m_channels(requiredPort(std::move(channels), kChannelOwner, "YouTubeChannelLoader"))
    , m_freshCookies(requiredPort(std::move(freshCookies), kChannelOwner, "FreshCookieLeases")) {}

bool LegacyYouTubeChannelBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::youtube && hint.inputKind == SourceInputKind::channel;
}

// The live alias is loaded from the input exactly as given. Other scopes are reduced to the
// channel root first, so an input that already names a tab can be switched: root R with shorts
// gives R/shorts, and the default scope gives R/videos.
QString LegacyYouTubeChannelBrowseAdapter::channelScopeUrl(const QString& input, SourceInputScope scope) {
    if (scope == SourceInputScope::liveAlias)
        return input;
    return YouTubeChannelRepository::channelRootUrl(input) + QLatin1Char('/') + channelTabName(scope);
}

template <class T>
QCoro::Task<Result<T>> LegacyYouTubeChannelBrowseAdapter::loadAnonymousFirst(QString url, Load<T> load) {
    auto anonymous = load(std::nullopt);
    Result<T> result = co_await std::move(anonymous);
    if (result.isSuccess())
        co_return result;
    // Only age, sign-in and membership refusals are worth a second try with cookies. Other
    // failures return here at once, without a cookie lease being requested. The age flag is kept
    // because it also decides the outcome when no lease can be had.
    const QString message = BrowseFailureText::readableMessage(result.exceptionOrNull());
    const bool ageRestricted = BrowseFailureText::isAgeRestricted(message);
    if (!ageRestricted && !BrowseFailureText::isAuthenticationWall(message) &&
        !DownloadErrorClassifier::isMembershipRequired(message))
        co_return result;
    // Declared outside the try block so that it lives until the coroutine ends. A lease scoped to
    // the block would be gone before the retry reads its path.
    CookieLease lease;
    try {
        auto refreshing = m_freshCookies->lease(url);
        lease = co_await std::move(refreshing);
    } catch (...) {
        lease.reset();
    }
    if (lease) {
        // The outcome of the retry is final, even if it is another failure: the first error is
        // dropped and there is no third attempt.
        auto signedIn = load(lease->path());
        Result<T> retried = co_await std::move(signedIn);
        co_return retried;
    }
    // Without cookies an age refusal is reported as a need to sign in. The other two kinds keep
    // the loader's error, and normalizedChannelFailure may still recognize a sign-in wall in it.
    if (ageRestricted)
        co_return Result<T>::failure(youtubeSignInRequired());
    co_return result;
}

QCoro::Task<Result<SourceBrowseResult>>
LegacyYouTubeChannelBrowseAdapter::probe(SourceBrowseRequest request) {
    // Keeps the adapter alive across the awaits below, since the pager member is used after them.
    // The adapter must therefore be owned by a shared_ptr, or shared_from_this throws.
    const auto self = shared_from_this();
    const SourceInputScope scope = request.hint.scopeOverride;
    if (scope == SourceInputScope::playlists)
        co_return co_await probePlaylists(std::move(request));
    // The tab URL is part of the pager's scope key, so a cursor issued for one tab does not match
    // on another and that request starts with an empty ledger.
    const QString scopeUrl = channelScopeUrl(request.hint.rawInput, scope);
    const RangeLoadWindow<PlaylistVideo> window =
        m_videoPager.open(request, QStringLiteral("channel:") + scopeUrl);
    // Captures copies, because the function may be called a second time after the first load has
    // been awaited. Both attempts ask for the same range.
    const Load<ChannelRangeLoad> range = [channels = m_channels, scopeUrl, proxy = request.proxyUrl,
                                          window](std::optional<QString> cookies) {
        return channels->loadRange({scopeUrl, std::move(cookies), proxy}, window.loadStart, window.loadEnd);
    };
    auto loading = loadAnonymousFirst(scopeUrl, range);
    const Result<ChannelRangeLoad> loaded = co_await std::move(loading);
    if (loaded.isFailure())
        co_return Result<SourceBrowseResult>::failure(normalizedChannelFailure(loaded.exceptionOrNull()));
    const ChannelRangeLoad& load = loaded.dataOrThrow();
    // The window spans 21 positions on page 1 (1 to 21) and 20 on page 2 when an item was carried
    // over (22 to 41). If the reported videoCount reaches that span, a page without a look-ahead
    // item leaves hasMore unset instead of claiming the end.
    const bool sourceMayContinue =
        load.channel.videoCount.value_or(0) >= window.loadEnd - window.loadStart + 1;
    const RangePage<PlaylistVideo> page = m_videoPager.complete(
        window, load.videos, [](const PlaylistVideo& video) { return video.id; }, sourceMayContinue);

    SourceBrowseResult result;
    fillChannel(result, request.hint.rawInput, load.channel);
    result.page.entries = SourceEntryMapping::mapPositionedVideos(page.entries, result.publisher);
    result.page.pageNumber = request.pageNumber;
    result.page.pageSize = RangeLookaheadPager<PlaylistVideo>::kPageSize;
    result.page.nextCursor = page.nextCursor;
    result.page.hasMore = page.hasMore;
    // The total is declared unknown because totalCount is not filled in here.
    result.capabilities = {SourceCapability::page, SourceCapability::select, SourceCapability::directDownload,
                           SourceCapability::unknownTotal, SourceCapability::authenticationRecovery};
    if (SourceEntryMapping::anySupportsLiveWatch(result.page.entries))
        result.capabilities.insert(SourceCapability::watchLive);
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

std::optional<ChannelInfo>
LegacyYouTubeChannelBrowseAdapter::playlistMetadataForCursor(const std::optional<QString>& cursor) {
    if (!cursor)
        return std::nullopt;
    for (qsizetype i = 0; i < m_playlistMetadataByCursor.size(); ++i) {
        if (m_playlistMetadataByCursor.at(i).first == *cursor) {
            m_playlistMetadataByCursor.move(i, m_playlistMetadataByCursor.size() - 1);
            return m_playlistMetadataByCursor.last().second;
        }
    }
    return std::nullopt;
}

void LegacyYouTubeChannelBrowseAdapter::rememberPlaylistMetadata(const std::optional<QString>& cursor,
                                                                 const ChannelInfo& info) {
    if (!cursor)
        return;
    m_playlistMetadataByCursor.append({*cursor, info});
    while (m_playlistMetadataByCursor.size() > kMaxRememberedChannels)
        m_playlistMetadataByCursor.removeFirst();
}

QCoro::Task<Result<SourceBrowseResult>>
LegacyYouTubeChannelBrowseAdapter::probePlaylists(SourceBrowseRequest request) {
    const auto self = shared_from_this();
    const QString rootUrl = YouTubeChannelRepository::channelRootUrl(request.hint.rawInput);
    std::optional<ChannelInfo> info = playlistMetadataForCursor(request.cursor);
    if (!info) {
        const Load<ChannelInfo> metadata = [channels = m_channels, rootUrl,
                                            proxy = request.proxyUrl](std::optional<QString> cookies) {
            return channels->loadMetadata({rootUrl, std::move(cookies), proxy});
        };
        auto loading = loadAnonymousFirst(rootUrl, metadata);
        const Result<ChannelInfo> loaded = co_await std::move(loading);
        if (loaded.isFailure())
            co_return Result<SourceBrowseResult>::failure(normalizedChannelFailure(loaded.exceptionOrNull()));
        info = loaded.dataOrThrow();
    }
    const QString playlistsUrl = rootUrl + QStringLiteral("/playlists");
    const RangeLoadWindow<YouTubeSearchResult> window =
        m_playlistPager.open(request, QStringLiteral("channel-playlists:") + playlistsUrl);
    const Load<QList<YouTubeSearchResult>> playlistsPage = [channels = m_channels, playlistsUrl,
                                                            proxy = request.proxyUrl,
                                                            window](std::optional<QString> cookies) {
        return channels->loadPlaylistsPage({playlistsUrl, std::move(cookies), proxy}, window.loadStart,
                                           window.loadEnd);
    };
    auto listing = loadAnonymousFirst(playlistsUrl, playlistsPage);
    const Result<QList<YouTubeSearchResult>> listed = co_await std::move(listing);
    if (listed.isFailure())
        co_return Result<SourceBrowseResult>::failure(normalizedChannelFailure(listed.exceptionOrNull()));
    const RangePage<YouTubeSearchResult> page =
        m_playlistPager.complete(window, listed.dataOrThrow(), [](const YouTubeSearchResult& r) { return r.id; });
    // Must follow complete, which issues the cursor used as the key here.
    rememberPlaylistMetadata(page.nextCursor, *info);

    SourceBrowseResult result;
    fillChannel(result, request.hint.rawInput, *info);
    // Rows that are not collections are dropped after the pager has cut the page, so a page can
    // show fewer than 20 entries and still have a next one. Positions stay those of the listing:
    // if row 2 of 3 is dropped, the entries carry 1 and 3.
    for (const PositionedValue<YouTubeSearchResult>& listedRow : page.entries) {
        const YouTubeSearchResult& playlist = listedRow.value;
        if (YouTubeSearchEntryMapping::entryKind(playlist) != SourceEntryKind::collection ||
            playlist.id.trimmed().isEmpty())
            continue;
        SourceBrowseEntry entry;
        entry.platform = VideoPlatform::youtube;
        entry.kind = SourceEntryKind::collection;
        entry.canonicalId = playlist.id;
        entry.url = playlist.url;
        entry.canonicalUrl = playlist.url;
        entry.title = playlist.title;
        entry.thumbnail = playlist.thumbnail;
        entry.publisher = result.publisher;
        entry.position = listedRow.position;
        entry.availability = SourceEntryAvailability::unknown;
        result.page.entries.append(std::move(entry));
    }
    result.page.pageNumber = request.pageNumber;
    result.page.pageSize = RangeLookaheadPager<YouTubeSearchResult>::kPageSize;
    result.page.nextCursor = page.nextCursor;
    result.page.hasMore = page.hasMore;
    // Entries here are playlists to be opened, hence openChild in place of the select and
    // directDownload offered for videos.
    result.capabilities = {SourceCapability::page, SourceCapability::openChild, SourceCapability::unknownTotal,
                           SourceCapability::authenticationRecovery};
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

} // namespace korvel
