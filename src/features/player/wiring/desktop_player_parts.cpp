/*
 * Implements two ports of the player host: a factory that makes mpv players, and a settings object
 * that answers from two notifiers. The container is asked for those notifiers once, when the
 * settings object is built; after that a question goes straight to the notifier, so the answer
 * follows its present state. A player instead takes its decode choice as an argument when it is
 * created.
 */
#include "features/playback_state/wiring/playback_state_providers.h"
#include "features/player/wiring/desktop_player_parts.h"

#include "core/providers/provider_container.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/player/data/mpv_player.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

namespace korvel {

namespace {

class MpvPlayerFactory final : public PlayerFactory {
public:
    std::shared_ptr<MediaPlayer> create(bool hardwareDecode) override
    {
        MpvPlayer::Options player;
        player.video = createVideoControllerConfiguration(hardwareDecode, true);
        return std::make_shared<MpvPlayer>(player);
    }
};

class ContainerPlayerSettings final : public PlayerSettings {
public:
    ContainerPlayerSettings(std::shared_ptr<HardwareDecodeNotifier> decoding, std::shared_ptr<SettingsNotifier> settings)
        : m_decoding(std::move(decoding))
        , m_settings(std::move(settings))
    {
    }
    bool hardwareDecodeEnabled() const override { return m_decoding->state(); }
    bool backgroundAudioEnabled() const override { return m_settings->state().backgroundAudioEnabled; }

private:
    // Shared ownership keeps both notifiers alive for as long as this object can be asked, so the
    // getters need no null or lifetime check.
    std::shared_ptr<HardwareDecodeNotifier> m_decoding;
    std::shared_ptr<SettingsNotifier> m_settings;
};

} // namespace

std::shared_ptr<PlayerFactory> mpvPlayerFactory() { return std::make_shared<MpvPlayerFactory>(); }

std::shared_ptr<PlayerSettings> containerPlayerSettings(ProviderContainer& container)
{
    return std::make_shared<ContainerPlayerSettings>(container.readShared(hardwareDecodeEnabledProvider),
                                                     container.readShared(settingsProvider));
}

} // namespace korvel
