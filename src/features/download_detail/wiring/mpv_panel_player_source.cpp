/*
 * Makes the embedded panel's libmpv players, each set up from the hardware-decoding setting.
 */
#include "features/download_detail/wiring/mpv_panel_player_source.h"

#include "features/playback_state/domain/hardware_decode.h"
#include "features/player/data/mpv_player.h"

namespace korvel {

namespace {

class MpvPanelPlayerSource final : public PanelPlayerSource {
public:
    explicit MpvPanelPlayerSource(std::shared_ptr<HardwareDecodeNotifier> decoding)
        : m_decoding(std::move(decoding)) {}

    // Each call returns a new player and ignores its argument.
    std::shared_ptr<PipPlayer> createPlayer(bool) override {
        MpvPlayer::Options options;
        // The setting is read at creation, so a later change reaches the next player made here,
        // not one already handed out.
        options.video = createVideoControllerConfiguration(m_decoding->state(), true);
        return std::make_shared<MpvPlayer>(options);
    }

private:
    std::shared_ptr<HardwareDecodeNotifier> m_decoding;
};

} // namespace

std::shared_ptr<PanelPlayerSource> mpvPanelPlayerSource(std::shared_ptr<HardwareDecodeNotifier> decoding) {
    return std::make_shared<MpvPanelPlayerSource>(std::move(decoding));
}

} // namespace korvel
