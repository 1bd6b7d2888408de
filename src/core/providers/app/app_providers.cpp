/*
 * Defines the default values for the bridge failure, path service, clock and timers, each built
 * when a container first reads it.
 */
#include "core/providers/app/app_providers.h"

namespace korvel {

// An empty optional is an ordinary value here: leavesHole does not count it as a hole.
const Provider<std::optional<NativeBridgeFailure>> nativeBridgeFailureProvider(
    QStringLiteral("nativeBridgeFailureProvider"), [](ProviderRef&) { return std::optional<NativeBridgeFailure>(); });

const Provider<PathService> pathServiceProvider(QStringLiteral("pathServiceProvider"), [](ProviderRef&) {
    // The pointer is typed to the interface because createErased takes ownership only of a pointer
    // to exactly the provider's T.
    return std::unique_ptr<PathService>(new PlatformPathService);
});

const Provider<Clock> clockProvider(QStringLiteral("clockProvider"),
                                    [](ProviderRef&) { return std::unique_ptr<Clock>(new SystemClock); });

const Provider<TimerSource> timerSourceProvider(QStringLiteral("timerSourceProvider"), [](ProviderRef&) {
    return std::unique_ptr<TimerSource>(new QtTimerSource);
});

} // namespace korvel
