/*
 * Lists a TikTok author's posts through the playlist loader and maps them to browse entries. A
 * probe opens a pager window, loads that range, completes the page and fills the result from the
 * listing's info and the page's entries. Failures go through normalizedFailure, which rewrites two
 * known kinds into messages the user can act on.
 */
#include "features/source_browse/data/legacy_tiktok_author_browse_adapter.h"

#include "core/utils/required_port.h"
#include "features/source_browse/data/browse_failure_text.h"
#include "features/source_browse/data/source_entry_mapping.h"
#include "features/source_browse/domain/source_browse_exception.h"

namespace korvel {

LegacyTikTokAuthorBrowseAdapter::LegacyTikTokAuthorBrowseAdapter(
    std::shared_ptr<PlaylistRangeLoader> playlists)
    : m_playlists(
          requiredPort(std::move(playlists), "LegacyTikTokAuthorBrowseAdapter", "PlaylistRangeLoader")) {}

bool LegacyTikTokAuthorBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::tiktok && hint.sourceKind == SourceKind::author &&
           hint.inputKind == SourceInputKind::channel;
}

std::exception_ptr LegacyTikTokAuthorBrowseAdapter::normalizedFailure(const std::exception_ptr& error) {
    const QString text = BrowseFailureText::readableMessage(error);
    // Tested before the sign-in check, so this failure is reported as an unavailable source even
    // if the classifier would also take its text for an authentication wall.
    if (text.toLower().contains(QLatin1String("unable to extract secondary user id")))
        return std::make_exception_ptr(SourceBrowseException(
            SourceBrowseFailureKind::sourceUnavailable,
            QStringLiteral("TikTok could not load this author. Open the profile in Browser, then retry.")));
    if (BrowseFailureText::isAuthenticationWall(text))
        return std::make_exception_ptr(
            SourceBrowseException(SourceBrowseFailureKind::authenticationRequired,
                                  QStringLiteral("Sign in to TikTok to load this author.")));
    // Anything else keeps its original type and text.
    return error;
}

QCoro::Task<Result<SourceBrowseResult>> LegacyTikTokAuthorBrowseAdapter::probe(SourceBrowseRequest request) {
    // Keeps the adapter and its pager alive until the listing has returned.
    const auto self = shared_from_this();
    const QString input = request.hint.rawInput;
    const RangeLoadWindow<PlaylistVideo> window =
        m_pager.open(request, QStringLiteral("tiktok-author:") + input);
    // A creator's posts are listed without authentication and without the request's proxy.
    auto listing = m_playlists->loadRange(input, window.loadStart, window.loadEnd, std::nullopt);
    const Result<std::pair<PlaylistInfo, QList<PlaylistVideo>>> listed = co_await std::move(listing);
    if (listed.isFailure())
        co_return Result<SourceBrowseResult>::failure(normalizedFailure(listed.exceptionOrNull()));
    const auto& [info, videos] = listed.dataOrThrow();
    const RangePage<PlaylistVideo> page =
        m_pager.complete(window, videos, [](const PlaylistVideo& video) { return video.id; });

    SourceBrowseResult result;
    // Set before the entries are mapped, because the mapping hands this publisher on to them.
    result.publisher = SourcePublisher{info.title};
    result.page.entries =
        SourceEntryMapping::mapPositionedVideos(page.entries, result.publisher, VideoPlatform::tiktok);
    // The listing's own image comes first. If it is blank, the loop stops at the first entry that
    // has one: with blank, blank, image, the third is used. If none has one, the thumbnail stays
    // empty.
    result.thumbnail = SourceEntryValues::nonBlank(info.thumbnail);
    for (qsizetype i = 0; !result.thumbnail && i < result.page.entries.size(); ++i)
        result.thumbnail = SourceEntryValues::nonBlank(result.page.entries.at(i).thumbnail);
    result.platform = VideoPlatform::tiktok;
    result.title = info.title;
    // A blank id or URL becomes an empty optional instead of an empty string.
    result.canonicalId = SourceEntryValues::nonBlank(info.id);
    result.canonicalUrl = SourceEntryValues::nonBlank(info.webpageUrl);
    result.description = info.description;
    SourceEntryMapping::fillAuthorPage(result, input, request.pageNumber, page);
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

} // namespace korvel
