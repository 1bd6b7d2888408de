/*
 * Runs the application's own start-up sequence once against a temporary folder and a local preview
 * server, then asks its container whether what the providers resolve to really acts. One sweep
 * goes through hand-written rows, whose predicates check a concrete type, a shared identity or an
 * observed effect; the other goes through the providers linked into the program and builds its own
 * rows. They all share one container, so a row that raises a gate or changes a setting has to put
 * it back before it returns. The preview server's address is published in the environment before
 * start-up.
 */
#include "features/browser/data/korvel_browser_install_controller.h"
#include "features/browser/wiring/browser_release_providers.h"
#include "features/capture/presentation/default_capture_service.h"
#include "features/capture/presentation/desktop_multi_window_floating_window.h"
#include "features/capture/presentation/capture_lifecycle_controller.h"
#include "features/capture/presentation/capture_snooze_stream.h"
#include "features/capture/presentation/popup/floating_capture_settings_model.h"
#include "features/capture/presentation/local_child_windows.h"
#include "features/capture/wiring/capture_providers.h"
#include "app/root_entry_gate_ports.h"
#include "app/startup_sequence.h"
#include "app_fixture.h"
#include "core/binaries/tool_providers.h"
#include "core/errors/app_exception.h"
#include "core/network/backend_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/policy_telemetry_consent.h"
#include "core/services/diagnostics/backend_error_reporter.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/assistant/wiring/assistant_providers.h"
#include "features/assistant/wiring/backend_assistant_desk.h"
#include "features/support/data/dismissed_failures_store.h"
#include "features/support/domain/error_diagnostics.h"
#include "features/support/domain/support_providers.h"
#include "features/support/wiring/backend_ticket_desk.h"
#include "features/support/wiring/tool_failure_facts_context.h"
#include "features/command_bar/presentation/library_root_prompter.h"
#include "features/conversion/data/deep_filter_service.h"
#include "features/conversion/data/whisper_service.h"
#include "features/conversion/domain/conversion_providers.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "features/download_runtime/data/run_sources/backend_download_error_reports.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/download_runtime/wiring/download_launcher_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/downloads/data/extractor_fresh_link_source.h"
#include "features/downloads/domain/source_execution_announcements.h"
#include "features/downloads/presentation/desktop_download_notifications.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/extraction/data/runtime_policies/app_extraction_runtime_policies.h"
#include "features/extraction/wiring/extraction_runtime_policies_provider.h"
#include "features/extraction/wiring/extraction_failure_reports_provider.h"
#include "features/extraction/data/failure_reports/backend_extraction_failure_reports.h"
#include "features/extraction/data/article_metadata/http_article_metadata_source.h"
#include "features/downloads/presentation/subtitles_skipped_notice.h"
#include "features/downloads/wiring/link_refresh_providers.h"
#include "features/following/presentation/following_desktop.h"
#include "features/following/wiring/following_providers.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/youtube_search/wiring/explore_providers.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/wiring/home_screen_prompter_provider.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/library/data/library_sync.h"
#include "features/library/wiring/library_providers.h"
#include "features/library/data/library_folder_deletion.h"
#include "features/library/data/library_media_metadata.h"
#include "features/library/data/library_discovery.h"
#include "features/library/data/library_import.h"
#include "features/library/data/library_media_move.h"
#include "features/library/presentation/library_explorer_notifier.h"
#include "features/library/data/inotify_library_tree_watch.h"
#include "features/library/data/sql_playlist_library_store.h"
#include "features/library/wiring/service_library_file_work.h"
#include "features/library/wiring/surface_playback_file_use.h"
#include "features/library_root/wiring/library_root_prompter_provider.h"
#include "features/media_output/wiring/engine_kill_switch_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/support/wiring/ticket_poll_provider.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/download_submission/data/download_road.h"
#include "features/download_submission/wiring/download_submitter_providers.h"
#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/playback_state/wiring/watch_progress_provider.h"
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/download_runtime/domain/runtime/download_removal_ports.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/network/proxy_url.h"
#include "core/errors/result.h"
#include <httplib.h>
#include "features/vault/data/store_vault_admission.h"
#include "features/vault/wiring/vault_download_port.h"
#include "features/vault/wiring/downloads_vault_reset_cleanup.h"
#include "features/vault/wiring/vault_providers.h"
#include "features/browser/data/browser_stored_list.h"
#include "features/browser/domain/browser_experience.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/browser_pending_chromium_url.h"
#include "features/browser/domain/browser_request_rules.h"
#include "features/browser/domain/in_app_browser_open_coordinator.h"
#include "features/browser/domain/youtube_browser_recovery_launcher.h"
#include "features/browser/wiring/browser_page_catalog_providers.h"
#include "features/browser/wiring/browser_providers.h"
#include "features/browser/wiring/desktop_external_browser.h"
#include "features/ytdlp/data/ytdlp/in_app_browser_cookies.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "support/database_job.h"
#include "support/local_http_server.h"
#include "support/test_registry.h"

#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/services/clipboard/clipboard_service.h"
#include "features/conversion/presentation/studio_launch.h"
#include "features/studio/presentation/studio_presets_notifier.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <qcorotask.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// True when the port the container gives is bound to something that acts.
using PortCheck = std::function<bool(ProviderContainer&)>;
} // namespace
// QTest carries row data in QVariant, so both column types have to be declared as metatypes. The
// macro specialises a Qt template and must stand at global scope, outside the unnamed namespace
// above.
Q_DECLARE_METATYPE(PortCheck)
Q_DECLARE_METATYPE(const korvel::ProviderBase*)

// The container the start-up builds for the main window: every port the
// road or the desktop depends on resolves to a working part, none to an
// empty hole that would do nothing.
class ProductionWiringTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The sites' public preview endpoints, played by a local server.
    LocalHttpServer m_previewEndpoints;
    // Declared after the folder and the server it uses, so it would also be destroyed before them;
    // cleanupTestCase() normally ends it earlier.
    std::unique_ptr<StartupSequence> m_startup;

private Q_SLOTS:
    // Runs once before the test functions and their data functions. The order matters: the server
    // is started, its address goes into the environment, and then the sequence that depends on it
    // is built.
    void initTestCase()
    {
        // Answers for this one watch address; another address, or this one passed on in a changed
        // form, gets 404 and the preview test fails.
        m_previewEndpoints.server().Get("/oembed", [](const httplib::Request& request, httplib::Response& response) {
            if (request.get_param_value("url") == "https://www.youtube.com/watch?v=abcdefghijk")
                response.set_content(R"({"title":"A served clip","author_name":"Someone"})", "application/json");
            else
                response.status = 404;
        });
        m_previewEndpoints.start();
        qputenv("KORVEL_PREVIEW_ORIGIN", m_previewEndpoints.baseUrl().toUtf8());
        // Reading the web view's providers brings Chromium up; root cannot run its sandbox.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        m_startup = std::make_unique<StartupSequence>(quietAppOptions(m_dir));
        // Blocks until start-up has finished while events keep being processed; the tests below
        // use the container without checking it again.
        QCoro::waitFor(m_startup->run());
        QVERIFY(m_startup->container());
    }
    // Takes the application down while the temporary folder and the server still exist, instead of
    // leaving it to the destructor of the test object.
    void cleanupTestCase() { m_startup.reset(); }

    // The rows store predicates without running them; everyPortIsBound() calls them later with the
    // live container. Many cast to the concrete class, and the cast gives null for an empty
    // pointer as well as for a do-nothing implementation of the same interface, so one test
    // catches both.
    void everyPortIsBound_data()
    {
        QTest::addColumn<PortCheck>("bound");
        QTest::newRow("download toasts") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<DesktopDownloadNotifications>(c.read(downloadSystemNotificationsProvider)));
        });
        QTest::newRow("download vault") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<vault::VaultDownloadPort>(c.read(downloadVaultProvider)));
        });
        QTest::newRow("capture popup host and service") << PortCheck([](ProviderContainer& c) {
            // Besides the bound parts, the child window list has to be empty: neither start-up nor
            // resolving the capture services may open a popup.
            return std::dynamic_pointer_cast<DesktopMultiWindowFloatingWindow>(c.readShared(floatingWindowProvider)) &&
                   std::dynamic_pointer_cast<DefaultCaptureService>(c.readShared(captureServiceProvider)) &&
                   c.readShared(captureLifecycleControllerProvider) && c.readShared(captureSnoozeStreamProvider) &&
                   c.readShared(floatingCaptureSettingsProvider) &&
                   !c.read(captureChildWindowsProvider).windows().size();
        });
        // Linux has no companion browser: the controller is bound and settles unsupported.
        QTest::newRow("companion browser installer") << PortCheck([](ProviderContainer& c) {
            // The pointer is tested before its state is read, so a missing controller fails the
            // row instead of crashing the run.
            const auto controller = c.readShared(korvelBrowserInstallControllerProvider);
            return controller && controller->state().phase == browser::KorvelBrowserInstallPhase::unsupported;
        });
        QTest::newRow("ticket poll") << PortCheck([](ProviderContainer& c) { return bool(c.readShared(ticketPollServiceProvider)); });
        QTest::newRow("following toasts") << PortCheck([](ProviderContainer& c) {
            return bool(c.readShared(followingDesktopProvider));
        });
        QTest::newRow("explore state") << PortCheck([](ProviderContainer& c) {
            return bool(c.readShared(youtubeExploreProvider)) && bool(c.readShared(exploreCategoryProvider));
        });
        QTest::newRow("incident toasts") << PortCheck([](ProviderContainer& c) {
            return bool(c.readShared(incidentWatcherDesktopProvider));
        });
        QTest::newRow("AI denoise engine") << PortCheck([](ProviderContainer& c) {
            const auto service = c.readShared(deepFilterServiceProvider);
            // Compares the end of the path; the folder in front is left open, and the row does not
            // ask whether the program is installed.
            return service && service->enginePath().endsWith(u"/bin/deep-filter"_s);
        });
        QTest::newRow("speech engine") << PortCheck([](ProviderContainer& c) {
            const auto service = c.readShared(whisperServiceProvider);
            return service && service->enginePath().endsWith(u"/whisper/bin/whisper-cli"_s);
        });
        QTest::newRow("conversion notices") << PortCheck([](ProviderContainer& c) { return bool(c.read(conversionNoticesProvider).show); });
        QTest::newRow("skipped subtitles") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<SubtitlesSkippedNotice>(c.readShared(subtitlesSkippedReporterProvider)));
        });
        QTest::newRow("home flows' prompter") << PortCheck([](ProviderContainer& c) {
            // Compares addresses: the download prompts and the home screen have to share one
            // prompter object, not two of the same class.
            return c.readShared(homeDownloadPrompterProvider) == c.readShared(homeScreenPrompterProvider);
        });
        // The function is tested for being set and is not called, so the row does not depend on a
        // network connection.
        QTest::newRow("internet reachability") << PortCheck([](ProviderContainer& c) {
            return bool(c.read(downloadInternetReachabilityProvider).isInternetReachable);
        });
        QTest::newRow("in-app browser cookies") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<WebViewBrowserCookies>(c.readShared(inAppBrowserCookiesProvider)));
        });
        QTest::newRow("cookie snapshots") << PortCheck([](ProviderContainer& c) { return bool(c.readShared(cookieSnapshotForUrlProvider)); });
        QTest::newRow("download launcher on the engines' routes") << PortCheck([](ProviderContainer& c) {
            // Having the right launcher class is not enough for this row: the control route, the
            // gallery route and the source of a plan's cookies must be filled in too.
            const DownloadLaunchRoutes& routes = c.read(downloadLaunchRoutesProvider);
            return std::dynamic_pointer_cast<RepositoryDownloadLauncher>(c.readShared(downloadLauncherProvider)) &&
                   routes.control && routes.gallery && c.readShared(downloadPlanCookiesProvider);
        });
        QTest::newRow("extraction's runtime policies") << PortCheck([](ProviderContainer& c) {
            return bool(
                std::dynamic_pointer_cast<AppExtractionRuntimePolicies>(c.readShared(extractionRuntimePoliciesProvider)));
        });
        QTest::newRow("extraction's failure reports and article pages") << PortCheck([](ProviderContainer& c) {
            return std::dynamic_pointer_cast<BackendExtractionFailureReports>(c.readShared(extractionFailureReportsProvider)) &&
                   std::dynamic_pointer_cast<HttpArticleMetadataSource>(c.readShared(articleMetadataSourceProvider));
        });
        QTest::newRow("fresh links for expired ones") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<ExtractorFreshLinkSource>(c.readShared(freshLinkSourceProvider)));
        });
        QTest::newRow("repository starts held while an update is required") << PortCheck([](ProviderContainer& c) {
            ProcessWorkAdmissionGate& gate = c.read(processWorkAdmissionGateProvider);
            gate.setUpdateRequired(true);
            // The job would succeed if it ran, so a refusal by the gate is what the failure below
            // stands for.
            const Result<Unit> held = QCoro::waitFor(c.read(downloadRepositoryProvider).runWithWorkAdmission(
                []() -> QCoro::Task<Result<Unit>> { co_return Result<Unit>::success(Unit{}); }));
            // Lowered before the result is judged, because later rows use the same container and
            // their work would be held as well.
            gate.setUpdateRequired(false);
            // A failure of another kind would not do: the exception has to be the one that marks
            // work held for an update.
            return held.isFailure() && AppExceptionX::isHeldForUpdate(held.exceptionOrNull());
        });
        QTest::newRow("library root questions") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<QmlLibraryRootPrompter>(c.readShared(libraryRootPrompterProvider)));
        });
        QTest::newRow("player file use before library moves") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<SurfacePlaybackFileUse>(c.readShared(libraryPlaybackFileUseProvider)));
        });
        QTest::newRow("library recovery for the Library Root") << PortCheck([](ProviderContainer& c) {
            // Korvel never confirms a root: three zeros, without an error.
            const auto recovery = c.readShared(libraryRecoveryProvider);
            // The provider's value arrives later, so the row waits for it and compares it with a
            // default-built report.
            return QCoro::waitFor(recovery->future()) == LibraryRecoveryReport{};
        });
        QTest::newRow("library explorer, its file work and its folder watch") << PortCheck([](ProviderContainer& c) {
            // The explorer is checked for presence alone; the other two are checked by class, the
            // watch being the one built on Linux inotify.
            return c.readShared(libraryExplorerProvider) &&
                   bool(std::dynamic_pointer_cast<ServiceLibraryFileWork>(c.readShared(libraryFileWorkProvider))) &&
                   bool(std::dynamic_pointer_cast<InotifyLibraryTreeWatch>(c.readShared(libraryTreeWatchProvider)));
        });
        QTest::newRow("playlist workspace store over the database and the user playlists") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<SqlPlaylistLibraryStore>(c.readShared(playlistLibraryStoreProvider)));
        });
        QTest::newRow("library folder deletion, media facts, media moves, discovery and import") << PortCheck([](ProviderContainer& c) {
            return c.readShared(libraryFolderDeletionServiceProvider) && c.readShared(libraryMediaMetadataServiceProvider) &&
                   c.readShared(libraryMediaMoveServiceProvider) && c.readShared(libraryDiscoveryServiceProvider) &&
                   c.readShared(libraryImportServiceProvider);
        });
        QTest::newRow("library disk waits through the kernel's own sync") << PortCheck([](ProviderContainer& c) {
            // Compared with the system object itself, because a replacement of the same type that
            // skips the disk waits would pass a cast.
            return c.readShared(librarySyncProvider) == systemLibrarySync();
        });
        QTest::newRow("vault reservations in the store's writes") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<SqlVaultReservations>(c.readShared(downloadVaultReservationsProvider)));
        });
        // The writes and the check are two providers, so both are tested for the SQL class; a
        // check answered by another implementation could miss what the writes reserved.
        QTest::newRow("vault reservation check") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<SqlVaultReservations>(c.readShared(vaultReservationCheckProvider)));
        });
        QTest::newRow("vault admission in the store's writes") << PortCheck([](ProviderContainer& c) {
            // The rules bundle several parts, so the row asks for both: an admission of the
            // store's own class and a hook to release after the final stop. One without the other
            // counts as unbound.
            const DownloadVaultRules& rules = c.read(downloadVaultRulesProvider);
            return std::dynamic_pointer_cast<vault::StoreVaultAdmission>(rules.admission) && rules.releaseAfterFinalStop;
        });
        QTest::newRow("vault reset cleanup") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<vault::DownloadsVaultResetCleanup>(c.readShared(vault::vaultResetCleanupProvider)));
        });
        QTest::newRow("error reporter") << PortCheck([](ProviderContainer& c) {
            return bool(
                std::dynamic_pointer_cast<BackendErrorReporter>(c.readShared(errorReporterServiceProvider)));
        });
        QTest::newRow("download error reports") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<BackendDownloadErrorReports>(
                c.readShared(downloadErrorReportsProvider)));
        });
        QTest::newRow("telemetry consent") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<PolicyTelemetryConsent>(c.readShared(telemetryConsentProvider)));
        });
        QTest::newRow("encoder kill switch") << PortCheck([](ProviderContainer& c) {
            return bool(c.read(engineKillSwitchHoldersProvider).gpuEncodeOff);
        });
        QTest::newRow("YouTube attempt outcomes") << PortCheck([](ProviderContainer& c) {
            const AnalyticsService& analytics = c.read(analyticsServiceProvider);
            // The queue is shared by the whole run and may already hold other events, so the row
            // compares with the count just before. Exactly one more is wanted: an unlinked emitter
            // adds 0, one linked twice adds 2.
            const int before = analytics.queuedCount();
            c.read(ytdlpDataSourceProvider).emitYouTubeAttemptOutcome(YouTubeAttemptOutcome{});
            return analytics.queuedCount() == before + 1;
        });
        QTest::newRow("tool events") << PortCheck([](ProviderContainer& c) {
            const AnalyticsService& analytics = c.read(analyticsServiceProvider);
            const int before = analytics.queuedCount();
            // Goes through the events part the tools were given, not through the analytics
            // service, so what is proven is the link between them.
            c.read(toolsEnvironmentProvider).events->track(u"binary_missing_detected"_s, {});
            return analytics.queuedCount() == before + 1;
        });
        QTest::newRow("entry gate's first screen event") << PortCheck([](ProviderContainer& c) {
            const AnalyticsService& analytics = c.read(analyticsServiceProvider);
            const int before = analytics.queuedCount();
            // The ports are built on the spot from the container; the check is on the reports port
            // they carry.
            rootEntryGatePorts(c, nullptr).reports->trackFirstScreen(u"home"_s, 5);
            return analytics.queuedCount() == before + 1;
        });
        QTest::newRow("grouped executions announce their own downloads") << PortCheck([](ProviderContainer&) {
            // Takes nothing from the container because this part is reached through a static link,
            // which has to be in place before the row runs.
            return LinkedPart<SourceExecutionAnnouncements>::linked() != nullptr;
        });
        // Links open in the app's own browser; the launcher's waiting link starts empty.
        QTest::newRow("browser experience") << PortCheck([](ProviderContainer& c) {
            // Reads initial state, so it relies on no earlier row having chosen another browser or
            // left a link waiting.
            return *c.readShared(browserExperienceProvider) == BrowserExperience::inApp &&
                   !c.readShared(browserPendingChromiumUrlProvider)->state();
        });
        QTest::newRow("browser opening in the app") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<InAppBrowserOpenCoordinator>(c.readShared(browserOpenCoordinatorProvider)));
        });
        QTest::newRow("the page agent's catalogs") << PortCheck([](ProviderContainer& c) {
            return c.readShared(webViewExtensionDownloadServiceProvider) &&
                   c.readShared(webViewTikTokEmbedFallbackResolverProvider);
        });
        QTest::newRow("browser request rules and pages") << PortCheck([](ProviderContainer& c) {
            // The history and the bookmarks are offered twice, as a service and as a list that can
            // be cleared. Both sides are cast to the shared base and compared as pointers, since
            // clearing a second copy would leave the service's own entries in place.
            return c.readShared(browserRequestRulesProvider) && c.readShared(browserNavigationRequestsProvider) &&
                   c.readShared(youtubeBrowserRecoveryLauncherProvider) &&
                   std::dynamic_pointer_cast<DesktopExternalBrowser>(c.readShared(externalBrowserProvider)) &&
                   c.readShared(browserHistoryListProvider) == std::static_pointer_cast<ClearableBrowserList>(
                                                                  c.readShared(browserHistoryServiceProvider)) &&
                   c.readShared(browserBookmarkListProvider) == std::static_pointer_cast<ClearableBrowserList>(
                                                                   c.readShared(browserBookmarkServiceProvider));
        });
        QTest::newRow("a row's convert opens the studio on its file") << PortCheck([](ProviderContainer& c) {
            // The studio's state takes the request from its mailbox at once.
            StudioLaunchMailbox& mailbox = c.read(studioLaunchRequestProvider);
            // Counting the mailbox's changes shows what its final value cannot: an empty mailbox
            // looks the same whether the request was taken or never arrived.
            int changes = 0;
            const QMetaObject::Connection counting =
                QObject::connect(&mailbox, &StateNotifierBase::stateChanged, &mailbox, [&] { ++changes; });
            // launch() puts the request in, change 1, and the studio takes it out, change 2. With
            // no studio listening the count would stay at 1 and the request would remain in the
            // mailbox.
            c.read(studioLauncherProvider).launch(StudioLaunchRequest{u"/tmp/clip.mp4"_s, StudioToolId::convert});
            // The lambda writes to a local variable and the mailbox lives on, so the connection
            // has to be cut before the row returns.
            QObject::disconnect(counting);
            // Put in, then taken out.
            return changes == 2 && !mailbox.value() && c.read(navigationProvider).index() == Destination::converter;
        });
        QTest::newRow("studio output name and clipboard") << PortCheck([](ProviderContainer& c) {
            return c.readShared(studioOutputNameProvider) && c.readShared(clipboardServiceProvider);
        });
        // One preset map for the application's life.
        QTest::newRow("studio presets") << PortCheck([](ProviderContainer& c) {
            // Read twice on purpose: a provider that builds anew for each reader would give two
            // different addresses.
            return c.readShared(studioPresetsProvider) && c.readShared(studioPresetsProvider) == c.readShared(studioPresetsProvider);
        });
        QTest::newRow("app proxy") << PortCheck([](ProviderContainer& c) { return bool(c.read(appProxyApplierProvider)); });
        QTest::newRow("a failure's facts take the tools' moment") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<ToolFailureFactsContext>(c.readShared(failureFactsContextProvider)));
        });
        QTest::newRow("the assistant's desk over the backend") << PortCheck([](ProviderContainer& c) {
            return bool(std::dynamic_pointer_cast<BackendAssistantDesk>(c.readShared(assistantDeskProvider)));
        });
        QTest::newRow("the support screen's diagnostics, dismissed failures and ticket desk") << PortCheck([](ProviderContainer& c) {
            // One failing part fails the whole row, so the result names the screen and not the
            // part.
            return bool(c.readShared(errorDiagnosticsProvider)) &&
                   bool(std::dynamic_pointer_cast<DismissedFailuresStore>(c.readShared(dismissedFailuresProvider))) &&
                   bool(std::dynamic_pointer_cast<BackendTicketDesk>(c.readShared(supportTicketDeskProvider)));
        });
        // The road and every other reader take turns on one rotation, which follows the settings.
        QTest::newRow("one proxy source") << PortCheck([](ProviderContainer& c) {
            SettingsNotifier& settings = c.read(settingsProvider);
            // Two addresses are needed to tell one rotation from two: with a shared one the road
            // takes the first and the resolver the second; separate ones would both hand out port
            // 3001.
            const QStringList rotation{u"http://127.0.0.1:3001"_s, u"http://127.0.0.1:3002"_s};
            QCoro::waitFor(settings.set(Settings::proxyList, rotation));
            const ProxyRouteSnapshot road = c.read(downloadRoadProvider).currentProxyRoute();
            const std::optional<QString> next = c.read(proxySnapshotResolverProvider).current();
            // Emptying the list puts the shared container back to no proxy for later rows, and the
            // last comparison proves that the rotation follows the change.
            QCoro::waitFor(settings.set(Settings::proxyList, QStringList()));
            return road.proxyUrl == rotation.at(0) && next == rotation.at(1) &&
                   c.read(proxySnapshotResolverProvider).current() == std::nullopt;
        });
        QTest::newRow("removing a download forgets where it was watched") << PortCheck([](ProviderContainer& c) {
            WatchProgressService& progress = c.read(watchProgressServiceProvider);
            // Position 20000 of 100000 is saved and read back first; without that a service that
            // stores nothing would also pass the final check.
            progress.savePosition(41, 20000, 100000);
            const bool kept = progress.getProgress(41).has_value();
            // Clears through the port given to the downloads side and reads through the service,
            // so the row fails when the two are not linked.
            c.read(downloadCommandPortProvider).clearWatchProgress(41);
            return kept && !progress.getProgress(41);
        });
        // A one-shot POST queued by the browser survives a restart while its request is kept.
        QTest::newRow("a kept browser POST is sent again after a restart") << PortCheck([](ProviderContainer& c) {
            const QString url = u"https://files.example.com/export"_s;
            AppDatabase& database = c.read(databaseProvider);
            // Writes the row straight into the table, as a queued download from an earlier run
            // would be found, and keeps the new id to tie the sealed request to it.
            const qint64 id = runDatabaseJob(database, [url](DatabaseSession& s) {
                return s.connection().insert(
                    u"INSERT INTO downloads (url, filename, save_path, status, download_method) "
                    u"VALUES (?1, 'export.csv', '/tmp', 'queued', ?2)"_s,
                    {url, DownloadMethod::directPostOnce});
            });
            browser::BrowserDirectRequest request;
            request.downloadId = id;
            request.url = url;
            request.requestMethod = u"POST"_s;
            request.bodyBase64 = u"eD0x"_s;
            // The request has to be kept before recovery runs, because a one-shot POST with no
            // kept request cannot be sent again.
            const bool written = QCoro::waitFor(c.read(sealedBrowserRequestsProvider).write(request));
            // Calling recovery by hand plays the restart for the row just added.
            QCoro::waitFor(c.read(downloadStartupRecoveryProvider).recoverDownloadsOnStartup());
            const QString status = runDatabaseJob(database, [id](DatabaseSession& s) {
                return s.connection().scalar(u"SELECT status FROM downloads WHERE id = ?1"_s, {id}).toText();
            });
            // The row rules out failed and nothing else, since a recovered download may have moved
            // on from queued by the time its status is read.
            return written && status != u"failed"_s;
        });
        // Settings, the browser vaults and the backend share the one sealed store.
        QTest::newRow("one credential store") << PortCheck([](ProviderContainer& c) {
            // Compares the addresses behind the two providers: two separate stores would pass a
            // class check, yet one might not see what the other wrote.
            return &c.read(secureCredentialStoreProvider) == &c.read(sealedCredentialStoreProvider);
        });
    }
    // Runs once per row. A false answer fails that row alone, under its name, and the others still
    // run.
    void everyPortIsBound()
    {
        QFETCH(PortCheck, bound);
        QVERIFY(bound(*m_startup->container()));
    }

    // A copied link's preview, asked of the site's oEmbed endpoint.
    void aCopiedLinkIsPreviewed()
    {
        ClipboardPreviewCoordinator& previews = m_startup->container()->read(clipboardPreviewCoordinatorProvider);
        // caught() turns a thrown error into a failed result, so the check below fails the test in
        // the ordinary way.
        const Caught<VideoPreview> preview =
            QCoro::waitFor(caught(previews.resolve(u"https://www.youtube.com/watch?v=abcdefghijk"_s)));
        QVERIFY(preview.isSuccess());
        QCOMPARE(preview.dataOrNull()->title, u"A served clip"_s);
        // The served JSON has a title and an author but no picture, so the thumbnail address is
        // put together from the video id, under the same origin as the preview request.
        QCOMPARE(preview.dataOrNull()->thumbnailUrl,
                 m_previewEndpoints.baseUrl() + u"/vi/abcdefghijk/maxresdefault.jpg"_s);
    }

    // Every provider linked into the application, read in its container:
    // none throws for want of a binding, none is empty or inert.
    void noProviderLeavesAHole_data()
    {
        QTest::addColumn<const ProviderBase*>("provider");
        // Taken as a copy, so it can be sorted. Sorting by name gives the rows a stable order,
        // whatever order the providers were constructed in during static initialisation.
        std::vector<const ProviderBase*> providers = ProviderBase::constants();
        std::sort(providers.begin(), providers.end(),
                  [](const ProviderBase* a, const ProviderBase* b) { return a->name() < b->name(); });
        // A newly linked provider becomes a row by itself, with its name as the tag.
        for (const ProviderBase* provider : providers)
            QTest::newRow(qPrintable(provider->name())) << provider;
    }
    // The broad counterpart to the hand-written rows: it finds a missing or idle binding, but not
    // a wrong class that does something.
    void noProviderLeavesAHole()
    {
        QFETCH(const ProviderBase*, provider);
        // Stays empty when nothing is wrong with the provider; otherwise its text becomes the
        // reason given for the failure.
        QString hole;
        try {
            if (m_startup->container()->leavesHole(*provider))
                hole = QStringLiteral("empty or inert");
        } catch (const std::exception& failure) {
            // A provider without a binding throws when read. Caught here, the text ends up beside
            // the provider's name, in the form name, colon, reason, instead of escaping the test
            // without saying which provider it was.
            hole = QString::fromUtf8(failure.what());
        }
        QVERIFY2(hole.isEmpty(), qPrintable(provider->name() + u": "_s + hole));
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in this .cpp and not in a
// header.
KORVEL_TEST_CLASS(ProductionWiringTest);
#include "tst_production_wiring.moc"
