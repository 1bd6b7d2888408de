#pragma once

#include "core/utils/url/video_platform.h"

#include <QString>
#include <optional>

namespace korvel {

// What a text names before anything is fetched; the source browse adapters,
// the batch draft and the URL field all start from it.
enum class SourceInputKind { empty, multipleUrls, singleMedia, collection, search, channel, unsupported };
// The order of SourceKind is relied on by its neighbours.
enum class SourceKind { singleMedia, fixedCollection, invocationSnapshot, search, channel, author, unknown };
enum class SourceInputScope { defaultScope, videos, shorts, streams, playlists, liveAlias };

QString toString(SourceInputKind value);
QString toString(SourceKind value);
QString toString(SourceInputScope value);

// The video at which a playlist URL was opened; index is 1-based.
struct SourceAnchor {
    QString videoId;
    std::optional<int> index;
    bool operator==(const SourceAnchor&) const = default;
};

struct SourceInputHint {
    QString rawInput;
    SourceInputKind inputKind = SourceInputKind::empty;
    SourceKind sourceKind = SourceKind::unknown;
    VideoPlatform platform = VideoPlatform::unknown;
    SourceInputScope scopeOverride = SourceInputScope::defaultScope;
    std::optional<SourceAnchor> anchor;
    std::optional<QString> searchText;
    // A generic direct-media probe may be tried even when no site-specific
    // kind was recognised.
    bool canProbe = false;
    bool operator==(const SourceInputHint&) const = default;

    // The same hint opened at another tab.
    SourceInputHint withScope(SourceInputScope scope) const;
};

} // namespace korvel
