/*
 * Supplies what a yt-dlp run needs besides its repository, engine and output checks, and the
 * function that fills those members in. The progress registry, write throttle and error reports
 * come from providers and are shared, while the log and the texts are made anew at each bind. The
 * quality fallback switch comes from the stored preferences or, without a stored value, from the
 * settings catalog.
 */
#include "features/download_runtime/wiring/download_run_service_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/random/system_random.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "features/download_runtime/data/run_sources/backend_download_error_reports.h"
#include "features/download_runtime/data/run_sources/current_download_texts.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/domain/runtime/live_start_records.h"
#include "core/providers/required_linked_part.h"
#include "features/download_runtime/wiring/run_settings_provider.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/settings/domain/settings_catalog.h"

namespace korvel {

// Runs get the same class as run.texts, so wording looked up here and wording used inside a run
// come from one source.
QString downloadText(const QString& key, const QMap<QString, QString>& arguments) {
    return CurrentDownloadTexts().text(key, arguments);
}

const Provider<bool> qualityFallbackEnabledProvider(QStringLiteral("qualityFallbackEnabledProvider"), [](ProviderRef& ref) {
    std::shared_ptr<PreferenceStore> store;
    // Only std::logic_error is taken as missing preferences; other exceptions reach the caller.
    // After the catch, store is still null and the lookup below is skipped.
    try {
        store = ref.watchShared(sharedPreferencesProvider);
    } catch (const std::logic_error&) {
        // Never set up: the switch keeps its default.
    }
    // The optional keeps "not stored" apart from "stored false": a stored false stays false, while
    // a missing store or a missing key falls to the catalog's absent value.
    const std::optional<bool> stored = store ? store->getBool(Settings::qualityFallbackEnabled.key) : std::nullopt;
    return std::make_shared<bool>(stored.value_or(Settings::qualityFallbackEnabled.absent));
});

// Leaves repository, engine and fileIntegrity untouched; the caller sets those itself, before or
// after this call.
void bindRunServices(ProviderRef& ref, YtDlpRunServices& run) {
    run.encodeReports = ref.readShared(mediaOutputProgressProvider);
    run.hardwareEncoders = ref.readShared(h264HardwareEncoderProvider);
    run.clock = ref.readShared(clockProvider);
    run.timers = ref.readShared(timerSourceProvider);
    // The control operations pass this throttle on to the native route, so progress writes of both
    // engines are paced by one object.
    run.progressWrites = ref.readShared(downloadProgressWriteThrottleProvider);
    run.progressRegistry = ref.readShared(downloadProgressRegistryProvider);
    run.liveStarts = ref.readShared(liveStartRecordsProvider);
    // The output checks read this provider too, so a run and the check of its file follow the same
    // settings.
    run.settings = ref.readShared(downloadRunSettingsProvider);
    run.log = std::make_shared<DownloadsRunLog>();
    run.texts = std::make_shared<CurrentDownloadTexts>();
    run.errorReports = ref.readShared(downloadErrorReportsProvider);
}

const Provider<DownloadErrorReports> downloadErrorReportsProvider(
    QStringLiteral("downloadErrorReportsProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<DownloadErrorReports> {
        // The lambda names the interface as its return type, so users of the provider do not
        // depend on the backend class.
        return std::make_shared<BackendDownloadErrorReports>(ref.readShared(backendServiceProvider));
    });

const Provider<RandomSource> downloadRandomProvider(QStringLiteral("downloadRandomProvider"),
                                                    [](ProviderRef&) -> std::shared_ptr<RandomSource> {
                                                        // The control operations take their randomness from
                                                        // this provider, so replacing it here changes it for
                                                        // them without touching their code.
                                                        return std::make_shared<SystemRandom>();
                                                    });

const Provider<DownloadProgressRegistry>
    downloadProgressRegistryProvider(QStringLiteral("downloadProgressRegistryProvider"), [](ProviderRef&) {
        return std::make_shared<DownloadProgressRegistry>();
    });

const Provider<LiveStartRecords>
    liveStartRecordsProvider(QStringLiteral("liveStartRecordsProvider"), [](ProviderRef& ref) {
        return requiredLinkedPart<LiveStartRecords>(ref, "live-start records");
    });

const Provider<ProgressWriteThrottle> downloadProgressWriteThrottleProvider(
    QStringLiteral("downloadProgressWriteThrottleProvider"), [](ProviderRef& ref) {
        // Clock and timers come from the providers that bindRunServices uses, so the throttle and
        // the runs go by the same time.
        return std::make_shared<ProgressWriteThrottle>(ref.readShared(clockProvider),
                                                       ref.readShared(timerSourceProvider));
    });

} // namespace korvel
