#include "features/source_browse/data/legacy_youtube_search_browse_adapter.h"

#include "core/errors/app_exception.h"
#include "core/utils/url/safe_uri.h"
#include "features/source_browse/domain/source_browse_exception.h"

namespace korvel {

bool LegacyYouTubeSearchBrowseAdapter::supports(const SourceInputHint& hint) const {
    return hint.platform == VideoPlatform::youtube && hint.inputKind == SourceInputKind::search;
}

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

QCoro::Task<Result<SourceBrowseResult>> LegacyYouTubeSearchBrowseAdapter::probe(SourceBrowseRequest request) {
    const QString query =
        request.hint.searchText ? *request.hint.searchText : searchQuery(request.hint.rawInput);
    if (query.isEmpty())
        co_return Result<SourceBrowseResult>::failure(
            PlainException(QStringLiteral("A YouTube search query is required")));
    co_return Result<SourceBrowseResult>::failure(SourceBrowseException(
        SourceBrowseFailureKind::sourceUnavailable, QStringLiteral("YouTube search is not available yet.")));
}

} // namespace korvel
