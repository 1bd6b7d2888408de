/*
 * Answers a browse request for a single TikTok post with a result holding exactly one entry. The
 * request's raw input goes to the resolver, a numeric post id is drawn from the returned file
 * names or the input's path, and the entry and result are filled from the record. A later page, a
 * resolver that throws and a post without an id each come back as a failure result.
 */
#include "features/source_browse/data/tikwm_direct_media_browse_adapter.h"

#include "core/errors/result.h"
#include "core/utils/required_port.h"
#include "core/utils/url/safe_uri.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/source_browse/data/source_entry_mapping.h"

#include <QRegularExpression>

namespace korvel {

namespace {

// Started inside a coroutine of its own, so a resolver that throws before it
// hands out its task fails this task instead of the caller's expression.
QCoro::Task<GalleryDlInfo> resolveWithin(std::shared_ptr<TikTokPostResolver> posts, QString url,
                                         std::optional<QString> proxyUrl) {
    // The coroutine owns its copy of the posts pointer, which keeps the resolver alive until the
    // awaited task has finished.
    auto resolving = posts->resolvePost(std::move(url), std::move(proxyUrl));
    co_return co_await std::move(resolving);
}

} // namespace

// The port is checked at construction, so probe can use m_posts without testing it.
TikwmDirectMediaBrowseAdapter::TikwmDirectMediaBrowseAdapter(std::shared_ptr<TikTokPostResolver> posts)
    : m_posts(requiredPort(std::move(posts), "TikwmDirectMediaBrowseAdapter", "TikTokPostResolver")) {}

bool TikwmDirectMediaBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::tiktok && hint.inputKind == SourceInputKind::singleMedia;
}

// File names are tried first, in item order, and the first match wins. An item named
// 7123456789_1.jpg gives 7123456789, while 1234_1.jpg gives nothing because at least five digits
// are required.
std::optional<QString> TikwmDirectMediaBrowseAdapter::canonicalPostId(const GalleryDlInfo& info,
                                                                      const QString& input) {
    static const QRegularExpression fileName(QStringLiteral("^(\\d{5,32})_"));
    for (const GalleryDlItem& item : info.items) {
        // An item without a file name is matched as empty text, which cannot match, so the loop
        // moves on to the next one.
        const QRegularExpressionMatch match = fileName.match(item.filename.value_or(QString()));
        if (match.hasMatch())
            return match.captured(1);
    }
    // The id must be followed by a slash or the end of the path, so an overlong run of digits is
    // refused instead of cut short. A path of /@name/photo/7123456789 gives 7123456789.
    static const QRegularExpression postPath(QStringLiteral("/(?:video|photo)/(\\d{5,32})(?:/|$)"));
    // Only the parsed path is searched, so digits in a query string are not taken for the id.
    // Input that does not parse yields no id.
    const std::optional<Uri> uri = Uri::tryParse(input.trimmed());
    const QRegularExpressionMatch match = postPath.match(uri ? uri->path() : QString());
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

QCoro::Task<Result<SourceBrowseResult>> TikwmDirectMediaBrowseAdapter::probe(SourceBrowseRequest request) {
    // One post is one page, so any page other than 1, or any cursor, is refused before the
    // resolver is called.
    if (request.pageNumber != 1 || request.cursor)
        co_return Result<SourceBrowseResult>::failure(
            PlainException(QStringLiteral("A TikTok post has no later page")));
    const QString input = request.hint.rawInput;
    // Caught turns a thrown resolver error into a value, which lets the failure be returned as a
    // Result like the others.
    auto extracting = caught(resolveWithin(m_posts, input, request.proxyUrl));
    const Caught<GalleryDlInfo> resolved = co_await std::move(extracting);
    if (resolved.isFailure())
        co_return Result<SourceBrowseResult>::failure(resolved.exceptionOrNull());
    // This reference points into resolved, which must stay alive until the result has been filled.
    const GalleryDlInfo& info = resolved.dataOrThrow();
    const std::optional<QString> canonicalId = canonicalPostId(info, input);
    // The id becomes the entry's canonicalId, which selections are keyed by together with the
    // platform, so a post without one is not passed on.
    if (!canonicalId)
        co_return Result<SourceBrowseResult>::failure(
            PlainException(QStringLiteral("TikWM returned no canonical TikTok post ID")));

    SourceBrowseEntry entry;
    entry.platform = VideoPlatform::tiktok;
    entry.kind = SourceEntryKind::media;
    entry.canonicalId = *canonicalId;
    entry.url = input;
    // The resolver's address is preferred; when it is blank the input stands in, so canonicalUrl
    // is not left empty for that reason.
    entry.canonicalUrl = info.url.trimmed().isEmpty() ? input : info.url;
    entry.title = info.title.value_or(QStringLiteral("TikTok post"));
    entry.thumbnail = info.thumbnail;
    entry.publisher = SourceEntryMapping::publisherNamed(info.uploader);
    entry.position = 1;
    entry.availability = SourceEntryAvailability::available;

    SourceBrowseResult result;
    SourceEntryMapping::fillSingleMedia(result, entry, input, VideoPlatform::tiktok);
    // fillSingleMedia leaves these fields alone, so the source takes its title, id and thumbnail
    // from its only entry.
    result.title = entry.title;
    result.canonicalId = entry.canonicalId;
    result.description = info.description;
    result.thumbnail = entry.thumbnail;
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

} // namespace korvel
