#pragma once

#include <memory>

namespace korvel {

class IntakeSettings;
class ProviderContainer;
class ProviderRef;
struct IntakePorts;

// What the home flows read of the settings, served by the settings feature
// over its store; the format defaults, the TikTok profile and the writes
// only the settings screens' notifiers make in full go through them, each
// notifier as it is when asked. The download road reads the same, as the
// part this file links in; beside it, the road's toasts and previews.
std::shared_ptr<IntakeSettings> containerIntakeSettings(ProviderContainer& container);

// The app's own collaborators of the home flows beside their road.
IntakePorts intakePortsFrom(ProviderRef& ref);

} // namespace korvel
