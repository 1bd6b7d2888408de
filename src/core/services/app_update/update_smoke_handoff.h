#pragma once

#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

class AutoUpdateNotifier;
class InstallLeases;
class ProcessExit;

// A diagnostic launch asked for by KORVEL_UPDATE_SMOKE=1 and its switches.
struct UpdateSmokeRequest {
    QString installerPath;
    QString version; // strictly MAJOR.MINOR.PATCH
    bool strandedProfile = false;

    // The last occurrence of a switch wins; none unless the variable is "1",
    // the path is not empty and the version is well formed.
    static std::optional<UpdateSmokeRequest> parse(const QStringList& arguments, const QString& environmentValue);
};

// Proves on an installed build that the install hand-off works with a given
// package: it is treated as a verified update and installed, and the
// process is expected to end. Exit codes: 4 when the package is missing, 3
// when the hand-off came back.
class UpdateSmokeHandoff final {
public:
    static constexpr int kMissingInstallerExit = 4;
    static constexpr int kHandoffReturnedExit = 3;

    // All required but the version; a missing one throws std::invalid_argument naming it.
    struct Ports {
        AutoUpdateNotifier* notifier = nullptr;
        QString runningVersion;
        // Where the package is published as the current offer.
        std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer;
        std::shared_ptr<InstallLeases> installLeases;
        std::shared_ptr<ProcessExit> exit;
    };

    static QCoro::Task<> run(Ports ports, UpdateSmokeRequest request);
};

} // namespace korvel
