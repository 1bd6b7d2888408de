#pragma once

#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/url_intake/domain/batch_download_plan.h"

#include <QCoroTask>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class Latch;
class PendingHeroChoices;
class PlaylistExecutionControls;
struct VideoInfo;

// The format choice of an automatic single start whose preset matched
// nothing: the execution waits until the user picks one in the quick
// download sheet, then prepares its item again with that plan. Sheets open
// one at a time, in the order they were asked for.
class HomeHeroChoice final : public std::enable_shared_from_this<HomeHeroChoice> {
public:
    using ContinueTest = std::function<bool()>;
    struct Deps {
        std::shared_ptr<PlaylistExecutionControls> executions;
        std::shared_ptr<PendingHeroChoices> choices;
        // The home screen is shown now: state read when asked, not a guard.
        ContinueTest mounted;
        // The quick download sheet for the media, starting from the preset;
        // none when it was closed without a choice.
        std::function<QCoro::Task<std::optional<DownloadConfig>>(VideoInfo, VideoPlatform, FormatPresetExtended)>
            chooseDownloadConfig;
        // The home flow's planning of one batch item: media, continue test,
        // remaining count, whether it may ask, the preset in force.
        std::function<QCoro::Task<BatchDownloadPlan>(VideoInfo, ContinueTest, int, bool, ActivePresetState)>
            planBatchDownloadDecision;
        std::function<void(const QString& executionId)> runPlaylistExecution;
        RuntimeLog log;
    };

    explicit HomeHeroChoice(Deps deps);
    ~HomeHeroChoice();

    QCoro::Task<> chooseHeroDownloadOptions(QString executionId);
    // The item planned against its preset alone, never asking the user.
    QCoro::Task<BatchDownloadPlan> planHeroPresetDownload(VideoInfo info, FormatPresetExtended preset);

private:
    QCoro::Task<> handleChoice(QString executionId);
    QCoro::Task<> dropChoiceOfEndedExecution(QString executionId);
    void wakeHeroChoice(const QString& executionId) const;
    bool mounted() const { return m_deps.mounted && m_deps.mounted(); }

    Deps m_deps;
    QSet<QString> m_inProgress;
    std::shared_ptr<Latch> m_tail;
};

} // namespace korvel
