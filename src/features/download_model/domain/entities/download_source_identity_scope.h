#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The source a chain of downloads belongs to (a TikTok post), stamped on
// every row created in that chain.
struct DownloadSourceIdentityScope {
    QString sourceKind;
    std::optional<QString> sourceId;
    QString sourceSelectionId;
    QString sourceCollectionUrl;
    bool operator==(const DownloadSourceIdentityScope&) const = default;
};

} // namespace korvel
