#include "features/playback_state/wiring/hardware_decode_push.h"

#include "core/platform/timer_source.h"
#include "core/utils/async/detach.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/domain/host_player.h"
#include "features/playback_state/domain/player_manager.h"

namespace korvel {

namespace {

// Holds the player for as long as libmpv works on the switch, so a surface
// that lets go of it meanwhile cannot free it under the write.
QCoro::Task<> pushTo([[maybe_unused]] std::shared_ptr<PipPlayer> player, HwdecTarget* target, bool enabled,
                     std::shared_ptr<TimerSource> timers)
{
    auto applying = PlayerHardwareDecodeService::apply(*target, enabled, *timers);
    co_await std::move(applying);
}

} // namespace

void pushHardwareDecodeChanges(HardwareDecodeNotifier& decoding, PlayerManager& registry,
                               std::shared_ptr<TimerSource> timers)
{
    QObject::connect(&decoding, &StateNotifierBase::stateChanged, &registry,
                     [notifier = &decoding, manager = &registry, timers] {
                         const bool enabled = notifier->state();
                         for (const QString& id : manager->ids()) {
                             std::shared_ptr<PipPlayer> player = manager->playerById(id);
                             if (auto* target = dynamic_cast<HwdecTarget*>(player.get()))
                                 detach(pushTo(std::move(player), target, enabled, timers), manager);
                         }
                     });
}

} // namespace korvel
