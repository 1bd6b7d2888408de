/*
 * Defines the providers of what media output work shares: progress, the H.264 hardware encoder,
 * step statistics and the environment that gathers them. The environment provider watches the
 * other three along with the application's clock and timers, so work started from it uses the
 * container's instances instead of making its own. The encoder gets its kill switch as a function,
 * not as a value.
 */
#include "features/downloads/data/media_output/media_output_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/remote_config/engine_kill_switch_values.h"
#include "features/downloads/data/media_output/engine_step_stats.h"
#include "features/downloads/data/media_output/h264_hardware_encoder.h"
#include "features/downloads/data/media_output/media_output_progress.h"
#include "features/downloads/data/media_output/media_output_service.h"

namespace korvel {

const Provider<MediaOutputProgress>
    mediaOutputProgressProvider(QStringLiteral("mediaOutputProgressProvider"), [](ProviderRef& ref) {
        // The clock comes from the container, the same one the environment below hands out, so
        // both measure time alike.
        return std::make_shared<MediaOutputProgress>(ref.watchShared(clockProvider));
    });

const Provider<H264HardwareEncoder>
    h264HardwareEncoderProvider(QStringLiteral("h264HardwareEncoderProvider"), [](ProviderRef&) {
        H264HardwareEncoder::Environment environment;
        // The kill switches persist the value themselves; the encoder only reads it.
        environment.loadSwitch = []() -> QCoro::Task<std::optional<bool>> {
            co_return EngineKillSwitches::isOn(EngineKillSwitches::kGpuEncodeOff);
        };
        return std::make_shared<H264HardwareEncoder>(std::move(environment));
    });

const Provider<EngineStepStats> engineStepStatsProvider(QStringLiteral("engineStepStatsProvider"),
                                                        [](ProviderRef&) {
                                                            return std::make_shared<EngineStepStats>();
                                                        });

// The struct is returned by value, but its members are shared pointers: copies of it still point
// to the same progress, encoder and statistics.
const Provider<MediaOutputEnvironment>
    mediaOutputEnvironmentProvider(QStringLiteral("mediaOutputEnvironmentProvider"), [](ProviderRef& ref) {
        MediaOutputEnvironment environment;
        environment.clock = ref.watchShared(clockProvider);
        environment.timers = ref.watchShared(timerSourceProvider);
        environment.progress = ref.watchShared(mediaOutputProgressProvider);
        environment.h264Encoder = ref.watchShared(h264HardwareEncoderProvider);
        environment.stepStats = ref.watchShared(engineStepStatsProvider);
        return environment;
    });

} // namespace korvel
