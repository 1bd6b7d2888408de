/*
 * Builds the home screen's models and services and then passes requests between them. The
 * constructor takes shared services from the container and the stores, makes each part from those
 * made before it, and joins them by signals and callbacks. Callbacks held by objects that may
 * outlive this state test a Lifetime before they use it. start() later sets off the work that runs
 * once per screen. The other methods turn requests of the screen into calls on the download
 * controller, the prompter and the managers, mostly as coroutines detached on this object.
 */
#include "features/browser/domain/browser_open_coordinator.h"
#include "features/browser/domain/youtube_browser_recovery_launcher.h"
#include "features/home/presentation/home_screen_state.h"

#include "features/conversion/presentation/studio_launch.h"
#include "features/home/presentation/home_screen_stores.h"

#include "core/utils/async/lifetime.h"
#include "features/home/presentation/home_playlist_library.h"
#include "features/home/presentation/home_playlist_library_dialogs.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_providers.h"
#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/app_file_picker_provider.h"
#include "core/ui/app_snack_bar.h"
#include "core/update/ytdlp_update_watch.h"
#include "core/update/ytdlp_update_watch_provider.h"
#include "core/utils/async/detach.h"
#include "core/utils/format/formatters.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/validators.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/batch_import_dialog_model.h"
#include "features/command_bar/presentation/command_bar_header_model.h"
#include "features/command_bar/presentation/folder_probe.h"
#include "features/command_bar/presentation/preset_chip_model.h"
#include "features/command_bar/presentation/preset_edit_desktop_ports.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_file_check.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/notifier_command_target.h"
#include "features/download_list/presentation/photo_thumbnail_backfill.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/download_thumbnail_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/download_list/domain/history/download_history_member_pages.h"
#include "features/home/presentation/download_history_handoff.h"
#include "features/home/presentation/download_history_source.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/home/presentation/home_batch_actions.h"
#include "features/home/presentation/home_batch_questions.h"
#include "features/home/presentation/home_row_questions.h"
#include "features/home/presentation/user_playlists_source.h"
#include "features/home/presentation/home_banners.h"
#include "features/home/presentation/home_delete_dialogs.h"
#include "features/home/presentation/home_failed_download_repair_actions.h"
#include "features/home/presentation/home_failed_download_repairs.h"
#include "features/home/presentation/home_following_intake.h"
#include "features/home/presentation/execution_cancel_dialog.h"
#include "features/home/presentation/execution_control/home_execution_control.h"
#include "features/home/presentation/execution_control/home_hero_choice.h"
#include "features/extraction/domain/history/extraction_history_list.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/home/presentation/home_execution_bindings.h"
#include "features/home/presentation/home_execution_dialog.h"
#include "features/home/presentation/home_execution_opener.h"
#include "features/executions/domain/execution_engine_port.h"
#include "features/executions/domain/playlist_execution_controls.h"
#include "features/home/presentation/home_header_library_binding.h"
#include "features/youtube_search/domain/search_suggestions.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/ytdlp/domain/youtube_http_recovery.h"
#include "features/home/presentation/home_batch_draft.h"
#include "features/home/presentation/home_mixed_batch_import.h"
#include "features/home/presentation/home_drawer_intake.h"
#include "features/home/presentation/home_history_drawer_actions.h"
#include "features/url_intake/presentation/intake_busy_state.h"
#include "features/url_intake/presentation/url_field_extraction_phase.h"
#include "features/downloads/presentation/pending_extraction_history_providers.h"
#include "features/downloads/presentation/pending_extraction_history.h"
#include "features/option_sheets/presentation/extraction_history_drawer_store.h"
#include "features/home/presentation/home_list_feed.h"
#include "features/home/presentation/system_export_folders.h"
#include "features/home/presentation/home_manager_model.h"
#include "features/home/presentation/home_overlay_playback.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/presentation/home_screen_executions.h"
#include "features/home/presentation/home_screen_shown_view.h"
#include "features/home/presentation/search_result_actions_host.h"
#include "features/home/presentation/website_download_preset.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/playlists/domain/playlist_execution_session_list.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/url_intake/presentation/clipboard_paste.h"
#include "features/url_intake/presentation/clipboard_pick_up.h"
#include "features/url_intake/presentation/clipboard_radar_findings.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/url_field_services.h"
#include "features/url_intake/domain/url_intake_rules.h"
#include "features/url_intake/presentation/controller_url_field_text.h"

#include <QStandardPaths>

namespace korvel {

namespace {

// The search sheet's rows act on the downloads they show as the home list does.
SearchResultDownloadActions searchResultActions(const DownloadListController::Deps& list) {
    // Each callback captures the shared pointer it needs, so the actions don't depend on the Deps
    // they were read from and keep these services alive while someone holds the actions.
    SearchResultDownloadActions actions;
    const std::shared_ptr<DownloadOpener> opener = list.opener;
    const std::shared_ptr<DownloadCommands> commands = list.commands;
    const std::shared_ptr<DownloadDeletionService> deletion = list.deletion;
    actions.play = [opener](QPointer<QObject> view, const DownloadEntity& download) {
        // Read before the view is moved away: the order in which a call's arguments are evaluated
        // is unspecified, so reading it inside the detach call could give a null context. The
        // other detached actions do the same.
        QObject* context = view.data();
        detach(opener->openPlayer(std::move(view), download), context);
    };
    actions.retry = [commands](QPointer<QObject> view, const DownloadEntity& download) {
        QObject* context = view.data();
        detach(commands->retry(std::move(view), download.id), context);
    };
    actions.openFolder = [opener](QPointer<QObject> view, const DownloadEntity& download) {
        QObject* context = view.data();
        detach(opener->openFileLocation(std::move(view), download), context);
    };
    actions.copyUrl = [commands](QPointer<QObject> view, const DownloadEntity& download) {
        commands->copyUrl(view, download);
    };
    actions.remove = [deletion](QPointer<QObject> view, const DownloadEntity& download) {
        QObject* context = view.data();
        detach(deletion->deleteOne(std::move(view), download), context);
    };
    actions.stagedDeletions = [deletion] { return deletion->pendingIds(); };
    // The receiver is the connection's context, so Qt ends the connection when the receiver is
    // destroyed and the callback needs no check of its own.
    actions.watchStagedDeletions = [deletion](QObject* receiver, std::function<void()> changed) {
        QObject::connect(deletion.get(), &DownloadDeletionService::pendingIdsChanged, receiver, std::move(changed));
    };
    return actions;
}


// The provisional row of the URL field's extraction; a background request
// shows none.
ExtractionProvisionalSource provisionalOf(const ExtractionState& state, const DownloadsState& downloads)
{
    // A default source stands for no row. It is the answer for a background extraction and for a
    // state without a request address, so the address may be dereferenced after the check.
    ExtractionProvisionalSource source;
    if (state.background || !state.requestUrl)
        return source;
    source.phase = provisionalPhase(state);
    source.requestUrl = *state.requestUrl;
    source.title = state.provisionalTitle;
    source.thumbnail = state.provisionalThumbnail;
    source.uploader = state.provisionalUploader;
    // Both halves are needed: a matching download in the list doesn't count while the extraction
    // is still running, and an extraction awaiting its handoff doesn't count until its download is
    // in the list.
    source.materialized = state.isAwaitingHandoff && state.hasMaterializedDownload(downloads.downloads);
    return source;
}

// The URL field's extraction of the home download controller, over the
// downloads it may have made already.
class ControllerProvisionalRow final : public ProvisionalRowSource {
public:
    ControllerProvisionalRow(std::shared_ptr<HomeDownloadController> controller,
                             std::shared_ptr<DownloadsNotifier> downloads)
        : m_controller(requiredPort(std::move(controller), "ControllerProvisionalRow", "HomeDownloadController"))
        , m_downloads(requiredPort(std::move(downloads), "ControllerProvisionalRow", "DownloadsNotifier"))
    {
    }
    // Announces changes of the extraction alone. The downloads are read afresh in provisional(),
    // but a change in them has to be watched elsewhere; the list feed is given the downloads
    // notifier for itself.
    StateNotifierBase& changes() const override { return m_controller->extraction(); }
    ExtractionProvisionalSource provisional() const override
    {
        return provisionalOf(m_controller->extraction().state(), m_downloads->state());
    }

private:
    std::shared_ptr<HomeDownloadController> m_controller;
    std::shared_ptr<DownloadsNotifier> m_downloads;
};

// Holds the repository until its page is read.
QCoro::Task<DownloadHistoryMemberPage> loadMembers(std::shared_ptr<DownloadHistoryMemberPages> repository,
                                                  DownloadHistoryEntry entry,
                                                  std::optional<DownloadHistoryMemberCursor> cursor)
{
    // The repository is a parameter held in this coroutine's frame. Returning its task directly
    // would drop that reference at once, possibly the last one, with the page still being read.
    auto loading = repository->loadMemberPage(std::move(entry), cursor);
    DownloadHistoryMemberPage page = co_await std::move(loading);
    co_return page;
}

// The preset edits over the desktop: the folder dialog, the disk, the
// window's toasts and the managed ffmpeg.
PresetEditService::Ports presetPorts(ProviderContainer& container, std::shared_ptr<const SnackBarHost> snackBars,
                                     std::shared_ptr<AppFilePicker> files)
{
    PresetEditService::Ports ports;
    ports.folders = std::make_shared<DialogPresetFolderChooser>(std::move(files));
    ports.writable = std::make_shared<WorkerFolderWritableCheck>();
    ports.errors = std::make_shared<SnackBarErrorToast>(std::move(snackBars));
    // Handed over as a current value of the provider and not as an answer read now, so an ffmpeg
    // installed while the screen is open can still be noticed.
    ports.ffmpeg = std::make_shared<ManagedFfmpegAvailability>(
        CurrentValue(container, binaryAvailableProvider(BinaryType::ffmpeg)));
    return ports;
}

// The header's popover opens over a confirmed Library Root: the same
// confirmation, with its dialogs, that a download into the library asks for.
QCoro::Task<bool> confirmLibraryRootForHeader(std::shared_ptr<HomeDownloadController> controller)
{
    // Without a controller, or with one that has no library, the answer is false and no dialog
    // opens. The local pointer keeps the library alive through the wait.
    const std::shared_ptr<HomeLibraryServices> library = controller ? controller->road().library() : nullptr;
    if (!library)
        co_return false;
    auto confirming = library->ensureRootConfirmed();
    co_return co_await std::move(confirming);
}

// The header's location control: the Library Root confirmed as above, its
// errors shown as toasts of the window.
class ControllerHeaderPrompts final : public HeaderLibraryPrompts {
public:
    // The controller is held weakly, so the header's prompts don't prolong its life. Once it is
    // gone, a confirmation simply answers false.
    ControllerHeaderPrompts(std::weak_ptr<HomeDownloadController> controller,
                            std::shared_ptr<const SnackBarHost> snackBars)
        : m_controller(std::move(controller))
        , m_snackBars(requiredPort(std::move(snackBars), "ControllerHeaderPrompts", "SnackBarHost"))
    {
    }
    QCoro::Task<bool> ensureRootConfirmed(QPointer<QObject>) override
    {
        // The locked pointer becomes the coroutine's own parameter, so the controller lives until
        // the confirmation has ended although this object holds it weakly.
        return confirmLibraryRootForHeader(m_controller.lock());
    }
    void showError(const QString& message) override
    {
        if (AppSnackBar* bar = m_snackBars->snackBar())
            bar->show(AppSnackBar::Error, message);
    }

private:
    std::weak_ptr<HomeDownloadController> m_controller;
    std::shared_ptr<const SnackBarHost> m_snackBars;
};

// Signs in to the site of an execution's source and retries it: nothing
// without a sign-in page for the site or once the view is gone; a failure
// of the dialog is shown with its message.
QCoro::Task<> signInToSourceAndRetry(std::shared_ptr<HomeScreenPrompter> prompter, DownloadFeedback feedback,
                                     QPointer<QObject> view, QString sourceUrl, ExecutionSignIn::Retry retry)
{
    // The platform is worked out from the source address, and its sign-in page decides whether
    // there is anything to do; without one, no dialog or message appears.
    const VideoPlatform platform = PlatformDetector::detectPlatform(sourceUrl);
    const std::optional<QString> loginUrl = PlatformDetector::getLoginUrl(platform);
    if (!loginUrl || !view)
        co_return;
    bool signedIn = false;
    std::optional<QString> failure;
    // The call and the wait are both inside the try, because the dialog can fail before it returns
    // its task as well as while it is open.
    try {
        auto showing = prompter->showPlatformLoginDialog(platform, *loginUrl, true);
        signedIn = co_await std::move(showing);
    } catch (const std::exception& error) {
        // The message is copied, as the text behind what() doesn't outlive the exception, and it
        // is shown after the handler has ended.
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        feedback.show(view, AppSnackBar::Error, *failure);
        co_return;
    }
    // The view is tested a second time because it can be destroyed while the dialog is open. A
    // sign-in that was given up ends here without a retry or a message.
    if (!signedIn || !view)
        co_return;
    auto retrying = retry();
    co_await std::move(retrying);
}

} // namespace

// A null stores pointer throws in the initialiser list, so the body uses the stores without
// further checks. The order of the body matters, since parts are handed to later ones by value or
// pointer: the deletion service, for instance, has to exist before the group commands, the batch
// actions and the manager actions that take it.
HomeScreenState::HomeScreenState(ProviderContainer& container, std::unique_ptr<const Stores> stores,
                                 std::shared_ptr<HomeScreenPrompter> prompter, Services services, QObject* parent)
    : QObject(parent)
    , m_stores(stores ? std::move(stores) : throw std::invalid_argument("HomeScreenState: the Stores is required"))
    , m_services(std::move(services))
    , m_prompter(requiredPort(std::move(prompter), "HomeScreenState", "HomeScreenPrompter"))
    , m_controller(container.readShared(homeDownloadControllerProvider))
    , m_downloads(container.readShared(downloadsNotifierProvider))
    , m_filter(container.readShared(filterProvider))
    , m_settings(container.readShared(settingsProvider))
    , m_radar(container.readShared(clipboardRadarProvider))
    , m_paste(container.readShared(clipboardPasteProvider))
    , m_pickUp(container.readShared(clipboardPickUpProvider))
    , m_intake(std::make_shared<UrlIntakeRules>())
    , m_batchDraft(std::make_shared<HomeBatchDraft>())
    , m_browserOpener(container.readShared(browserOpenCoordinatorProvider))
{
    const Brand brand = BrandConfig::current().brand();
    const auto timers = container.readShared(timerSourceProvider);
    const auto files = container.readShared(appFilePickerProvider);
    m_followingIntake = std::make_unique<HomeFollowingIntake>(m_controller, m_stores->downloadLookup(), timers);
    m_engine = m_stores->engine();
    // The choice sheet belongs to the execution bindings made further down.
    connect(m_engine.get(), &ExecutionEnginePort::heroChoiceAwaited, this, [this](const QString& executionId) {
        // A choice announced before the bindings exist is passed over here; the bindings receive
        // the engine's pending choices when they are made.
        if (m_executionControl)
            detach(m_executionControl->heroChoice->chooseHeroDownloadOptions(executionId), this);
    });

    // These sources serve beyond the manager: the list and the batch actions take the same
    // selection from them, and the feed takes the same filtered downloads. Giving any of them
    // another instance would let the rows shown and the rows acted on drift apart.
    HomeManagerModel::Sources sources;
    sources.downloads = m_downloads;
    sources.filter = m_filter;
    sources.filtered = container.readShared(filteredDownloadsProvider);
    sources.selection = m_stores->selection();
    const CurrentValue history = m_stores->history;
    sources.historyController = history;
    sources.brand = brand;
    sources.activePlaylistContext = m_stores->activePlaylistContext();
    m_manager = std::make_unique<HomeManagerModel>(sources);
    // The handoff is given the controller and the manager as plain objects without ownership, so
    // the manager has to be made first and both must stay in place while the handoff is used.
    m_historyHandoff =
        std::make_unique<DownloadHistoryHandoffService>(*m_controller, *m_manager, sources.filter, history, brand);

    // The suggestions service is fetched once, when the capture is made, and is kept alive by the
    // lookup from then on.
    m_fieldServices = std::make_unique<UrlFieldServices>(
        std::make_shared<SearchSuggestionsNotifier>(
            [suggest = m_stores->suggestions()](QString query) {
                return suggest->getSuggestions(std::move(query));
            },
            timers),
        m_stores->recentSearches(), container.readShared(urlFieldErrorProvider));
    // The header takes the field services as a raw pointer, so they are made just before it and
    // must not be replaced while the header lives.
    m_header = std::make_unique<CommandBarHeaderModel>(
        m_intake, std::make_shared<ControllerUrlFieldText>(m_controller),
        std::make_shared<ClipboardRadarFindings>(m_radar),
        std::make_shared<IntakeBusyState>(m_controller, m_downloads), m_paste, m_pickUp,
        container.readShared(pendingExtractionHistoryProvider), m_controller->browserFallback(),
        m_fieldServices.get(), timers, brand);
    // One edit service stands behind both the automation row and the preset chip, so an edit made
    // in either goes through the same ports to the same settings.
    m_edits = std::make_shared<PresetEditService>(CurrentValue(container, activePresetProvider), m_settings,
                                                  presetPorts(container, m_prompter->snackBarHost(), files));
    m_automation = std::make_unique<AutomationRowModel>(m_edits, timers, &folderExistsOnWorker, brand);
    connect(m_automation.get(), &AutomationRowModel::tiktokProfileRequested, this, [this](const QString& url) {
        detach(m_prompter->showTikTokDownloadProfileDialog(url), this);
    });
    m_presetChip = std::make_unique<PresetChipModel>(m_edits);
    // Made after the automation row, which the binding takes as an object and not as a pointer it
    // could find null.
    m_headerLibrary = HomeHeaderLibraryBinding::bind(
        BrandConfig::current(), m_stores->mixedBatch.destination, m_stores->mixedBatch.library, *m_automation,
        std::make_shared<ControllerHeaderPrompts>(m_controller, m_prompter->snackBarHost()));

    // The commands, the deletion, the opener and the group commands all get this one target, so
    // they act on the same downloads notifier.
    const std::shared_ptr<DownloadCommandTarget> target = std::make_shared<NotifierCommandTarget>(m_downloads);
    const DownloadFeedback feedback(m_prompter->snackBarHost());
    // The home list is the long one: it assembles off the main thread.
    auto model = std::make_shared<DownloadListItemModel>(m_stores->progress(), brand,
                                                         std::make_shared<PooledDownloadAssemblyRunner>());
    // Filled step by step and then used for more than the home list: the search sheet's actions,
    // the execution dialog, the post list and the playlist dialogs are all given it or copies of
    // it. A part has to be set before the first of these that needs it, because a copy doesn't see
    // later changes.
    DownloadListController::Deps list;
    list.model = model;
    list.selection = DownloadListSelection::over(sources.selection);
    const auto desktop = m_services.desktop;
    list.commands = std::make_shared<DownloadCommands>(
        DownloadCommands::Deps{target, feedback, std::make_shared<SystemDownloadLinks>(
                                         m_browserOpener, container.readShared(youtubeBrowserRecoveryLauncherProvider))});
    // Copied into callbacks that shared services may call late. It tests false once this state is
    // destroyed, so such a call ends without touching a member.
    const Lifetime life(this);
    DownloadDeletionService::Deps deletion{.feedback = feedback};
    deletion.target = target;
    deletion.timers = timers;
    deletion.dialogs = std::make_shared<HomeDeleteDialogs>();
    // One file check serves the deletion and the opener, so both judge by the same means whether a
    // download's file is there.
    const auto downloadFiles = std::make_shared<DiskDownloadFileCheck>();
    deletion.files = downloadFiles;
    // Removes deleted ids from the shared selection; left there, they would go along with the next
    // batch action.
    deletion.deselect = [this, life](const QSet<qint64>& ids) {
        if (life)
            m_stores->selection()->remove(ids);
    };
    list.deletion = std::make_shared<DownloadDeletionService>(deletion);
    m_commands = list.commands;
    m_deletion = list.deletion;
    list.rowDialogs.emplace(
        std::make_shared<HomeRowQuestions>(container.readShared(clockProvider), m_stores->downloads), list.commands);
    DownloadOpener::Deps opener{.feedback = feedback};
    opener.target = target;
    opener.desktop = desktop;
    opener.queue = container.readShared(playbackQueueProvider);
    const auto overlays = requiredPort(m_services.overlays, "HomeScreenState", "HomeOverlayPlayback");
    // Captures the shared overlays and not this state, so the callback stays valid on its own and
    // needs no lifetime check.
    opener.routeToActiveOverlay = [overlays](DownloadEntity download) {
        return overlays->routeToActiveOverlay(std::move(download));
    };
    opener.playerScreens = requiredPort(m_services.playerScreens, "HomeScreenState", "PlayerScreens");
    opener.openImageViewer = [overlays](const DownloadEntity& download, const QList<DownloadEntity>& carousel) {
        overlays->openImageViewer(download, carousel);
    };
    opener.files = downloadFiles;
    opener.studio = container.readShared(studioLauncherProvider);
    const std::shared_ptr<RightPanelNotifier> panel = m_stores->rightPanel();
    // The panel counts as showing a detail only when it also holds a download. The mode is tested
    // first, because the state is dereferenced right after.
    opener.rightPanelShowsDetail = [panel] { return panel->isDetail() && panel->state()->download.has_value(); };
    opener.showDetail = [panel](const DownloadEntity& download, bool autoPlay) { panel->showDetail(download, autoPlay); };
    const auto activePlaylist = m_stores->activePlaylistContext();
    // Reads the context when asked, so the opener gets the playlist active at that moment and not
    // the one active when the screen was built.
    opener.activePlaylistKey = [activePlaylist] { return activePlaylist->state(); };
    // The playlists are made later, in wirePlaylists, and until then the library is empty. Each
    // call builds the entries anew from the items present, so nothing here has to be kept up to
    // date.
    opener.playlistLibrary = [this, life] {
        QList<PlaylistLibraryEntry> entries;
        if (life && m_playlists)
            for (const PlaylistLibraryItem& item : m_playlists->all())
                entries << PlaylistLibraryEntry{item.key(), item.downloads};
        return entries;
    };
    list.opener = std::make_shared<DownloadOpener>(opener);
    // The host belongs to the stores and not to this state. It is attached once the opener, the
    // commands and the deletion are set, since searchResultActions copies these three pointers at
    // once and would otherwise capture null ones.
    requiredPort(m_stores->searchResultActions, "HomeScreenState", "SearchResultActionsHost")
        ->attach(searchResultActions(list));
    list.brand = brand;
    GroupCommands::Deps groups{.feedback = feedback};
    groups.target = target;
    // The repository is asked for at each page, and loadMembers then holds it until that page has
    // been read.
    groups.loadMemberPage = [history = m_stores->historyMembers](
                                DownloadHistoryEntry entry, std::optional<DownloadHistoryMemberCursor> cursor) {
        return loadMembers(history(), std::move(entry), cursor);
    };
    groups.deletion = list.deletion;
    groups.commands = list.commands;
    groups.opener = list.opener;
    m_groups = std::make_shared<GroupCommands>(groups);
    list.groups = m_groups;
    HomeExecutionBindings::Sources control{.feedback = feedback};
    control.controller = m_controller;
    control.prompter = m_prompter;
    control.downloads = m_downloads;
    // The execution bindings, the opener and the opened executions share this object and ask it
    // for the item on show. A copy of m_view taken now would go stale, as setView can change it
    // later.
    const auto shownView = std::make_shared<HomeScreenShownView>(this);
    control.view = shownView;
    control.runner = m_engine;
    control.heroChoices = m_engine->pendingHeroChoices();
    // From this assignment on, the hero choice signal connected above finds its sheet.
    m_executionControl = std::make_unique<HomeExecutionBindings>(HomeExecutionBindings::bind(
        std::move(control), HomeExecutionBindings::Stores{m_stores->playlistExecutions(), m_stores->sourceExecutions(),
                                                          m_stores->executionNotifications, m_stores->history}));
    ExecutionActions::Deps executions{.feedback = feedback};
    executions.groups = m_groups;
    executions.commands = list.commands;
    executions.opener = list.opener;
    executions.control = m_executionControl->actions();
    executions.steering.confirmCancel = [repository = m_stores->playlistExecutions()](
                                            QPointer<QObject> view, QString id) {
        return confirmPlaylistExecutionCancel(std::shared_ptr<PlaylistExecutionControls>(repository), std::move(view),
                                              std::move(id));
    };
    executions.clearPlaylistContext = [activePlaylist] { activePlaylist->set(std::nullopt); };
    list.executionActions = std::make_shared<ExecutionActions>(executions);
    // Takes three callbacks: the sign-in itself, the retry outside that flow, and the question
    // whether an execution offers a sign-in. The last two go through m_list, which is built from
    // these very Deps and so can be looked up only when they are called.
    list.signIn = std::make_shared<ExecutionSignIn>(
        [prompter = m_prompter, feedback](QPointer<QObject> view, QString, QString sourceUrl,
                                          ExecutionSignIn::Retry retry) {
            return signInToSourceAndRetry(prompter, feedback, std::move(view), std::move(sourceUrl), std::move(retry));
        },
        [this, life](QString executionId) {
            // Without a list the answer is an empty task that has already finished, so the caller
            // can await the result in either case. That inner lambda captures nothing, so its
            // coroutine doesn't depend on the temporary closure.
            return life && m_list ? m_list->retryExecution(m_view, std::move(executionId))
                                        : []() -> QCoro::Task<> { co_return; }();
        },
        [this, life](const QString& executionId) { return life && m_list && m_list->offersSignInFor(executionId); });
    // The post model is made in wirePosts, before this constructor returns, so a row clicked
    // afterwards finds it.
    list.openTikTokPost = [this, life](const GroupedItem& post) {
        if (life)
            m_tiktokPost->show(post);
    };
    list.keepWaitingOnStall = [this, life](qint64 id) {
        if (life && m_stallFeed)
            m_stallFeed->keepWaiting(id);
    };
    // Built when the Deps are complete; the callbacks above that name m_list start to work here.
    m_list = std::make_unique<DownloadListController>(list);
    // Set on the home list alone. The post list gets neither property, and it is this list whose
    // requests to open a playlist or an execution are connected below.
    m_list->setProperty("opensPlaylists", true);
    m_list->setProperty("opensExecutions", true);
    HomeExecutionOpener::Deps opening;
    opening.sessions = m_stores->executionSessions();
    opening.downloads = m_downloads;
    opening.actions = list.executionActions;
    opening.rightPanel = panel;
    opening.view = shownView;
    // The two null pointers are the dialog's opener and right panel, which come with each opening.
    // The opener can't be given here, because it is made from this object a few lines on; storing
    // it would also make the two own each other, and neither would be freed.
    opening.screen = std::make_shared<HomeScreenExecutions>(HomeScreenExecutions::Sources{
        this, m_stores->selection, m_stores->rightPanel, shownView, m_executionControl->heroChoice,
        HomeExecutionDialogSources{m_stores->executionDialog, list, m_downloads, m_deletion, nullptr, nullptr, feedback,
                                   m_executionControl->control}});
    opening.retries = m_executionControl->control;
    m_executions = std::make_shared<HomeExecutionOpener>(std::move(opening));
    connect(m_list.get(), &DownloadListController::openExecutionRequested, this,
            [this](const QString& id) { m_executions->open(id); });
    // Both run after m_list exists, as wirePlaylists connects to it, and after the manager, which
    // both of them use.
    wirePosts(container, list, feedback);
    wirePlaylists(container, list, feedback);

    // The feed works on the very model the list controller was given, so the rows it supplies are
    // the rows that controller shows.
    HomeListFeed::Sources feed;
    feed.model = model;
    feed.filtered = sources.filtered;
    feed.downloads = m_downloads;
    feed.deletion = list.deletion;
    // Lets the feed show the URL field's running extraction as a row before its download has been
    // made.
    feed.provisional = std::make_shared<ControllerProvisionalRow>(m_controller, m_downloads);
    feed.executions = m_stores->executionSessions();
    feed.filter = m_filter;
    m_listFeed = std::make_unique<HomeListFeed>(feed);

    HomeBatchActions::Deps batch{m_downloads, sources.selection, list.deletion, feedback};
    batch.questions = std::make_shared<HomeBatchQuestions>(
        std::make_shared<const StoredUserPlaylists<UserPlaylists>>(m_stores->downloads));
    batch.files = files;
    m_batchActions = std::make_unique<HomeBatchActions>(std::move(batch));
    m_managerActions = std::make_unique<HomeManagerActions>(
        HomeManagerActions::Deps{m_downloads, list.commands, list.deletion, feedback});
    // The view is read when the action is requested, so its dialogs and notices belong to the item
    // on show then.
    connect(m_manager.get(), &HomeManagerModel::batchActionRequested, this,
            [this](const QString& action, const QList<qint64>& ids) {
                // Forgetting missing files concerns every download, not picked ones.
                if (action == QLatin1String("cleanMissing"))
                    m_managerActions->run(action, m_view);
                else
                    m_batchActions->run(action, ids, m_view);
            });
    m_banners = std::make_unique<HomeBanners>(
        container, HomeBanners::Services{m_services.selfUpdate, m_stores->crashSignals});
    // The update watch and the binary manager go in as current values, to be read when a repair
    // needs them; the controller is shared directly.
    m_repairs = std::make_unique<HomeFailedDownloadRepairs>(
        m_downloads, std::make_shared<HomeFailedDownloadRepairActions>(
                         CurrentValue(container, ytdlpUpdateWatchProvider), CurrentValue(container, binaryManagerProvider),
                         m_controller, m_prompter->snackBarHost()));
    m_historyExporter = std::make_unique<DownloadHistoryCsvExporter>(
        m_downloads, m_stores->storedRows(), container.readShared(clockProvider),
        brandName(BrandConfig::current().brand()),
        std::make_shared<SystemExportFolders>(), m_stores->historyFiles);

    wireHeader();
    wireHistoryDrawer(container);
    m_sortingRules = std::make_unique<SortingRulesScreenModel>(
        container.readShared(sortingRulesProvider), container.readShared(clockProvider),
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
}

void HomeScreenState::wireHistoryDrawer(ProviderContainer& container)
{
    // The drawer's entries reach the URL field through the intake, which this state owns.
    const auto intake = std::make_shared<HomeDrawerIntake>(m_controller, container.readShared(proxySnapshotResolverProvider));
    // The intake and, below, the drawer model can each ask for the drawer to be closed. Both
    // requests end in the same signal, so the screen has one thing to listen to.
    connect(intake.get(), &HomeDrawerIntake::closeRequested, this, &HomeScreenState::closeHistoryDrawerRequested);
    const auto history = container.readShared(extractionHistoryListProvider);
    const auto keep = container.readShared(pendingClipboardKeepAfterDownloadProvider);
    m_historyDrawer = std::make_unique<ExtractionHistoryDrawerModel>(
        container.readShared(pendingExtractionHistoryProvider),
        std::make_shared<NotifierHistoryDrawerStore>(history, keep, m_settings),
        std::make_shared<HomeHistoryDrawerActions>(intake));
    connect(m_historyDrawer.get(), &ExtractionHistoryDrawerModel::closeRequested, this,
            &HomeScreenState::closeHistoryDrawerRequested);
    // The drawer's switches depend on two notifiers. The casts give both pointers the common type
    // that the braced list needs, and the drawer as receiver ends the connections when it is
    // destroyed.
    for (StateNotifierBase* switches : {static_cast<StateNotifierBase*>(keep.get()),
                                        static_cast<StateNotifierBase*>(m_settings.get())})
        connect(switches, &StateNotifierBase::stateChanged, m_historyDrawer.get(),
                &ExtractionHistoryDrawerModel::refreshSwitches);
    // Started last and not waited for: the constructor returns while the history may still be
    // loading, so the drawer has to cope with a list that fills later.
    detach(history->ensureInitialized(), this);
}

HomeScreenState::~HomeScreenState()
{
    // The control is shared with the opener and with the dialog's sources, so its last reference
    // may outlive this state. It is therefore told to stop here, while the members it works with
    // still exist.
    m_executionControl->control->dispose();
}

namespace {

// The formatter is made anew for each date, so the text follows the default locale and the
// translations in force at that moment. A translation's arguments are ignored here.
QString localDate(const QDateTime& at)
{
    const Formatters formatters(
        QLocale(), [](const QString& key, const QMap<QString, QString>&) { return AppLocalizations::tr(key); },
        nullptr);
    return formatters.formatDate(at);
}

} // namespace

void HomeScreenState::wirePosts(ProviderContainer& container, const DownloadListController::Deps& list,
                                const DownloadFeedback& feedback)
{
    // The post's outputs are rows of their own list, with their own selection.
    DownloadListController::Deps post = list;
    // In the copy just the model and, below, the post callback are replaced; the rest is what the
    // home list was given. This model goes without the pooled runner that the long home list uses.
    post.model = std::make_shared<DownloadListItemModel>(m_stores->progress(),
                                                         list.brand);
    // Emptied so that a row inside an open post can't open a post in turn.
    post.openTikTokPost = {};
    m_postList = std::make_shared<DownloadListController>(post);
    // This feed and the two after it get both models, because the same download can stand in the
    // home list and among a post's outputs, and its state has to show in either place.
    m_stallFeed =
        std::make_unique<DownloadStallFeed>(DownloadStallWatch::fromContainer(container), QList{list.model, post.model});
    m_recoveryFeed = std::make_unique<DownloadRecoveryFeed>(container.readShared(youtubeHttpRecoveryProvider),
                                                            QList{list.model, post.model});
    m_signInFeed = DownloadSignInFeed::fromContainer(container, QList{list.model, post.model});
    TikTokPostDetailModel::Deps detail{.feedback = feedback};
    detail.list = m_postList;
    detail.model = post.model;
    detail.target = list.commands->target();
    detail.commands = list.commands;
    detail.opener = list.opener;
    // The post view is ours, so this state outlives its requests.
    detail.backfill = m_stores->photoThumbnails;
    const Lifetime life(this);
    // The selection is cleared before the post closes, so ids picked among its outputs don't stay
    // selected behind the home list. The post model calls this from its own code, hence the
    // lifetime check.
    detail.onBack = [this, life] {
        if (!life)
            return;
        m_stores->selection()->clear();
        m_tiktokPost->close();
    };
    m_tiktokPost = std::make_unique<TikTokPostDetailModel>(detail);
    // An open post's batch bar acts on the post's outputs only.
    connect(m_tiktokPost.get(), &TikTokPostDetailModel::changed, this, [this] {
        // For an open post with three outputs the scope is those three records. A closed post
        // passes none and not an empty list: none means no limit, whereas an empty list would be a
        // scope without a single download.
        m_manager->setListedScope(m_tiktokPost->isOpen() ? std::optional(DownloadRecords(m_tiktokPost->ordered())) : std::nullopt);
    });

    connect(m_downloads.get(), &StateNotifierBase::stateChanged, this, &HomeScreenState::syncDownloadViews);
    // Sent on each change of the settings, whichever setting it was, so a listener has to read
    // viewMode() again and may find it unchanged.
    connect(m_settings.get(), &StateNotifierBase::stateChanged, this, &HomeScreenState::viewModeChanged);
    // The connection above reports later changes only, so the current downloads are passed on once
    // by hand. This must follow the making of m_tiktokPost, which syncDownloadViews uses without a
    // check.
    syncDownloadViews();
}

void HomeScreenState::wirePlaylists(ProviderContainer& container, const DownloadListController::Deps& list,
                                    const DownloadFeedback& feedback)
{
    // The cards and the controller belong to this state, which outlives both.
    PlaylistLibraryModel::Deps cards;
    cards.opener = list.opener;
    cards.formatDate = &localDate;
    // The cards are made before the playlists, which take them as a pointer. The callback
    // therefore looks m_playlists up when a card is opened and not now.
    cards.open = [this](const QString& key) { m_playlists->open(key); };
    m_library = std::make_unique<PlaylistLibraryModel>(cards);

    HomePlaylistLibrary::Deps deps{.feedback = feedback};
    deps.playlists = std::make_shared<const StoredUserPlaylists<UserPlaylists>>(m_stores->downloads);
    deps.downloads = m_downloads;
    deps.filter = m_filter;
    // The manager and the cards are borrowed as raw pointers, so both members have to exist by now
    // and stay in place while the playlists use them.
    deps.manager = m_manager.get();
    deps.cards = m_library.get();
    deps.opener = list.opener;
    deps.activeContext = m_stores->activePlaylistContext();
    deps.watchProgress = m_stores->watchProgress();
    // Reads deps.playlists, which has to be set before this line; the dialogs and the library then
    // work on the same stored playlists.
    deps.dialogs = std::make_shared<HomePlaylistLibraryDialogs>(
        deps.playlists, m_downloads,
        HomePlaylistLibraryDialogs::GroupSources{m_stores->selection, m_stores->progress, m_stores->rightPanel,
                                                 m_stores->clock, list, m_settings});
    deps.clock = container.readShared(clockProvider);
    deps.tr = [](const QString& key) { return AppLocalizations::tr(key); };
    // The Deps are moved away here, so anything that reads them has to come earlier.
    m_playlists = std::make_unique<HomePlaylistLibrary>(std::move(deps));
    connect(m_list.get(), &DownloadListController::openPlaylistRequested, this,
            [this](const QString& key) { m_playlists->openGroupByKey(key, m_view); });
}

void HomeScreenState::syncDownloadViews()
{
    // Hands the whole current list over at each change of the downloads, so an open post works on
    // current records and not on those it was opened with.
    m_tiktokPost->refresh(m_downloads->state().downloads);
}

QString HomeScreenState::viewMode() const { return m_settings->state().downloadsViewMode; }

// Nothing is stored here: the mode goes into the settings, and their change comes back as
// viewModeChanged through the connection made in wirePosts.
void HomeScreenState::setViewMode(const QString& mode) { detach(m_settings->set(Settings::downloadsViewMode, mode), this); }

// Setting the same item again does nothing, so viewChanged tells of a real change. Actions read
// m_view when they run and thus use the new item from the next one on.
void HomeScreenState::setView(QObject* view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void HomeScreenState::wireHeader()
{
    CommandBarHeaderModel* header = m_header.get();
    HomeDownloadController* controller = m_controller.get();
    // Goes straight to the controller, which is the receiver, so this state takes no part in a
    // download started from the header.
    connect(header, &CommandBarHeaderModel::downloadRequested, controller, &HomeDownloadController::startFromHeader);
    connect(header, &CommandBarHeaderModel::toggleHistoryRequested, this,
            &HomeScreenState::toggleHistoryDrawerRequested);
    connect(header, &CommandBarHeaderModel::batchRequested, this, [this] { showBatchImport(); });
    connect(header, &CommandBarHeaderModel::openInBrowserRequested, this,
            [this] { detach(openCurrentUrlInBrowser(), this); });
    // The header reports the end of the animation but doesn't reset the flag itself; without this
    // it would stay set after the first automatic paste.
    connect(header, &CommandBarHeaderModel::autoPasteAnimationDone, header,
            [header] { header->setAutoPasteActive(false); });
    connect(header, &CommandBarHeaderModel::dismissClipboardPreviewRequested, m_radar.get(),
            &ClipboardRadarNotifier::dismiss);

    HomeScreenPrompter* prompter = m_prompter.get();
    {
        // The prompter merely announces these two requests, and these connections answer them. It
        // is shared and may outlive the screen; with this state as receiver, its signals then
        // reach nothing.
        connect(prompter, &HomeScreenPrompter::urlAttentionRequested, this,
                &HomeScreenState::requestUrlInputAttention);
        connect(prompter, &HomeScreenPrompter::batchImportRequested, this, &HomeScreenState::showBatchImport);
    }
}

void HomeScreenState::start()
{
    if (m_intakeReady)
        return;
    // Set before the work begins, so a second call, even one made from within that work, returns
    // at once and nothing is followed or backfilled twice.
    m_intakeReady = true;
    m_pickUp->follow();
    m_header->showPendingHistory();
    m_controller->checkPendingExtraction();
    // Works on the downloads present at this moment and isn't waited for, so the lines after it
    // don't depend on its end.
    detach(m_controller->backfillFailedDownloadMetadata(m_downloads->state().downloads), this);
    m_executionControl->control->followDownloads();
}

void HomeScreenState::checkClipboard() { m_pickUp->checkLater(); }

void HomeScreenState::resetDownloadManagerNavigation()
{
    // The selection goes first, so ids picked in the view being left don't carry over into the
    // history view.
    m_stores->selection()->clear();
    m_manager->showHistoryView();
}

void HomeScreenState::requestUrlInputAttention()
{
    Q_EMIT urlFocusRequested();
    // The token grows with each request, from 4 to 5 for instance, so asking twice in a row still
    // gives a new value that can be noticed, where a plain flag would stay as it was.
    m_header->setInputAttentionToken(++m_urlAttentionRequests);
}

void HomeScreenState::pasteUrlAndStart() { detach(runPasteUrlAndStart(), this); }

QCoro::Task<> HomeScreenState::runPasteUrlAndStart()
{
    // Taken before the first wait; after it, this object may be gone and couldn't be asked.
    const Lifetime life(this);
    auto reading = m_paste->readClipboard();
    const std::optional<QString> text = co_await std::move(reading);
    if (!life)
        co_return;
    // Just an absent text ends here, with the field pointed out to the user. An empty string
    // counts as text and goes on into the field.
    if (!text) {
        requestUrlInputAttention();
        co_return;
    }
    // The field is filled first, because the start is given no address and takes what the field
    // holds.
    m_paste->putIntoField(*text);
    auto starting = m_controller->startDownload();
    co_await std::move(starting);
}

void HomeScreenState::setUrlAndStart(const QString& text)
{
    m_controller->setUrlText(text);
    detach(m_controller->startDownload(), this);
}

QCoro::Task<std::optional<qint64>> HomeScreenState::admitFollowingDownload(QString sourceUrl)
{
    // Handed to the intake made in the constructor, whose task is returned as it is; the caller
    // receives its id, or none, directly.
    return m_followingIntake->admitFollowingDownload(std::move(sourceUrl));
}

QCoro::Task<std::optional<qint64>> HomeScreenState::admitFollowingDownloadAutomatically(QString sourceUrl,
                                                                                        SubscriptionAutoDownloadConfig config)
{
    return m_followingIntake->admitFollowingDownloadAutomatically(std::move(sourceUrl), std::move(config));
}

void HomeScreenState::showBatchImport(const QString& initialText) { detach(runBatchImport(initialText), this); }

void HomeScreenState::offerWebsiteDownload(const QString& url)
{
    // Fills the field and moves the focus there, but starts nothing: unlike setUrlAndStart, it
    // leaves the start to the user.
    m_controller->setUrlText(url);
    Q_EMIT urlFocusRequested();
}

void HomeScreenState::handleWebsiteDownloadDeepLink(const QString& url, const QString& quality)
{
    // The coroutine takes both strings by value, since the detached task can run on after the
    // references given here have ended.
    detach(runWebsiteDownloadDeepLink(url, quality), this);
}

QCoro::Task<> HomeScreenState::runWebsiteDownloadDeepLink(QString url, QString quality)
{
    // An empty address ends with an error toast and the field pointed out; the text already in the
    // field is left alone.
    if (url.isEmpty()) {
        m_prompter->toast(ToastKind::error, QStringLiteral("home.urlInvalid"));
        requestUrlInputAttention();
        co_return;
    }
    m_controller->setUrlText(url);
    // An empty quality is turned into none, so that parse can tell a link that asks for no quality
    // from one whose text it doesn't support.
    std::optional<QString> qualityText;
    if (!quality.isEmpty())
        qualityText = quality;
    const WebsiteDownloadQuality requested = WebsiteDownloadQuality::parse(qualityText);
    // Just a warning: the download still starts below, with whatever override the preset rules
    // give for an unsupported quality.
    if (requested.mode == WebsiteDownloadQualityMode::unsupported)
        m_prompter->toast(ToastKind::warning, DownloadErrorCodeX::hintKey(DownloadErrorCode::formatUnavailable));
    StartDownloadOptions options;
    // The override travels in the options of this one start. The presets are read for it, and
    // nothing here writes them.
    options.presetOverride = websiteDownloadPresetOverride(m_stores->presets()->state(), requested);
    auto starting = m_controller->startDownload(std::move(options));
    co_await std::move(starting);
}

void HomeScreenState::pauseAllDownloads() { m_managerActions->run(QStringLiteral("pauseAll"), m_view); }

void HomeScreenState::resumeAllDownloads() { m_managerActions->run(QStringLiteral("resumeAll"), m_view); }

QCoro::Task<> HomeScreenState::runBatchImport(QString initialText)
{
    const Lifetime life(this);
    // Opening the import without a text leaves the draft alone, so the dialog shows what was kept
    // before. A given text replaces it first, as the draft's text is read below.
    if (!initialText.isEmpty())
        m_batchDraft->keep(initialText);
    // With a mixed batch import the dialog gets the controller, the prompter and the engine and
    // carries out the batch itself, so no list of addresses comes back to be handled here.
    if (BrandConfig::current().usesMixedBatchImport()) {
        // The import gets this state's lifetime token as its owner and can thus tell when the
        // screen has gone while it is open.
        HomeMixedBatchImport::Deps mixed{.owner = life};
        mixed.controller = m_controller;
        mixed.prompter = m_prompter;
        mixed.draft = m_batchDraft;
        mixed.store = m_engine;
        mixed.launchAtLogin = m_engine->launchAtLogin();
        mixed.field = std::make_shared<ControllerUrlFieldText>(m_controller);
        mixed.notices = m_controller->road().ports().notices;
        auto mixedShowing =
            HomeMixedBatchImport::show(m_stores->mixedBatch, m_view, std::move(mixed), m_batchDraft->text());
        // No member is used after this wait, so there is no lifetime check.
        co_await std::move(mixedShowing);
        co_return;
    }
    // The callback captures the shared draft and not this state, so text typed into the dialog can
    // still be kept after the screen has gone.
    auto showing = BatchImportDialogModel::show(m_view, m_intake, m_settings, m_batchDraft->text(),
                                                [draft = m_batchDraft](const QString& text) { draft->keep(text); });
    const std::optional<QStringList> urls = co_await std::move(showing);
    // The lifetime is tested first, as the controller below is a member. A cancelled dialog gives
    // none and a confirmed one may give an empty list; neither starts a batch.
    if (!life || !urls || urls->isEmpty())
        co_return;
    auto batch = m_controller->handleBatchDownload(*urls);
    co_await std::move(batch);
}

QCoro::Task<> HomeScreenState::openCurrentUrlInBrowser()
{
    // The field's address when it is one to download from, else the browser alone.
    const QString text = m_controller->urlText().trimmed();
    // Copied into the coroutine's frame, so the coordinator outlives the wait even if this state
    // doesn't.
    const std::shared_ptr<BrowserOpenCoordinator> browser = m_browserOpener;
    // The text was trimmed above, so spaces around an address don't make the check fail. With a
    // few search words in the field, the browser opens without an address.
    auto opening = browser->open(Validators::isDownloadableUrl(text) ? std::optional(text) : std::nullopt);
    co_await std::move(opening);
}

} // namespace korvel
