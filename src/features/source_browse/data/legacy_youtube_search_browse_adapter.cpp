/*
 * Answers a YouTube search with one page of results. A probe settles the query and the results
 * URL, opens a pager window for that URL, loads the window's range and lets the pager remove
 * repeats and issue the next cursor. Cursor states are held in the adapter's pager, so the pages
 * of one search need the same instance.
 */
#include "features/source_browse/data/legacy_youtube_search_browse_adapter.h"

#include "core/errors/app_exception.h"
#include "core/utils/required_port.h"
#include "core/utils/url/safe_uri.h"
#include "features/source_browse/data/source_entry_mapping.h"
#include "features/source_browse/data/youtube_search_entry_mapping.h"
#include "features/youtube_search/data/youtube_search_repository.h"

namespace korvel {

LegacyYouTubeSearchBrowseAdapter::LegacyYouTubeSearchBrowseAdapter(
    std::shared_ptr<YouTubeSearchPageLoader> searchPages)
    : m_searchPages(requiredPort(std::move(searchPages), "LegacyYouTubeSearchBrowseAdapter",
                                 "YouTubeSearchPageLoader")) {}

bool LegacyYouTubeSearchBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::youtube && hint.inputKind == SourceInputKind::search;
}

// Input without a scheme is taken as the query itself, so " cats " gives "cats". Input with a
// scheme has to carry search_query, and the first such parameter decides. If it is absent or has
// no value the query is empty, which probe rejects.
QString LegacyYouTubeSearchBrowseAdapter::searchQuery(const QString& input) {
    const std::optional<Uri> uri = Uri::tryParse(input.trimmed());
    if (!uri || uri->scheme().isEmpty())
        return input.trimmed();
    for (const auto& [name, values] : SafeUriQuery::safeQueryParametersAll(*uri)) {
        if (name.toLower() == QLatin1String("search_query"))
            return values.isEmpty() ? QString() : values.first().trimmed();
    }
    return QString();
}

QString LegacyYouTubeSearchBrowseAdapter::searchSourceUrl(const QString& input, const QString& query) {
    const std::optional<Uri> uri = Uri::tryParse(input.trimmed());
    if (uri && !uri->scheme().isEmpty() && !uri->host().isEmpty())
        return input;
    return YouTubeSearchRepository::resultsUrl(query);
}

// The pager member is used again after the await, and this coroutine takes no reference to the
// adapter, so the caller must keep the adapter alive until the task is done.
QCoro::Task<Result<SourceBrowseResult>> LegacyYouTubeSearchBrowseAdapter::probe(SourceBrowseRequest request) {
    // Search text in the hint wins over the raw input and is used as it stands, without trimming.
    const QString query =
        request.hint.searchText ? *request.hint.searchText : searchQuery(request.hint.rawInput);
    if (query.isEmpty())
        co_return Result<SourceBrowseResult>::failure(
            PlainException(QStringLiteral("A YouTube search query is required")));
    const QString sourceUrl = searchSourceUrl(request.hint.rawInput, query);
    // The scope key ties cursors to this results URL, so a cursor from another search carries
    // nothing over. Page 1 loads 1 to 21. Page 2 loads 22 to 41 if its cursor brought item 21
    // along, else 21 to 41.
    const RangeLoadWindow<YouTubeSearchResult> window = m_pager.open(request, QStringLiteral("search:") + sourceUrl);
    // The listing goes through the request's proxy like every other request of the picker.
    auto loading =
        m_searchPages->loadSearchPage(sourceUrl, window.loadStart, window.loadEnd, request.proxyUrl);
    const Result<QList<YouTubeSearchResult>> loaded = co_await std::move(loading);
    if (loaded.isFailure())
        co_return Result<SourceBrowseResult>::failure(loaded.exceptionOrNull());
    // The source is not said to continue, so a page without a look-ahead item ends the search with
    // hasMore false. Results with a blank id are dropped by the pager.
    const RangePage<YouTubeSearchResult> page =
        m_pager.complete(window, loaded.dataOrThrow(), [](const YouTubeSearchResult& result) { return result.id; });

    SourceBrowseResult result;
    result.platform = VideoPlatform::youtube;
    result.kind = SourceKind::search;
    result.stability = SourceStability::dynamic;
    result.sourceUrl = request.hint.rawInput;
    result.title = query;
    result.page.entries = YouTubeSearchEntryMapping::mapResults(page.entries);
    result.page.pageNumber = request.pageNumber;
    result.page.pageSize = RangeLookaheadPager<YouTubeSearchResult>::kPageSize;
    result.page.nextCursor = page.nextCursor;
    result.page.hasMore = page.hasMore;
    result.capabilities = {SourceCapability::page,          SourceCapability::select,
                           SourceCapability::openChild,     SourceCapability::directDownload,
                           SourceCapability::unknownTotal,  SourceCapability::authenticationRecovery};
    // Live watching is offered for the page only if at least one of its entries supports it, so it
    // can differ between pages of one search.
    if (SourceEntryMapping::anySupportsLiveWatch(result.page.entries))
        result.capabilities.insert(SourceCapability::watchLive);
    co_return Result<SourceBrowseResult>::success(std::move(result));
}

} // namespace korvel
