#include "features/source_browse/data/legacy_youtube_channel_browse_adapter.h"

#include "core/auth/cookie_lease_file.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/source_browse/data/browse_failure_text.h"
#include "features/source_browse/data/source_entry_mapping.h"
#include "features/source_browse/domain/source_browse_exception.h"

namespace korvel {

namespace {

std::exception_ptr youtubeSignInRequired() {
    return std::make_exception_ptr(
        SourceBrowseException(SourceBrowseFailureKind::authenticationRequired,
                              QStringLiteral("Sign in to YouTube in Browser, then retry.")));
}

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

} // namespace

LegacyYouTubeChannelBrowseAdapter::LegacyYouTubeChannelBrowseAdapter(RangeLoader loadRange,
                                                                     CookieRefresh refreshCookies)
    : m_loadRange(std::move(loadRange))
    , m_refreshCookies(std::move(refreshCookies)) {}

bool LegacyYouTubeChannelBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::youtube && hint.inputKind == SourceInputKind::channel;
}

QString LegacyYouTubeChannelBrowseAdapter::channelScopeUrl(const QString& input, SourceInputScope scope) {
    if (scope == SourceInputScope::liveAlias)
        return input;
    return YouTubeChannelRepository::channelRootUrl(input) + QLatin1Char('/') + channelTabName(scope);
}

QCoro::Task<Result<ChannelRangeLoad>>
LegacyYouTubeChannelBrowseAdapter::loadAnonymousFirst(QString url, int startIndex, int endIndex) {
    auto anonymous = m_loadRange(url, startIndex, endIndex, std::nullopt);
    Result<ChannelRangeLoad> result = co_await std::move(anonymous);
    if (result.isSuccess())
        co_return result;
    const QString message = BrowseFailureText::readableMessage(result.exceptionOrNull());
    const bool ageRestricted = BrowseFailureText::isAgeRestricted(message);
    if (!ageRestricted && !BrowseFailureText::isAuthenticationWall(message) &&
        !DownloadErrorClassifier::isMembershipRequired(message))
        co_return result;
    std::shared_ptr<const CookieLeaseFile> lease;
    if (m_refreshCookies) {
        try {
            auto refreshing = m_refreshCookies(url);
            lease = co_await std::move(refreshing);
        } catch (...) {
            lease.reset();
        }
    }
    if (lease) {
        auto signedIn = m_loadRange(url, startIndex, endIndex, lease->path());
        Result<ChannelRangeLoad> retried = co_await std::move(signedIn);
        co_return retried;
    }
    if (ageRestricted)
        co_return Result<ChannelRangeLoad>::failure(youtubeSignInRequired());
    co_return result;
}

QCoro::Task<Result<SourceBrowseResult>>
LegacyYouTubeChannelBrowseAdapter::probe(SourceBrowseRequest request) {
    const auto self = shared_from_this();
    const SourceInputScope scope = request.hint.scopeOverride;
    if (scope == SourceInputScope::playlists) {
        // A channel's playlists are listed through the YouTube search repository, which this build lacks.
        co_return Result<SourceBrowseResult>::failure(
            SourceBrowseException(SourceBrowseFailureKind::sourceUnavailable,
                                  QStringLiteral("Listing a channel's playlists is not available yet.")));
    }
    const QString scopeUrl = channelScopeUrl(request.hint.rawInput, scope);
    const RangeLoadWindow<PlaylistVideo> window =
        m_videoPager.open(request, QStringLiteral("channel:") + scopeUrl);
    auto loading = loadAnonymousFirst(scopeUrl, window.loadStart, window.loadEnd);
    const Result<ChannelRangeLoad> loaded = co_await std::move(loading);
    if (loaded.isFailure())
        co_return Result<SourceBrowseResult>::failure(normalizedChannelFailure(loaded.exceptionOrNull()));
    const ChannelRangeLoad& load = loaded.dataOrThrow();
    const bool sourceMayContinue =
        load.channel.videoCount.value_or(0) >= window.loadEnd - window.loadStart + 1;
    const RangePage<PlaylistVideo> page = m_videoPager.complete(
        window, load.videos, [](const PlaylistVideo& video) { return video.id; }, sourceMayContinue);

    SourceBrowseResult result;
    result.platform = VideoPlatform::youtube;
    result.kind = SourceKind::channel;
    result.stability = SourceStability::dynamic;
    result.sourceUrl = request.hint.rawInput;
    result.title = load.channel.title;
    result.canonicalId = SourceEntryValues::nonBlank(load.channel.id);
    result.canonicalUrl = SourceEntryValues::nonBlank(load.channel.webpageUrl);
    result.description = load.channel.description;
    result.thumbnail = load.channel.thumbnail;
    result.publisher = SourcePublisher{load.channel.title};
    result.page.entries = SourceEntryMapping::mapPositionedVideos(page.entries, result.publisher);
    result.page.pageNumber = request.pageNumber;
    result.page.pageSize = RangeLookaheadPager<PlaylistVideo>::kPageSize;
    result.page.nextCursor = page.nextCursor;
    result.page.hasMore = page.hasMore;
    result.capabilities = {SourceCapability::page, SourceCapability::select, SourceCapability::directDownload,
                           SourceCapability::unknownTotal, SourceCapability::authenticationRecovery};
    if (SourceEntryMapping::anySupportsLiveWatch(result.page.entries))
        result.capabilities.insert(SourceCapability::watchLive);
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

} // namespace korvel
