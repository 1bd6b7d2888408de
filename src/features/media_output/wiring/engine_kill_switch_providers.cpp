/*
 * Extends the core's kill switch holders with two callbacks, which pass an arriving flag on to the
 * H.264 encoder and to the device playback probe.
 */
#include "features/media_output/wiring/engine_kill_switch_providers.h"

#include "core/media/device_playback.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/wiring/media_output_providers.h"

namespace korvel {

const Provider<EngineKillSwitches::Holders>
    engineKillSwitchHoldersProvider(QStringLiteral("engineKillSwitchHoldersProvider"), [](ProviderRef& ref) {
        EngineKillSwitches::Holders holders = coreKillSwitchHolders(ref);
        // Held weakly so that the stored callback does not keep the encoder alive; once the
        // encoder is gone, a flag has no effect.
        std::weak_ptr<H264HardwareEncoder> encoder = ref.watchShared(h264HardwareEncoderProvider);
        holders.gpuEncodeOff = [encoder](bool on) {
            if (const auto held = encoder.lock())
                held->applySwitch(on);
        };
        // The running probe takes the switch at once and stores it.
        std::weak_ptr<DevicePlayback> device = ref.watchShared(devicePlaybackProvider);
        holders.keepDeviceCodecOff = [device](bool on) {
            if (const auto held = device.lock())
                held->applySwitch(on);
        };
        // The two callbacks are set after the core's holders are fetched, so they replace whatever
        // the core had in those two places.
        return holders;
    });

} // namespace korvel
