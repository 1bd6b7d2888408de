#pragma once

#include "core/network/backend_client.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class PathService;
class PreferenceStore;
class ProviderContainer;
class ProviderObserver;
class TelemetryPolicy;
namespace l10n {
class TranslationService;
}

// What the start-up has settled before the container exists.
struct AppContainerInputs {
    std::optional<QString> bridgeFailure;
    std::shared_ptr<PathService> paths;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<TelemetryPolicy> telemetryPolicy;
    std::shared_ptr<l10n::TranslationService> translations;
    BackendEndpoint backend;
};

// The main window's container: the process's inputs over every provider's
// own default.
std::unique_ptr<ProviderContainer> createAppContainer(const AppContainerInputs& inputs, ProviderObserver* observer);

} // namespace korvel
