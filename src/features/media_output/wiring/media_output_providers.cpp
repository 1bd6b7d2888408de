/*
 * Builds the objects that media output jobs work with and hands them out through providers. The
 * environment provider gathers the clock, timers, progress, encoder and step statistics from other
 * providers and adds a probe cache of its own. The encoder and the device playback probe both get
 * their settings from the shared preferences.
 */
#include "features/media_output/wiring/media_output_providers.h"

#include "core/media/device_playback.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/data/media_output_preferences.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/data/media_probe_cache.h"
#include "features/media_output/domain/media_output_progress.h"

namespace korvel {

const Provider<MediaOutputProgress>
    mediaOutputProgressProvider(QStringLiteral("mediaOutputProgressProvider"), [](ProviderRef& ref) {
        return std::make_shared<MediaOutputProgress>(ref.watchShared(clockProvider));
    });

const Provider<H264HardwareEncoder>
    h264HardwareEncoderProvider(QStringLiteral("h264HardwareEncoderProvider"), [](ProviderRef& ref) {
        // The encoder receives its switch as an object made from the preferences, not the
        // preference store itself.
        return std::make_shared<H264HardwareEncoder>(h264SwitchIn(ref.watchShared(sharedPreferencesProvider)));
    });

const Provider<EngineStepStats> engineStepStatsProvider(QStringLiteral("engineStepStatsProvider"),
                                                        [](ProviderRef&) {
                                                            return std::make_shared<EngineStepStats>();
                                                        });

// Takes the encoder from the same provider that the kill switch holders watch, so a flag applied
// there concerns the encoder used by the jobs.
const Provider<MediaOutputEnvironment>
    mediaOutputEnvironmentProvider(QStringLiteral("mediaOutputEnvironmentProvider"), [](ProviderRef& ref) {
        MediaOutputEnvironment environment;
        environment.clock = ref.watchShared(clockProvider);
        environment.timers = ref.watchShared(timerSourceProvider);
        environment.progress = ref.watchShared(mediaOutputProgressProvider);
        environment.h264Encoder = ref.watchShared(h264HardwareEncoderProvider);
        environment.stepStats = ref.watchShared(engineStepStatsProvider);
        // Made here and not fetched from a provider, so building the environment again starts with
        // a new cache. Copies of one environment share the cache through the pointer.
        environment.probes = std::make_shared<MediaProbeCache>();
        return environment;
    });

const Provider<DevicePlayback> devicePlaybackProvider(QStringLiteral("devicePlaybackProvider"), [](ProviderRef& ref) {
    DevicePlayback::Environment environment;
    // Only the preferences are set; the other members of the environment keep their defaults.
    environment.preferences = playbackPreferencesIn(ref.watchShared(sharedPreferencesProvider));
    return std::make_shared<DevicePlayback>(std::move(environment));
});

} // namespace korvel
