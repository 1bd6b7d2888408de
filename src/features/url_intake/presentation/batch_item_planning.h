#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/active_preset_state.h"
#include "features/url_intake/domain/batch_download_plan.h"
#include "features/url_intake/domain/home_download_road.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// The home flow's planning of one batch item without starting it: by the
// preset in force (or the one given), asking the user only when allowed,
// and abandoned once `canContinue` fails.
class BatchItemPlanning {
public:
    virtual ~BatchItemPlanning() = default;

    virtual QCoro::Task<BatchDownloadPlan> planBatchDownloadDecision(VideoInfo info, ContinueTest canContinue,
                                                                     int remainingCount, bool allowInteractive,
                                                                     std::optional<ActivePresetState> presetOverride) = 0;
};

} // namespace korvel
