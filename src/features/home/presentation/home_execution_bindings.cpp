#include "features/home/presentation/home_execution_bindings.h"

#include "core/config/brand_config.h"
#include "features/executions/domain/execution_log.h"
#include "features/command_bar/presentation/library_destination_dialog_model.h"
#include "features/home/presentation/execution_control/deletion_history_refresh.h"
#include "features/home/presentation/execution_control/execution_destination_dialog.h"
#include "features/home/presentation/execution_control/home_execution_control.h"
#include "features/home/presentation/execution_control/home_hero_choice.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/library/domain/library_repository.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/executions/domain/execution_notifications.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "features/library/domain/home_library_services.h"

namespace korvel {

namespace {

// The notifications as the container holds them when they are published:
// they are made with the notification centre, on first use.
class CurrentExecutionNotifications final : public ExecutionNotifications {
public:
    explicit CurrentExecutionNotifications(CurrentValue<ExecutionNotifications> delivery)
        : m_delivery(delivery)
    {
    }

    QCoro::Task<void> publishPending() override
    {
        const std::shared_ptr<ExecutionNotifications> delivery = m_delivery();
        auto publishing = delivery->publishPending();
        co_await std::move(publishing);
    }

private:
    CurrentValue<ExecutionNotifications> m_delivery;
};

// The brand's library as the destination popover lists it.
class HomeLibraryListing final : public LibraryDestinationListing {
public:
    explicit HomeLibraryListing(std::shared_ptr<HomeLibraryServices> library)
        : m_library(std::move(library))
    {
    }

    QCoro::Task<bool> ensureRootConfirmed() override { return m_library->ensureRootConfirmed(); }
    QCoro::Task<Result<QList<LibraryCollection>>> collections() override
    {
        return m_library->repository()->getCollections();
    }
    QString rootPath() const override { return m_library->libraryRoot(); }
    QCoro::Task<Result<LibraryCollection>> createCollection(QString name, std::optional<QString> parentId) override
    {
        return m_library->repository()->createCollection(rootPath(), std::move(name), std::move(parentId));
    }

private:
    std::shared_ptr<HomeLibraryServices> m_library;
};

// The library destination dialog over the brand's library; a brand that
// files into no library has nothing to choose.
class LibraryDestinationSheet final : public ExecutionDestinationDialog {
public:
    explicit LibraryDestinationSheet(std::shared_ptr<HomeLibraryServices> library)
        : m_library(std::move(library))
    {
    }

    QCoro::Task<std::optional<LibraryDestinationChoice>> chooseLibraryDestination(QPointer<QObject> view,
                                                                                  std::optional<QString> initial) override
    {
        const std::shared_ptr<HomeLibraryServices> library = m_library;
        if (!library)
            co_return std::nullopt;
        auto listing = std::make_shared<HomeLibraryListing>(library);
        auto showing = showLibraryDestinationDialog(std::move(view), std::move(listing), false, std::move(initial), false);
        co_return co_await std::move(showing);
    }

private:
    std::shared_ptr<HomeLibraryServices> m_library;
};

// The history's controller refreshed only while it is built: a history
// never opened has nothing shown to refresh.
class CurrentHistoryRefresh final : public DeletionHistoryRefresh {
public:
    explicit CurrentHistoryRefresh(CurrentValue<DownloadHistoryController> history)
        : m_history(history)
    {
    }

    QCoro::Task<> refreshAfterDeletion() override
    {
        if (!m_history.built())
            co_return;
        const std::shared_ptr<DownloadHistoryController> history = m_history();
        auto refreshing = history->refreshAfterDeletion();
        co_await std::move(refreshing);
    }

private:
    CurrentValue<DownloadHistoryController> m_history;
};

} // namespace

HomeExecutionBindings HomeExecutionBindings::bind(Sources sources, Stores stores)
{
    HomeExecutionBindings bound;
    bound.heroChoices = sources.heroChoices;
    const std::shared_ptr<PlaylistExecutionControls> executions = stores.executions;

    HomeHeroChoice::Deps hero;
    hero.executions = executions;
    hero.choices = bound.heroChoices;
    hero.view = sources.view;
    hero.prompter = sources.prompter;
    hero.runner = sources.runner;
    hero.log = &logExecutionLine;
    bound.heroChoice = std::make_shared<HomeHeroChoice>(std::move(hero));

    HomeExecutionControl::Deps control{.feedback = sources.feedback};
    control.executions = executions;
    control.sources = stores.sources;
    control.downloads = sources.downloads;
    control.heroChoices = bound.heroChoices;
    control.runner = sources.runner;
    control.formatChoice = bound.heroChoice;
    control.notifications = std::make_shared<CurrentExecutionNotifications>(stores.notifications);
    control.view = sources.view;
    control.requiresLibraryRoot = BrandConfig::current().offersLibraryDestinations();
    control.library = sources.controller->road().library();
    control.destinationDialog = std::make_shared<LibraryDestinationSheet>(control.library);
    control.history = std::make_shared<CurrentHistoryRefresh>(stores.history);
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
