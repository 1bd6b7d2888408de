#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_admission.h"
#include "features/capture/domain/capture_download_request.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/command_bar_header_model.h"
#include "features/command_bar/presentation/preset_chip_model.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/download_recovery_feed.h"
#include "features/download_list/presentation/download_sign_in_feed.h"
#include "features/download_list/presentation/download_stall_feed.h"
#include "features/download_list/presentation/playlist_library_model.h"
#include "features/download_list/presentation/tiktok_post_detail_model.h"
#include "features/following/domain/following_download_intake.h"
#include "features/home/presentation/download_history_csv_exporter.h"
#include "features/home/presentation/home_failed_download_repairs.h"
#include "features/home/presentation/home_manager_actions.h"
#include "features/home/presentation/home_manager_model.h"
#include "features/home/presentation/home_playlist_library.h"
#include "features/option_sheets/presentation/extraction_history_drawer_model.h"
#include "features/option_sheets/presentation/sorting_rules_screen_model.h"
#include "features/shell/presentation/home_commands.h"

#include <QCoroTask>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <memory>
#include <optional>

namespace korvel {

class AutoUpdateNotifier;
class BrowserOpenCoordinator;
class PlayerScreens;
class ClipboardPaste;
class ClipboardPickUp;
class ClipboardRadarNotifier;
class DesktopFiles;
class DownloadHistoryHandoffService;
class DownloadsNotifier;
class FilterNotifier;
class HomeDownloadController;
class UrlFieldServices;
class HomeHeaderLibraryBinding;
class HomeExecutionOpener;
struct HomeExecutionBindings;
class ExecutionEnginePort;
class HomeFollowingIntake;
class HomeBanners;
class HomeBatchActions;
class HomeBatchDraft;
class HomeListFeed;
class HomeOverlayPlayback;
class HomeScreenPrompter;
class PresetEditService;
class ProviderContainer;
class SettingsNotifier;
class UrlIntakeRules;

// The home screen's state: the URL field (the intake controller's), the
// header and list models it hands to its views, the manager's navigation,
// and the operations the shell reaches the screen through. It lives as
// long as the window; every asynchronous path re-checks it after each wait.
class HomeScreenState final : public QObject, public FollowingDownloadIntake, public HomeCommands {
    Q_OBJECT
    Q_INTERFACES(korvel::HomeCommands)
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(korvel::HomeManagerModel* manager READ manager CONSTANT)
    Q_PROPERTY(korvel::HomeManagerActions* managerActions READ managerActions CONSTANT)
    Q_PROPERTY(korvel::CommandBarHeaderModel* header READ header CONSTANT)
    Q_PROPERTY(korvel::AutomationRowModel* automation READ automation CONSTANT)
    Q_PROPERTY(korvel::PresetChipModel* presetChip READ presetChip CONSTANT)
    Q_PROPERTY(korvel::DownloadListController* list READ list CONSTANT)
    // The TikTok post that takes the list's place while it is open.
    Q_PROPERTY(korvel::TikTokPostDetailModel* tiktokPost READ tiktokPost CONSTANT)
    // The playlist tab's cards.
    Q_PROPERTY(korvel::PlaylistLibraryModel* library READ library CONSTANT)
    // The playlist open in the manager and the user playlist commands.
    Q_PROPERTY(korvel::HomePlaylistLibrary* playlists READ playlists CONSTANT)
    // "list", "compact" or "grid", as the settings keep it.
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)
    // The home screen's item: dialogs open over its window, toasts show while it is there.
    Q_PROPERTY(QObject* view READ view WRITE setView NOTIFY viewChanged)
    // The update, announcement and session-end banners under the header.
    Q_PROPERTY(korvel::HomeBanners* banners READ banners CONSTANT)
    // The CSV export of the downloads history screen.
    Q_PROPERTY(korvel::DownloadHistoryCsvExporter* historyExporter READ historyExporter CONSTANT)
    // The entries of the shell's extraction history drawer.
    Q_PROPERTY(korvel::ExtractionHistoryDrawerModel* historyDrawer READ historyDrawer CONSTANT)
    // The rules of the sorting rules destination.
    Q_PROPERTY(korvel::SortingRulesScreenModel* sortingRules READ sortingRules CONSTANT)

public:
    // The application's values the screen reads, as they are when read; the
    // home wiring fills them from the container.
    struct Stores;

    struct Services {
        std::shared_ptr<DesktopFiles> desktop;
        // The application's self-update, for the update banner.
        std::shared_ptr<AutoUpdateNotifier> selfUpdate;
        // The floating players and the image viewer; required.
        std::shared_ptr<HomeOverlayPlayback> overlays;
        // Plays a finished video or song; required.
        std::shared_ptr<PlayerScreens> playerScreens;
    };

    // The stores and the prompter are required: a missing one throws
    // std::invalid_argument naming it.
    HomeScreenState(ProviderContainer& container, std::unique_ptr<const Stores> stores,
                    std::shared_ptr<HomeScreenPrompter> prompter, Services services, QObject* parent = nullptr);
    ~HomeScreenState() override;

    HomeManagerModel* manager() const { return m_manager.get(); }
    HomeManagerActions* managerActions() const { return m_managerActions.get(); }
    CommandBarHeaderModel* header() const { return m_header.get(); }
    AutomationRowModel* automation() const { return m_automation.get(); }
    PresetChipModel* presetChip() const { return m_presetChip.get(); }
    DownloadListController* list() const { return m_list.get(); }
    TikTokPostDetailModel* tiktokPost() const { return m_tiktokPost.get(); }
    PlaylistLibraryModel* library() const { return m_library.get(); }
    HomePlaylistLibrary* playlists() const { return m_playlists.get(); }
    // The list's commands and deletions, for other views of one download.
    std::shared_ptr<DownloadCommands> downloadCommands() const { return m_commands; }
    std::shared_ptr<DownloadDeletionService> downloadDeletion() const { return m_deletion; }
    HomeBanners* banners() const { return m_banners.get(); }
    DownloadHistoryCsvExporter* historyExporter() const { return m_historyExporter.get(); }
    ExtractionHistoryDrawerModel* historyDrawer() const { return m_historyDrawer.get(); }
    SortingRulesScreenModel* sortingRules() const { return m_sortingRules.get(); }
    QString viewMode() const;
    GroupCommands& groups() const { return *m_groups; }
    HomeDownloadController& controller() const { return *m_controller; }
    // The capture popup's download request: the URL goes into the field and
    // starts with the popup's preset; completes once its admission ended.
    QCoro::Task<> handleCaptureDownloadRequest(CaptureDownloadRequest request, ProxyRouteSnapshot route) override;
    // A captured playlist: into the field, then started.
    QCoro::Task<> handleCapturePlaylistOpen(QString url) override;
    QObject* view() const { return m_view; }
    void setView(QObject* view);

    // After the screen's first frame: the clipboard pick-up follows the
    // radar and looks at the clipboard, and a finished extraction is
    // presented.
    Q_INVOKABLE void start();

    // What the shell calls.
    Q_INVOKABLE void focusUrl() override { Q_EMIT urlFocusRequested(); }
    Q_INVOKABLE void focusSearch() override { Q_EMIT searchFocusRequested(); }
    Q_INVOKABLE void resetDownloadManagerNavigation() override;
    Q_INVOKABLE void pasteUrlAndStart() override;
    Q_INVOKABLE void setUrlAndStart(const QString& text) override;
    Q_INVOKABLE void showBatchImport(const QString& initialText = {}) override;
    Q_INVOKABLE void checkClipboard() override;
    // A website link's address, put into the field for the user to look at;
    // nothing starts.
    Q_INVOKABLE void offerWebsiteDownload(const QString& url) override;
    // A website link the user confirmed: an empty address tells the user the
    // link was unusable; otherwise the address starts at the link's quality
    // (its raw text; empty for the app's default).
    Q_INVOKABLE void handleWebsiteDownloadDeepLink(const QString& url, const QString& quality) override;
    // Downloads of uploads of followed sources, by hand or unattended.
    QCoro::Task<std::optional<qint64>> admitFollowingDownload(QString sourceUrl) override;
    QCoro::Task<std::optional<qint64>> admitFollowingDownloadAutomatically(QString sourceUrl,
                                                                           SubscriptionAutoDownloadConfig config) override;
    // The pause-all and resume-all shortcuts.
    Q_INVOKABLE void pauseAllDownloads() override;
    // "list", "grid" or "compact", kept in the settings.
    Q_INVOKABLE void setViewMode(const QString& mode);
    Q_INVOKABLE void resumeAllDownloads() override;

    // What the intake flows call.
    void requestUrlInputAttention();

    // Awaitable forms for tests.
    QCoro::Task<> runPasteUrlAndStart();
    QCoro::Task<> runBatchImport(QString initialText);
    QCoro::Task<> runWebsiteDownloadDeepLink(QString url, QString quality);
    int urlAttentionRequests() const { return m_urlAttentionRequests; }
    bool intakeReady() const { return m_intakeReady; }

Q_SIGNALS:
    void urlFocusRequested();
    void searchFocusRequested();
    void toggleHistoryDrawerRequested();
    void closeHistoryDrawerRequested();
    void viewChanged();
    void viewModeChanged();

private:
    void wireHeader();
    void wirePosts(ProviderContainer& container, const DownloadListController::Deps& list,
                   const DownloadFeedback& feedback);
    void wirePlaylists(ProviderContainer& container, const DownloadListController::Deps& list,
                       const DownloadFeedback& feedback);
    void wireHistoryDrawer(ProviderContainer& container);
    void syncDownloadViews();
    QCoro::Task<> openCurrentUrlInBrowser();

    std::unique_ptr<const Stores> m_stores;
    Services m_services;
    std::shared_ptr<HomeScreenPrompter> m_prompter;
    // Waiting popup requests by normalised URL; a later one for the URL replaces the earlier.
    std::map<QString, std::shared_ptr<CaptureAdmission>> m_captureAdmissions;
    std::shared_ptr<HomeDownloadController> m_controller;
    std::shared_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<FilterNotifier> m_filter;
    std::shared_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<ClipboardRadarNotifier> m_radar;
    std::shared_ptr<ClipboardPaste> m_paste;
    std::shared_ptr<ClipboardPickUp> m_pickUp;
    std::shared_ptr<const UrlIntakeRules> m_intake;
    std::shared_ptr<PresetEditService> m_edits;
    std::unique_ptr<UrlFieldServices> m_fieldServices;
    std::unique_ptr<HomeManagerModel> m_manager;
    std::unique_ptr<DownloadHistoryHandoffService> m_historyHandoff;
    std::unique_ptr<CommandBarHeaderModel> m_header;
    std::unique_ptr<AutomationRowModel> m_automation;
    std::unique_ptr<HomeHeaderLibraryBinding> m_headerLibrary;
    std::unique_ptr<PresetChipModel> m_presetChip;
    std::shared_ptr<GroupCommands> m_groups;
    std::unique_ptr<DownloadListController> m_list;
    std::shared_ptr<DownloadCommands> m_commands;
    std::shared_ptr<DownloadDeletionService> m_deletion;
    std::shared_ptr<DownloadListController> m_postList;
    std::unique_ptr<TikTokPostDetailModel> m_tiktokPost;
    std::unique_ptr<PlaylistLibraryModel> m_library;
    std::unique_ptr<HomePlaylistLibrary> m_playlists;
    std::unique_ptr<HomeListFeed> m_listFeed;
    std::unique_ptr<DownloadStallFeed> m_stallFeed;
    std::unique_ptr<DownloadRecoveryFeed> m_recoveryFeed;
    std::unique_ptr<DownloadSignInFeed> m_signInFeed;
    std::unique_ptr<HomeBatchActions> m_batchActions;
    std::unique_ptr<HomeManagerActions> m_managerActions;
    std::unique_ptr<HomeBanners> m_banners;
    std::unique_ptr<DownloadHistoryCsvExporter> m_historyExporter;
    std::unique_ptr<HomeFailedDownloadRepairs> m_repairs;
    std::unique_ptr<HomeExecutionBindings> m_executionControl;
    std::shared_ptr<HomeExecutionOpener> m_executions;
    std::shared_ptr<ExecutionEnginePort> m_engine;
    std::unique_ptr<ExtractionHistoryDrawerModel> m_historyDrawer;
    std::unique_ptr<SortingRulesScreenModel> m_sortingRules;
    std::unique_ptr<HomeFollowingIntake> m_followingIntake;
    QPointer<QObject> m_view;

    bool m_intakeReady = false;
    int m_urlAttentionRequests = 0;
    // The batch dialog's text, kept between openings.
    std::shared_ptr<HomeBatchDraft> m_batchDraft;
    // Every "open in browser" of the home screen and its list.
    std::shared_ptr<BrowserOpenCoordinator> m_browserOpener;
};

} // namespace korvel
