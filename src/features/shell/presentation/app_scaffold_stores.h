#pragma once

#include "core/network/state_cell.h"
#include "core/providers/current_value.h"
#include "core/services/uri_scheme/pending_website_download_deep_link.h"
#include "features/auto_launch/presentation/auto_launch_providers.h"
#include "features/capture/presentation/capture_mailboxes.h"
#include "features/following/domain/following_auto_admission_slot.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/settings_advanced_sources.h"

namespace korvel {

class ActivePresetController;
class AppFilePicker;
class BrowserSwitchNotifier;
class ClearableBrowserList;
class CaptureDownloadCoordinator;
class CaptureOutputSummaryNotifier;
class ConnectivityService;
class DownloadDetailRequests;
class DownloadsNotifier;
class FilterNotifier;
class HardwareDecodeNotifier;
class PlaylistSheetOpenCount;
class PreferenceStore;
class ProcessWorkAdmissionGate;
class RightPanelNotifier;
class SearchEngineNotifier;
class SettingsNotifier;
class SettingsSectionRequest;
class ProxySource;
class ExecutionNotifications;
class SourceExecutionActivity;
class SourceLiveWatch;
class TelemetrySwitchesNotifier;
class FloatingWindow;
class FloatingCaptureSettingsModel;
struct SourceLiveAdmissionSlot;

// The application's values the shell reads when it starts, when a page or
// a request first needs them, and at each command: each as it is then.
struct AppScaffoldState::Stores {
    // The settings screen's pages.
    CurrentValue<SettingsNotifier> settings;
    CurrentValue<SettingsSectionRequest> settingsSection;
    // The settings as stored, read below the screens by what runs next.
    CurrentValue<ProxySource> proxy;
    CurrentValue<HardwareDecodeNotifier> hardwareDecode;
    CurrentValue<SearchEngineNotifier> searchEngine;
    CurrentValue<BrowserSwitchNotifier> adBlock;
    CurrentValue<BrowserSwitchNotifier> popupBlock;
    CurrentValue<BrowserSwitchNotifier> mediaSniffing;
    CurrentValue<BrowserSwitchNotifier> httpsEnforcement;
    CurrentValue<ClearableBrowserList> browserHistory;
    CurrentValue<ClearableBrowserList> browserBookmarks;
    CurrentValue<bool> qualityFallback;
    CurrentValue<PreferenceStore> preferences;
    CurrentValue<TelemetrySwitchesNotifier> sharing;
    CurrentValue<AutoLaunchController> autoLaunch;
    CurrentValue<DesktopAutoLaunchPlatform> autoLaunchPlatform;
    CurrentValue<AppFilePicker> files;
    SettingsAdvancedStores advanced;

    // The downloads and the work they are.
    CurrentValue<DownloadsNotifier> downloads;
    CurrentValue<FilterNotifier> filter;
    CurrentValue<DownloadDetailRequests> detailRequests;
    CurrentValue<ProcessWorkAdmissionGate> workGate;
    CurrentValue<ConnectivityService> connectivity;
    // The panel beside the screens that shows one download or execution.
    CurrentValue<RightPanelNotifier> rightPanel;

    // What the capture popup and the website links ask for.
    CurrentValue<WebsiteDownloadDeepLinkMailbox> websiteDeepLinks;
    CurrentValue<CaptureDownloadMailbox> captureDownloads;
    CurrentValue<CaptureTextMailbox> capturePlaySavedFile;
    CurrentValue<CaptureTextMailbox> captureOpenInApp;
    CurrentValue<CaptureOutputSummaryNotifier> captureSummary;
    CurrentValue<CaptureDownloadCoordinator> captureCoordinator;
    CurrentValue<FloatingWindow> floatingWindow;
    CurrentValue<FloatingCaptureSettingsModel> floatingCaptureSettings;
    CurrentValue<ActivePresetController> presets;
    CurrentValue<PlaylistSheetOpenCount> playlistSheets;

    // The followed sources' and the durable source executions' admission.
    CurrentValue<StateCell<FollowingAutoAdmissionSlot>> followingAdmission;
    CurrentValue<SourceExecutionActivity> sourceExecutions;
    CurrentValue<SourceLiveWatch> sourceLiveWatch;
    CurrentValue<SourceLiveAdmissionSlot> sourceLiveAdmission;
    CurrentValue<ExecutionNotifications> notificationDelivery;

    explicit Stores(ProviderContainer& container);
};

} // namespace korvel
