#pragma once

#include "features/url_intake/domain/source_browse_submission.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

// One probe of what a URL lists; no result when the adapter found nothing.
struct SourceProbeOutcome {
    std::optional<SourceBrowseResult> result;
};

class SourceProbeCoordinator {
public:
    virtual ~SourceProbeCoordinator() = default;
    virtual QCoro::Task<SourceProbeOutcome> probe(QString url) = 0;
};

// The browse adapters of the source pickers: which inputs they can list,
// and a coordinator that probes one.
class SourceProbeCoordinatorFactory {
public:
    virtual ~SourceProbeCoordinatorFactory() = default;
    virtual SourceInputHint classify(const QString& url) const = 0;
    virtual bool supportsHint(const SourceInputHint& hint) const = 0;
    virtual std::shared_ptr<SourceProbeCoordinator> create() = 0;
};

// What a playlist sheet accepts as one execution.
struct PlaylistExecutionSubmission {
    QString sourcePlaylistId;
    QString sourceUrl;
    QString title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    std::optional<int> reportedTotal;
    std::optional<int> resolvedTotal;
    QString selectionMode;
    QStringList selectedVideoIds;
    QStringList excludedIds;
    FormatPresetExtended defaultPreset;
    QHash<QString, FormatPresetExtended> perVideoPresets;
    bool createFolder = false;
    bool createPlayerPlaylist = false;
};

// The single video a playlist sheet hands back instead of the playlist.
struct PlaylistSingleVideoChoice {
    QString url;
    FormatPresetExtended preset;
};

// What the search sheet's user picked.
struct SearchSheetChoice {
    enum class Kind { video, youTubeChannel, tiktokAuthor, instagramAuthor };
    Kind kind = Kind::video;
    QString url;
};

} // namespace korvel
