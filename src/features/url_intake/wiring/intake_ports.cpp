/*
 * Builds the collaborators the home flows need beside the download road, and links in three parts
 * that the road uses: its notices, its previews and its settings. intakePortsFrom gathers the
 * first group through a ProviderRef, while the parts are file-level constants whose build runs
 * when their type is asked for through LinkedPart. Capture goes the other way: it is looked up
 * here, and a silent substitute takes its place when no part is linked.
 */
#include "features/url_intake/wiring/intake_ports.h"

#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/ui/main_window_host.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "features/download_submission/domain/tiktok_download_profile.h"
#include "features/download_submission/wiring/download_submitter_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/settings/data/stored_download_settings.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "features/source_browse/wiring/probes/source_browse_providers.h"
#include "features/url_intake/data/clipboard_media_previews.h"
#include "features/url_intake/data/stored_intake_settings.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/settings_notifier_write_path.h"
#include "features/url_intake/presentation/snack_bar_notices.h"

namespace korvel {

namespace {

// Read anew on every use: signing in rebuilds the factory with fresh adapters.
class ContainerSourceProbes final : public SourceProbes {
public:
    explicit ContainerSourceProbes(
        CurrentValue<AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>> factory)
        : m_factory(std::move(factory)) {}

    // The value is looked up once, before the wait, so an invalidate() that arrives during the
    // wait is seen by the next call and not by this one.
    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> factory() override {
        const auto value = m_factory();
        auto waiting = value->future();
        co_return co_await std::move(waiting);
    }
    void invalidate() override { m_factory.invalidate(); }

private:
    CurrentValue<AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>> m_factory;
};

// A process that links no capture has no popup to report to.
class NoCapturePopup final : public CapturePopupReports, public InertPort {
public:
    // An empty coroutine completes at once, so callers await the report in the same way with or
    // without capture.
    QCoro::Task<void> setActionResult(PopupActionResult) override { co_return; }
    void registerPopupOriginatedDownloadId(QString, qint64) override {}
    void registerPopupStartFailure(QString) override {}
    void allowDownloadRetry(QString) override {}
};

std::shared_ptr<CapturePopupReports> capturePopupReports(ProviderRef& ref) {
    // A null from linked() means that no capture part is present; the caller still gets an object
    // it can call without a null check.
    if (const auto* capture = LinkedPart<CapturePopupReports>::linked())
        return capture->build(ref);
    return std::make_shared<NoCapturePopup>();
}

// The road's notices go straight to the window's snack bar.
class SnackBarNoticesPart final : public LinkedPart<StartNotices> {
public:
    std::shared_ptr<StartNotices> build(ProviderRef& ref) const override {
        return std::make_shared<SnackBarNotices>(ref.readShared(mainWindowHostProvider));
    }
};

// The road's previews are the clipboard radar's, so a link it showed is not fetched again.
class ClipboardPreviewsPart final : public LinkedPart<MediaPreviews> {
public:
    std::shared_ptr<MediaPreviews> build(ProviderRef& ref) const override {
        // Both are the providers' shared objects and not new ones, which is what lets the road
        // find a preview that the radar has already fetched.
        return std::make_shared<ClipboardMediaPreviews>(ref.readShared(clipboardPreviewCoordinatorProvider),
                                                        ref.readShared(clipboardRadarProvider));
    }
};

class IntakeSettingsPart final : public LinkedPart<IntakeSettings> {
public:
    std::shared_ptr<IntakeSettings> build(ProviderRef& ref) const override {
        return containerIntakeSettings(ref.container());
    }
};

// These constants are named nowhere else in this file: they exist to be found through LinkedPart,
// so removing one takes a part from the road without a compile error here.
const SnackBarNoticesPart snackBarNoticesPart;
const ClipboardPreviewsPart clipboardPreviewsPart;
const IntakeSettingsPart intakeSettingsPart;

} // namespace

std::shared_ptr<IntakeSettings> containerIntakeSettings(ProviderContainer& container) {
    // One read after the other, so their providers are built (and disposed) in this order.
    DownloadSettingsStorage storage = downloadSettingsStorage(container);
    std::shared_ptr<SettingsScreenWrites> screenWrites = settingsScreenWrites(container);
    auto defaultsWrites = std::make_shared<CurrentNotifierWritePaths>(
        CurrentValue<SettingsNotifier>(container, settingsProvider));
    // The read builds the profile if needed, but only a weak reference is handed on, so its owner
    // stays the provider.
    const std::weak_ptr<TikTokDownloadProfileOptions> profile =
        container.readShared(tiktokDownloadProfileProvider);
    return std::make_shared<StoredIntakeSettings>(std::move(storage), std::move(screenWrites),
                                                  std::move(defaultsWrites), profile);
}

IntakePorts intakePortsFrom(ProviderRef& ref) {
    IntakePorts ports;
    // Downloads, extraction and the URL field's error are watched, as dependencies of the provider
    // that asks; the sheet count and the playlist contexts further down are only read.
    ports.downloads = ref.watchShared(downloadsNotifierProvider);
    ports.extraction = ref.watchShared(extractionProvider);
    ports.urlFieldError = ref.watchShared(urlFieldErrorProvider);
    // Making this port does not fetch the factory; the lookup waits for the first factory() call.
    ports.sourceProbes = std::make_shared<ContainerSourceProbes>(
        CurrentValue(ref.container(), sourceProbeCoordinatorFactoryProvider));
    ports.capturePopup = capturePopupReports(ref);
    ports.playlistSheets = ref.readShared(playlistSheetOpenCountProvider);
    ports.playlistContexts = ref.readShared(playlistContextHolderProvider);
    return ports;
}

} // namespace korvel
