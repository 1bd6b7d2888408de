#pragma once

#include "features/download_model/domain/services/runtime_log.h"
#include "features/home/presentation/execution_control/hero_format_choice.h"

#include <QCoroTask>
#include <QSet>
#include <memory>
#include <QString>

namespace korvel {

class IntakePrompter;
class HomeShownView;
class Latch;
class PendingHeroChoices;
class PlaylistExecutionControls;
class PlaylistExecutionStarter;

// The format choice of an automatic single start whose preset matched
// nothing: the execution waits until the user picks one in the quick
// download sheet, then prepares its item again with that plan. Sheets open
// one at a time, in the order they were asked for.
class HomeHeroChoice final : public HeroFormatChoice, public std::enable_shared_from_this<HomeHeroChoice> {
public:
    // Every port is required: a missing one throws std::invalid_argument naming it.
    struct Deps {
        std::shared_ptr<PlaylistExecutionControls> executions;
        std::shared_ptr<PendingHeroChoices> choices;
        // The home screen is shown now: state read when asked, not a guard.
        std::shared_ptr<HomeShownView> view;
        // Shows the quick download sheet for the media, starting from the preset.
        std::shared_ptr<IntakePrompter> prompter;
        // Sets the execution going again once its item has a plan.
        std::shared_ptr<PlaylistExecutionStarter> runner;
        RuntimeLog log;
    };

    explicit HomeHeroChoice(Deps deps);
    ~HomeHeroChoice() override;

    QCoro::Task<> chooseHeroDownloadOptions(QString executionId) override;

private:
    QCoro::Task<> handleChoice(QString executionId);
    QCoro::Task<> dropChoiceOfEndedExecution(QString executionId);
    void wakeHeroChoice(const QString& executionId) const;
    bool mounted() const;

    Deps m_deps;
    QSet<QString> m_inProgress;
    std::shared_ptr<Latch> m_tail;
};

} // namespace korvel
