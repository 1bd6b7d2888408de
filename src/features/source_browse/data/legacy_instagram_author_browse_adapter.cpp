/*
 * Loads a range of posts from an Instagram profile and maps them to browse entries. A probe opens
 * a pager window, awaits the profile loader for that range, lets the pager complete the page and
 * fills the result from the profile and the page. A loader failure passes through
 * normalizedFailure first, which replaces sign-in problems with one readable error.
 */
#include "features/source_browse/data/legacy_instagram_author_browse_adapter.h"

#include "core/utils/required_port.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/source_browse/data/browse_failure_text.h"
#include "features/source_browse/data/source_entry_mapping.h"
#include "features/source_browse/domain/source_browse_exception.h"

namespace korvel {

namespace {

// Rethrowing is how the type behind an exception_ptr is read, so the pointer must not be null. A
// loginRequired failure decides at once; other failures, including other gallery errors, go on to
// the text test.
bool instagramNeedsSignIn(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GalleryDlException& failure) {
        if (failure.type() == GalleryDlErrorType::loginRequired)
            return true;
    } catch (...) {
    }
    // The text is lowercased because the words are compared in lower case. A message such as "HTTP
    // Error 401" matches by its number alone.
    const QString text = BrowseFailureText::readableMessage(error).toLower();
    return text.contains(QLatin1String("login")) || text.contains(QLatin1String("authentication")) ||
           text.contains(QLatin1String("401"));
}

} // namespace

LegacyInstagramAuthorBrowseAdapter::LegacyInstagramAuthorBrowseAdapter(
    std::shared_ptr<InstagramProfilePageLoader> profiles)
    : m_profiles(requiredPort(std::move(profiles), "LegacyInstagramAuthorBrowseAdapter",
                              "InstagramProfilePageLoader")) {}

bool LegacyInstagramAuthorBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::instagram && hint.sourceKind == SourceKind::author &&
           hint.inputKind == SourceInputKind::channel;
}

// Failures that don't ask for a sign-in come back as the same pointer, so their type and text are
// kept.
std::exception_ptr LegacyInstagramAuthorBrowseAdapter::normalizedFailure(const std::exception_ptr& error) {
    if (!instagramNeedsSignIn(error))
        return error;
    return std::make_exception_ptr(
        SourceBrowseException(SourceBrowseFailureKind::authenticationRequired,
                              QStringLiteral("Sign in to Instagram to load this profile.")));
}

QCoro::Task<Result<SourceBrowseResult>>
LegacyInstagramAuthorBrowseAdapter::probe(SourceBrowseRequest request) {
    // Holds the adapter during the wait, since m_pager is used again afterwards.
    const auto self = shared_from_this();
    const QString input = request.hint.rawInput;
    const RangeLoadWindow<InstagramProfilePost> window =
        m_pager.open(request, QStringLiteral("instagram-author:") + input);
    auto loading = m_profiles->loadProfilePage(input, window.loadStart, window.loadEnd, request.proxyUrl);
    const Result<InstagramProfilePage> loaded = co_await std::move(loading);
    if (loaded.isFailure())
        co_return Result<SourceBrowseResult>::failure(normalizedFailure(loaded.exceptionOrNull()));
    const InstagramProfilePage& profile = loaded.dataOrThrow();
    const RangePage<InstagramProfilePost> page =
        m_pager.complete(window, profile.posts, [](const InstagramProfilePost& post) { return post.id; });

    SourceBrowseResult result;
    // A username abc gives the publisher "@abc"; a missing or empty one falls back to the
    // profile's title. It is set before the loop because the entries copy it.
    result.publisher = SourcePublisher{profile.username && !profile.username->isEmpty()
                                           ? QStringLiteral("@") + *profile.username
                                           : profile.title};
    for (const PositionedValue<InstagramProfilePost>& positioned : page.entries) {
        const InstagramProfilePost& post = positioned.value;
        SourceBrowseEntry entry;
        entry.platform = VideoPlatform::instagram;
        entry.kind = SourceEntryKind::media;
        entry.canonicalId = post.id;
        entry.url = post.permalink;
        entry.canonicalUrl = post.permalink;
        entry.title = post.title;
        // The position comes from the pager and not from the index in this loop.
        entry.position = positioned.position;
        entry.thumbnail = post.thumbnailUrl;
        entry.publisher = result.publisher;
        entry.uploadDate = post.uploadDate;
        entry.availability = SourceEntryAvailability::available;
        result.page.entries.append(entry);
    }
    result.platform = VideoPlatform::instagram;
    result.title = profile.title;
    result.canonicalId = profile.ownerId;
    result.canonicalUrl = profile.profileUrl;
    result.thumbnail = profile.avatarUrl;
    SourceEntryMapping::fillAuthorPage(result, input, request.pageNumber, page);
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

} // namespace korvel
