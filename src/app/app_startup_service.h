#pragma once

#include "core/providers/provider.h"
#include "core/services/startup/startup_service.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class ProviderContainer;
struct BackendEndpoint;

// What the background start-up takes from the process around it.
struct AppStartupPorts {
    // Where crash reports, engine panics and cookie files live; none when
    // the support folder could not be made.
    std::optional<QString> supportFolder;
    // The desktop session's own steps (the link scheme and the self-update's
    // steps), after the application's own at each moment; none where no
    // desktop session runs.
    StartupSteps desktop;
};

// The backend client's platform parts: where the maker's API answers, the
// network monitor and this device's identity.
std::vector<ProviderOverride> appBackendOverrides(const BackendEndpoint& endpoint);

// The background start-up over the container's services, with the steps
// this build has.
std::unique_ptr<StartupService> makeAppStartupService(ProviderContainer& container, AppStartupPorts ports);

// Builds the background start-up once the first frame is up, over the ports
// the root view fills then; implemented by what owns the container.
class AppStartupServiceFactory {
public:
    virtual ~AppStartupServiceFactory() = default;
    virtual std::unique_ptr<StartupService> create(AppStartupPorts ports) = 0;
};

} // namespace korvel
