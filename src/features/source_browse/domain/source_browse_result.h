#pragma once

#include "features/source_browse/domain/source_browse_entry.h"
#include "features/download_model/domain/entities/source_input_hint.h"

#include <QList>
#include <QString>
#include <optional>
#include <set>

namespace korvel {

// fixed: the listing stays as it was between loads; dynamic: it changes
// over time; invocationSnapshot: each load lists anew and the load at hand
// is the one used.
enum class SourceStability { fixed, dynamic, invocationSnapshot };
enum class SourceCapability {
    page,
    select,
    openChild,
    directDownload,
    downloadEntire,
    unknownTotal,
    authenticationRecovery,
    watchLive
};
// How a loaded anchor page matched the video its playlist was opened at.
enum class PlaylistAnchorReconciliation { unanchored, trustedIndex, pinnedAnchorRequired };

QString toString(SourceStability value);
QString toString(SourceCapability value);
QString toString(PlaylistAnchorReconciliation value);

struct SourcePage {
    QList<SourceBrowseEntry> entries;
    int pageNumber = 1;
    int pageSize = 20;
    // Opaque to all but the adapter that issued it.
    std::optional<QString> nextCursor;
    // None when it is unknown whether a next page exists: paging must stay possible.
    std::optional<bool> hasMore;
    bool operator==(const SourcePage&) const = default;
};

// What one successful probe of a source found.
struct SourceBrowseResult {
    VideoPlatform platform = VideoPlatform::unknown;
    SourceKind kind = SourceKind::unknown;
    SourceStability stability = SourceStability::fixed;
    std::optional<QString> canonicalId;
    // The input the source was probed with.
    QString sourceUrl;
    std::optional<QString> canonicalUrl;
    QString title;
    std::optional<QString> description;
    std::optional<QString> thumbnail;
    std::optional<SourcePublisher> publisher;
    std::optional<int> totalCount;
    std::optional<SourceAnchor> anchor;
    // Set only on the anchor's planned page.
    std::optional<PlaylistAnchorReconciliation> anchorReconciliation;
    // The anchor resolved on its own when the page could not confirm it.
    std::optional<SourceBrowseEntry> anchorEntry;
    SourcePage page;
    std::set<SourceCapability> capabilities;
    bool operator==(const SourceBrowseResult&) const = default;

    bool supports(SourceCapability capability) const { return capabilities.count(capability) > 0; }
};

} // namespace korvel
