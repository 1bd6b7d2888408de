/*
 * Tells the container how to build the capture feature's objects from one another. Inputs are
 * taken in two ways: readShared fetches the object during the build, so it has to be buildable by
 * then, while CurrentValue only notes the provider and fetches the object at use, which suits
 * inputs that are replaced or made later. The child windows go into the floating window, that into
 * the capture service, and the service with the side-effect router into the lifecycle controller.
 * The output summary reaches the popup through the floating window's surroundings.
 */
#include "features/capture/wiring/capture_providers.h"

#include "core/config/brand_config.h"
#include "core/l10n/translation_service_provider.h"
#include "core/navigation/navigation_notifier.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/ui/main_window_host.h"
#include "features/capture/data/capture_preference_stores.h"
#include "features/capture/domain/floating_window_launch.h"
#include "features/capture/presentation/popup/floating_capture_settings_model.h"
#include "features/capture/presentation/popup/floating_capture_window_opener.h"
#include "features/capture/presentation/application_capture_actions.h"
#include "features/capture/presentation/capture_download_coordinator.h"
#include "features/capture/presentation/capture_lifecycle_controller.h"
#include "features/capture/presentation/capture_output_summary_notifier.h"
#include "features/capture/presentation/capture_preferences_notifier.h"
#include "features/capture/presentation/capture_side_effect_router.h"
#include "features/capture/presentation/capture_snooze_stream.h"
#include "features/capture/presentation/coordinator_capture_popup_reports.h"
#include "features/capture/presentation/default_capture_service.h"
#include "features/capture/presentation/home_download_capture_flow.h"
#include "features/capture/presentation/local_child_windows.h"
#include "features/capture/presentation/main_window_capture_popup_side.h"
#include "features/capture/wiring/desktop_capture_ports.h"
#include "features/command_bar/domain/preset_display.h"
#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "features/download_submission/domain/tiktok_download_profile.h"
#include "features/download_submission/wiring/download_submitter_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/platform_preferences_notifier.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/url_intake/wiring/url_intake_providers.h"

#include <QGuiApplication>
#include <QPointer>

namespace korvel {

namespace {

// Recomputes the summary on each change of the active preset in place,
// moving to the controller a settings import rebuilds; the summary is
// computed again once it follows the new one.
void followPresetChanges(CaptureOutputSummaryNotifier* summary,
                         const CurrentValue<ActivePresetController>& preset) {
    // Shared because two lambdas work on the same connection: one overwrites it with the newest,
    // the other cuts it when the controller is dropped.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Asks for the controller at each call, so a second run attaches to the one in place by then.
    // The summary is the receiver, so Qt ends the connection when the summary is destroyed.
    const auto connectToCurrent = [summary, preset, connection] {
        *connection = QObject::connect(preset().get(), &StateNotifierBase::stateChanged, summary,
                                       &CaptureOutputSummaryNotifier::recompute);
    };
    connectToCurrent();
    // The listener holds the summary through a QPointer, which turns null when the summary is
    // destroyed; a controller replaced after that schedules nothing.
    preset.listen([guard = QPointer(summary), connection, connectToCurrent] {
        QObject::disconnect(*connection);
        // The dropped controller tells nothing more; its successor is read
        // once the drop is over, never inside it.
        if (guard)
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, connectToCurrent] {
                    // The guard needs no second look here: the summary is the context of the
                    // queued call, and Qt discards the call if its context is destroyed first.
                    connectToCurrent();
                    // The new controller may differ from the old one without signalling any change
                    // after the connection, so the summary is taken from it once by hand.
                    guard->recompute();
                },
                Qt::QueuedConnection);
    });
}

// The home flow's reports of the popup requests it takes over reach the
// coordinator in place at each report: it is made after the home flow.
class CoordinatorReportsPart final : public LinkedPart<CapturePopupReports> {
public:
    // Names the coordinator's provider without reading it. The coordinator in turn holds the home
    // flow by its provider, so neither build has to wait for the other.
    std::shared_ptr<CapturePopupReports> build(ProviderRef& ref) const override {
        return std::make_shared<CoordinatorCapturePopupReports>(
            CurrentValue(ref.container(), captureDownloadCoordinatorProvider));
    }
};

const CoordinatorReportsPart coordinatorReportsPart;

} // namespace

// The notifier is given a function that computes the summary, and a change of the settings, the
// active preset, the platform preferences or the TikTok options runs it again.
const Provider<CaptureOutputSummaryNotifier>
    captureOutputSummaryProvider(QStringLiteral("captureOutputSummaryProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        // The preset in place at each computation: a settings import replaces the controller.
        const CurrentValue<ActivePresetController> preset(ref.container(), activePresetProvider);
        const std::shared_ptr<PlatformPreferencesNotifier> preferences =
            ref.readShared(platformPreferencesProvider);
        const std::shared_ptr<TikTokDownloadProfileNotifier> tiktok =
            ref.readShared(tiktokDownloadProfileProvider);
        // The weak holds keep the inputs' own lifetimes in the container's hands.
        const std::weak_ptr<SettingsNotifier> weakSettings = settings;
        const std::weak_ptr<PlatformPreferencesNotifier> weakPreferences = preferences;
        const std::weak_ptr<TikTokDownloadProfileNotifier> weakTikTok = tiktok;
        // The function lives inside the notifier, so whatever it captured by shared pointer would
        // live as long as the notifier does.
        auto notifier = std::make_shared<CaptureOutputSummaryNotifier>([weakSettings, preset, weakPreferences,
                                                                        weakTikTok] {
            // The locked pointers hold the three inputs until the function returns, which also
            // keeps the reference to the settings state below valid.
            const auto settingsNow = weakSettings.lock();
            const auto preferencesNow = weakPreferences.lock();
            const auto tiktokNow = weakTikTok.lock();
            // One missing input is enough to throw, so a summary is not put together from only
            // some of them.
            if (!settingsNow || !preferencesNow || !tiktokNow)
                throw std::logic_error("the summary's inputs are gone");
            const SettingsState& state = settingsNow->state();
            // Only a brand whose downloads go into library collections names one; none is bound here.
            return buildCaptureOutputSummary(preset()->state(), PresetDisplayDefaults::fromSettings(state),
                                             state.downloadPath, CaptureOutputLabels::localized(),
                                             std::nullopt, preferencesNow->state().preferences,
                                             tiktokNow->options());
        });
        // The connections capture a plain pointer: a shared one would let the inputs' connections
        // keep the notifier alive. It is also their context, so they end with the notifier and the
        // pointer is not used after it.
        CaptureOutputSummaryNotifier* raw = notifier.get();
        const auto recompute = [raw] { raw->recompute(); };
        QObject::connect(settings.get(), &StateNotifierBase::stateChanged, raw, recompute);
        // The preset needs more than a plain connection, which would end with the first controller
        // and leave later ones unheard.
        followPresetChanges(raw, preset);
        QObject::connect(preferences.get(), &StateNotifierBase::stateChanged, raw, recompute);
        QObject::connect(tiktok.get(), &TikTokDownloadProfileNotifier::changed, raw, recompute);
        return notifier;
    });

// A mailbox needs nothing from the container. This one is handed to the capture actions built for
// the side-effect router below.
const Provider<CaptureDownloadMailbox>
    pendingCaptureDownloadProvider(QStringLiteral("pendingCaptureDownloadProvider"),
                                   [](ProviderRef&) { return std::make_shared<CaptureDownloadMailbox>(); });

// Has the same type as the open-in-app mailbox that follows, so only the provider tells the two
// apart.
const Provider<CaptureTextMailbox>
    pendingCapturePlaySavedFileProvider(QStringLiteral("pendingCapturePlaySavedFileProvider"),
                                        [](ProviderRef&) { return std::make_shared<CaptureTextMailbox>(); });

const Provider<CaptureTextMailbox>
    pendingCaptureOpenInAppProvider(QStringLiteral("pendingCaptureOpenInAppProvider"),
                                    [](ProviderRef&) { return std::make_shared<CaptureTextMailbox>(); });

const Provider<LocalChildWindows>
    captureChildWindowsProvider(QStringLiteral("captureChildWindowsProvider"), [](ProviderRef& ref) {
        // The opener is registered before the windows are handed out, so whoever gets them from
        // here can already open the popup by its type.
        auto windows = std::make_shared<LocalChildWindows>();
        // Parts is filled by position and its last field, the view, is left out, so the popup
        // loads the default QML address.
        windows->registerOpener(
            QString(kFloatingCaptureWindowType),
            std::make_shared<FloatingCaptureWindowOpener>(FloatingCaptureWindowOpener::Parts{
                ref.readShared(clockProvider), ref.readShared(timerSourceProvider),
                std::make_shared<SharedPreferencesWindowPositionStore>(
                    ref.readShared(sharedPreferencesProvider))}));
        return windows;
    });

// The return type is written out because the provider deals in the FloatingWindow interface, while
// make_shared gives a pointer to the desktop class.
const Provider<FloatingWindow>
    floatingWindowProvider(QStringLiteral("floatingWindowProvider"),
                           [](ProviderRef& ref) -> std::shared_ptr<FloatingWindow> {
                               // The child windows are the ones the popup's opener was registered
                               // with. The surroundings get the summary and the translations as
                               // current values, so they answer with what is in place when asked
                               // and not with what was there at the build.
                               return std::make_shared<DesktopMultiWindowFloatingWindow>(
                                   ref.readShared(captureChildWindowsProvider),
                                   std::make_shared<ApplicationPopupSurroundings>(
                                       CurrentValue(ref.container(), captureOutputSummaryProvider),
                                       CurrentValue(ref.container(), translationServiceProvider)),
                                   ref.readShared(clockProvider), ref.readShared(timerSourceProvider));
                           });

const Provider<CaptureService> captureServiceProvider(
    QStringLiteral("captureServiceProvider"), [](ProviderRef& ref) -> std::shared_ptr<CaptureService> {
        // Parts is filled by position, so this order has to follow the struct's. The platform name
        // is read once, during this build, and Qt gives an empty one until the application object
        // exists; the service must therefore not be built before it.
        return std::make_shared<DefaultCaptureService>(DefaultCaptureService::Parts{
            ref.readShared(clipboardMonitorServiceProvider), ref.readShared(floatingWindowProvider),
            ref.readShared(clipboardPreviewCoordinatorProvider),
            std::make_shared<SharedPreferencesSnoozeStore>(ref.readShared(sharedPreferencesProvider)),
            std::make_shared<MainWindowHostFocus>(ref.readShared(mainWindowHostProvider)),
            ref.readShared(clockProvider), ref.readShared(timerSourceProvider),
            QGuiApplication::platformName()});
    });

const Provider<CaptureSideEffectRouter>
    captureSideEffectRouterProvider(QStringLiteral("captureSideEffectRouterProvider"), [](ProviderRef& ref) {
        // Read once and used twice: the router's desktop port and the shell port of its actions
        // work on the same main window.
        const std::shared_ptr<MainWindowHost> host = ref.readShared(mainWindowHostProvider);
        const std::shared_ptr<TimerSource> timers = ref.readShared(timerSourceProvider);
        // The actions' Parts is filled by position, with open-in-app ahead of play-saved-file.
        // Both mailboxes have the same type, so swapping them would still compile and send each
        // request to the wrong one. The desktop files get the same timers as the rest of the
        // feature.
        return std::make_shared<CaptureSideEffectRouter>(
            std::make_shared<MainWindowCaptureDesktop>(host),
            std::make_shared<ApplicationCaptureActions>(ApplicationCaptureActions::Parts{
                ref.readShared(pendingCaptureDownloadProvider),
                ref.readShared(pendingCaptureOpenInAppProvider),
                ref.readShared(pendingCapturePlaySavedFileProvider),
                std::make_shared<MainWindowCaptureShell>(host, ref.readShared(navigationProvider)),
                ref.readShared(floatingWindowProvider), LinuxDesktopFiles::forSession(timers),
                std::make_shared<SettingsCaptureNotices>(ref.readShared(notificationServiceProvider),
                                                         ref.readShared(settingsProvider)),
                BrandConfig::current().displayName()}));
    });

const Provider<CaptureLifecycleController> captureLifecycleControllerProvider(
    QStringLiteral("captureLifecycleControllerProvider"), [](ProviderRef& ref) {
        // Reading these two brings in the rest of the chain, from the clipboard monitor and the
        // popup's window to the mailboxes, so all of that must be buildable when the controller is
        // first asked for.
        return std::make_shared<CaptureLifecycleController>(ref.readShared(captureServiceProvider),
                                                            ref.readShared(captureSideEffectRouterProvider));
    });

const Provider<CapturePreferencesNotifier>
    capturePreferencesNotifierProvider(QStringLiteral("capturePreferencesNotifierProvider"),
                                       [](ProviderRef& ref) {
                                           // Window positions, the snooze and these preferences
                                           // sit in the same shared preferences, each behind a
                                           // store class of its own.
                                           return std::make_shared<CapturePreferencesNotifier>(
                                               std::make_shared<SharedPreferencesCapturePreferencesStore>(
                                                   ref.readShared(sharedPreferencesProvider)));
                                       });

const Provider<CaptureSnoozeStream>
    captureSnoozeStreamProvider(QStringLiteral("captureSnoozeStreamProvider"), [](ProviderRef& ref) {
        // The clock and the timers come from the providers the service uses too, so both go by one
        // source of time.
        return std::make_shared<CaptureSnoozeStream>(ref.readShared(captureServiceProvider),
                                                     ref.readShared(clockProvider),
                                                     ref.readShared(timerSourceProvider));
    });

// The coordinator joins the main window's side of the popup to the home download flow. The preset
// and the home download controller are passed as current values, the first because an import
// replaces it, the second because it may not exist yet; the floating window, the downloads and the
// clipboard monitor are read during the build and must be available then.
const Provider<CaptureDownloadCoordinator> captureDownloadCoordinatorProvider(
    QStringLiteral("captureDownloadCoordinatorProvider"), [](ProviderRef& ref) {
        // The home flow is read at the first popup download, not now: the
        // shell makes the coordinator before the home flow's neighbours exist.
        return std::make_shared<CaptureDownloadCoordinator>(
            std::make_shared<MainWindowCapturePopupSide>(
                CurrentValue(ref.container(), activePresetProvider), ref.readShared(floatingWindowProvider),
                ref.readShared(downloadsNotifierProvider), ref.readShared(clipboardMonitorServiceProvider)),
            std::make_shared<HomeDownloadCaptureFlow>(
                CurrentValue(ref.container(), homeDownloadControllerProvider)));
    });

const Provider<FloatingCaptureSettingsModel>
    floatingCaptureSettingsProvider(QStringLiteral("floatingCaptureSettingsProvider"), [](ProviderRef& ref) {
        // Filled by position as well. The lifecycle controller among the inputs brings the service
        // and the router with it, so building this model needs everything they need.
        return std::make_shared<FloatingCaptureSettingsModel>(FloatingCaptureSettingsModel::Parts{
            ref.readShared(capturePreferencesNotifierProvider), ref.readShared(captureSnoozeStreamProvider),
            ref.readShared(captureLifecycleControllerProvider), ref.readShared(captureServiceProvider),
            ref.readShared(mainWindowHostProvider), ref.readShared(clockProvider)});
    });

} // namespace korvel
