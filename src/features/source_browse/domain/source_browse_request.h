#pragma once

#include "features/download_model/domain/entities/source_input_hint.h"

#include <QString>
#include <optional>

namespace korvel {

// One page asked of a browse adapter.
struct SourceBrowseRequest {
    SourceInputHint hint;
    int pageSize = 20;
    // 1-based.
    int pageNumber = 1;
    // The previous page's nextCursor, readable only by the adapter that issued it.
    std::optional<QString> cursor;
    // The proxy current when the probing coordinator was made.
    std::optional<QString> proxyUrl;
    bool operator==(const SourceBrowseRequest&) const = default;
};

} // namespace korvel
