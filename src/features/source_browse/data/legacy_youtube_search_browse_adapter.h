#pragma once

#include "features/source_browse/domain/source_browse_adapter.h"

namespace korvel {

// YouTube searches, by search text or a results page URL. The YouTube
// search repository it lists through is not part of this build, so a
// search with a query ends in a typed failure the picker can show.
class LegacyYouTubeSearchBrowseAdapter final : public SourceBrowseAdapter {
public:
    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // The search_query of a results URL, else the text itself, trimmed.
    static QString searchQuery(const QString& input);
};

} // namespace korvel
