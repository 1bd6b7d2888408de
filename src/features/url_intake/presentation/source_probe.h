#pragma once

#include "features/playlists/domain/playlist_execution_submission.h"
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

// What the search sheet's user picked.
struct SearchSheetChoice {
    enum class Kind { video, youTubeChannel, tiktokAuthor, instagramAuthor };
    Kind kind = Kind::video;
    QString url;
};

} // namespace korvel
