#pragma once

#include "core/platform/clock.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"
#include "core/providers/provider.h"

#include <QString>
#include <optional>

namespace korvel {

// Why the native engine bridge did not start; fixed for the life of the process.
struct NativeBridgeFailure {
    QString message;
    bool operator==(const NativeBridgeFailure&) const = default;
};

// None unless the process entry overrides it with the bridge's start-up error.
extern const Provider<std::optional<NativeBridgeFailure>> nativeBridgeFailureProvider;

// The per-user folders (the process entry installs the data root's), the clock
// and the timers every time-driven service reads.
extern const Provider<PathService> pathServiceProvider;
extern const Provider<Clock> clockProvider;
extern const Provider<TimerSource> timerSourceProvider;

} // namespace korvel
