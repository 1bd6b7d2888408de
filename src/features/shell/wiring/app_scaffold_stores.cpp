/*
 * Binds the store handles of the scaffold state to the providers of one container. The constructor
 * is the single function here, and its work is done in the initializer list: it passes the
 * container and a provider to one member after another, while the advanced settings stores come as
 * a group from their own factory. The long run of feature headers is there for the providers and
 * types this list names.
 */
#include "features/playback_state/wiring/playback_state_providers.h"
#include "features/shell/presentation/app_scaffold_stores.h"

#include "core/navigation/download_detail_requests.h"
#include "core/network/connectivity_provider.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/browser/domain/clearable_browser_list.h"
#include "features/browser/wiring/browser_preference_providers.h"
#include "features/capture/wiring/capture_providers.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/following/wiring/following_providers.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/shell/wiring/right_panel_provider.h"
#include "features/executions/wiring/execution_port_providers.h"

namespace korvel {

// Members are built in the order the class declares them, whatever the order of this list, so an
// entry must not count on one above it without a look at the declaration. If one initializer
// throws, the members already built are destroyed and no Stores object results. Some member names
// differ from their source: sharing comes from telemetrySwitchesProvider, files from
// appFilePickerProvider, workGate from processWorkAdmissionGateProvider and notificationDelivery
// from executionNotificationsProvider. Go by the provider when tracing where a value comes from.
AppScaffoldState::Stores::Stores(ProviderContainer& container)
    : settings(container, settingsProvider)
    , settingsSection(container, settingsInitialSectionProvider)
    , proxy(container, proxySnapshotResolverProvider)
    , hardwareDecode(container, hardwareDecodeEnabledProvider)
    , searchEngine(container, selectedSearchEngineProvider)
    , adBlock(container, adBlockEnabledProvider)
    , popupBlock(container, popupBlockEnabledProvider)
    , mediaSniffing(container, mediaSniffingEnabledProvider)
    , httpsEnforcement(container, httpsEnforcementEnabledProvider)
    , browserHistory(container, browserHistoryListProvider)
    , browserBookmarks(container, browserBookmarkListProvider)
    , qualityFallback(container, qualityFallbackEnabledProvider)
    , preferences(container, sharedPreferencesProvider)
    , sharing(container, telemetrySwitchesProvider)
    , autoLaunch(container, autoLaunchControllerProvider)
    , autoLaunchPlatform(container, desktopAutoLaunchPlatformProvider)
    , files(container, appFilePickerProvider)
    , advanced(SettingsAdvancedStores::of(container))
    , downloads(container, downloadsNotifierProvider)
    , filter(container, filterProvider)
    , detailRequests(container, downloadDetailRequestsProvider)
    , workGate(container, processWorkAdmissionGateProvider)
    , connectivity(container, downloadConnectivityProvider)
    , rightPanel(container, rightPanelProvider)
    , websiteDeepLinks(container, pendingWebsiteDownloadDeepLinkProvider)
    , captureDownloads(container, pendingCaptureDownloadProvider)
    , capturePlaySavedFile(container, pendingCapturePlaySavedFileProvider)
    , captureOpenInApp(container, pendingCaptureOpenInAppProvider)
    , captureSummary(container, captureOutputSummaryProvider)
    , captureCoordinator(container, captureDownloadCoordinatorProvider)
    , floatingWindow(container, floatingWindowProvider)
    , floatingCaptureSettings(container, floatingCaptureSettingsProvider)
    , presets(container, activePresetProvider)
    , playlistSheets(container, playlistSheetOpenCountProvider)
    , followingAdmission(container, followingAutoAdmissionProvider)
    , sourceExecutions(container, sourceExecutionActivityProvider)
    , sourceLiveWatch(container, sourceLiveWatchProvider)
    , sourceLiveAdmission(container, sourceLiveAdmissionProvider)
    , notificationDelivery(container, executionNotificationsProvider)
{
}

} // namespace korvel
