#pragma once

#include "core/services/startup/startup_service.h"

#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class ProviderContainer;

// The application's own steps of the background start-up, each over the
// container's services as they are when it runs. Crash reports, engine
// panics and cookie files live in `supportFolder`; none when it could not be
// made.
StartupSteps appStartupSteps(ProviderContainer& container, const std::optional<QString>& supportFolder);

// Reports a failed backend start-up with the brand and the backend it ran on.
std::shared_ptr<StartupFailureCapture> appBackendFailureCapture(ProviderContainer& container);

// `more` added after the steps `into` has at each moment.
void appendStartupSteps(StartupSteps& into, StartupSteps more);

} // namespace korvel
