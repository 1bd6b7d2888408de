#pragma once

#include "core/ui/app_snack_bar.h"
#include "fake_command_target.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "support/manual_clock.h"

#include <QObject>
#include <memory>

namespace korvel::test {

// What the command tests share, made afresh for each test: time, the toast
// bar, a fake downloads notifier, the play queue and the calling view.
struct CommandFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::unique_ptr<AppSnackBar> bar = std::make_unique<AppSnackBar>(clock, timers);
    std::shared_ptr<FakeCommandTarget> target = std::make_shared<FakeCommandTarget>();
    std::shared_ptr<PlaybackQueueNotifier> queue = std::make_shared<PlaybackQueueNotifier>();
    std::unique_ptr<QObject> view = std::make_unique<QObject>();

    QString toast() const { return bar->showing() ? bar->current().message : QString(); }
};

} // namespace korvel::test
