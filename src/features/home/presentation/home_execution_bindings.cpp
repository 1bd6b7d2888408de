#include "features/home/presentation/home_execution_bindings.h"

#include "core/config/brand_config.h"
#include "features/executions/domain/execution_log.h"
#include "features/command_bar/presentation/library_destination_dialog_model.h"
#include "features/home/presentation/download_history_providers.h"
#include "features/home/presentation/execution_control/home_execution_control.h"
#include "features/home/presentation/execution_control/home_hero_choice.h"
#include "features/url_intake/domain/pending_hero_choices.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/library/domain/library_repository.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/executions/domain/execution_notifications.h"
#include "features/executions/wiring/execution_port_providers.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/home_download_prompter.h"
#include "features/url_intake/domain/home_library_ports.h"

namespace korvel {

namespace {

QCoro::Task<> publishPendingExecutionNotifications(CurrentValue<ExecutionNotifications> delivery)
{
    auto publishing = delivery()->publishPending();
    co_await std::move(publishing);
}

QCoro::Task<std::optional<LibraryDestinationChoice>>
chooseExecutionLibraryDestination(std::shared_ptr<HomeLibraryServices> library, QPointer<QObject> view,
                                  std::optional<QString> initial)
{
    LibraryDestinationDialogDeps dialog;
    dialog.ensureRootConfirmed = library->ensureRootConfirmed;
    dialog.collections = [repository = library->repository] { return repository->getCollections(); };
    dialog.rootLabel = DownloadCollectionDestinationNotifier::rootLabel(library->libraryRoot());
    auto showing = showLibraryDestinationDialog(std::move(view), std::move(dialog), false, std::move(initial), false);
    co_return co_await std::move(showing);
}

} // namespace

HomeExecutionBindings::Stores HomeExecutionBindings::Stores::of(ProviderContainer& container)
{
    return {container.readShared(playlistExecutionControlsProvider),
            container.readShared(sourceExecutionControlsProvider),
            CurrentValue(container, executionNotificationsProvider),
            CurrentValue(container, downloadHistoryControllerProvider)};
}

HomeExecutionBindings HomeExecutionBindings::bind(Sources sources, Stores stores)
{
    HomeExecutionBindings bound;
    bound.heroChoices = sources.heroChoices;
    const std::shared_ptr<PlaylistExecutionControls> executions = stores.executions;
    const std::weak_ptr<HomeDownloadController> controller = sources.controller;

    HomeHeroChoice::Deps hero;
    hero.executions = executions;
    hero.choices = bound.heroChoices;
    hero.mounted = [shown = sources.shownView] { return !shown().isNull(); };
    hero.chooseDownloadConfig = [prompter = sources.prompter](VideoInfo info, VideoPlatform platform,
                                                              FormatPresetExtended preset) {
        return prompter->chooseDownloadConfig(std::move(info), platform, std::move(preset), 0);
    };
    hero.planBatchDownloadDecision = [controller](VideoInfo info, HomeHeroChoice::ContinueTest canContinue,
                                                  int remaining, bool allowInteractive, ActivePresetState preset) {
        const auto live = controller.lock();
        if (!live)
            return []() -> QCoro::Task<BatchDownloadPlan> {
                co_return BatchDownloadPlan::of(BatchDownloadPlanOutcome::cancelled);
            }();
        return live->planBatchDownloadDecision(std::move(info), std::move(canContinue), remaining, allowInteractive,
                                               std::move(preset));
    };
    hero.runPlaylistExecution = sources.runPlaylistExecution;
    hero.log = &logExecutionLine;
    bound.heroChoice = std::make_shared<HomeHeroChoice>(std::move(hero));

    HomeExecutionControl::Deps control{.feedback = sources.feedback};
    control.executions = executions;
    control.sources = stores.sources;
    control.downloads = sources.downloads;
    control.heroChoices = bound.heroChoices;
    control.runPlaylistExecution = sources.runPlaylistExecution;
    control.chooseHeroDownloadOptions = [weak = std::weak_ptr<HomeHeroChoice>(bound.heroChoice)](QString id) {
        const auto live = weak.lock();
        return live ? live->chooseHeroDownloadOptions(std::move(id)) : []() -> QCoro::Task<> { co_return; }();
    };
    control.publishPendingNotifications = [notifications = stores.notifications] {
        return publishPendingExecutionNotifications(notifications);
    };
    control.shownView = sources.shownView;
    control.requiresLibraryRoot = BrandConfig::current().offersLibraryDestinations();
    control.library = sources.controller->road().library();
    if (control.library)
        control.chooseLibraryDestination = [library = control.library](QPointer<QObject> view,
                                                                       std::optional<QString> initial) {
            return chooseExecutionLibraryDestination(library, std::move(view), std::move(initial));
        };
    control.historyRefreshAfterDeletion = [current = stores.history]() -> std::function<QCoro::Task<>()> {
        if (!current.built())
            return nullptr;
        return [history = current()] { return history->refreshAfterDeletion(); };
    };
    control.log = &logExecutionLine;
    bound.control = std::make_shared<HomeExecutionControl>(std::move(control));
    return bound;
}

ExecutionActions::Control HomeExecutionBindings::actions() const
{
    const std::weak_ptr<HomeExecutionControl> weak = control;
    const auto none = []() -> QCoro::Task<> { co_return; };
    using Operation = QCoro::Task<> (HomeExecutionControl::*)(QString);
    const auto on = [weak, none](Operation operation) {
        return [weak, none, operation](QString id) {
            const auto live = weak.lock();
            return live ? ((*live).*operation)(std::move(id)) : none();
        };
    };
    ExecutionActions::Control actions;
    actions.pause = on(&HomeExecutionControl::pausePlaylistExecution);
    actions.resume = on(&HomeExecutionControl::resumePlaylistExecution);
    actions.cancel = on(&HomeExecutionControl::cancelPlaylistExecution);
    actions.retryForCurrentState = on(&HomeExecutionControl::retryPlaylistExecutionForCurrentState);
    actions.remove = [weak, none](QString id, bool deleteFiles) {
        const auto live = weak.lock();
        return live ? live->removePlaylistExecution(std::move(id), deleteFiles) : none();
    };
    return actions;
}

} // namespace korvel
