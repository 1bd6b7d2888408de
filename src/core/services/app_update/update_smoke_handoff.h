#pragma once

#include "core/network/backend_dtos.h"
#include "core/services/work_admission/process_admission_lease.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

class AutoUpdateNotifier;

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

    struct Ports {
        AutoUpdateNotifier* notifier = nullptr;
        QString runningVersion;
        std::function<void(UpdateCheckResponse offer)> publishOffer;
        // The work admission gate's install lease, refused while work runs.
        std::function<AdmissionLease()> acquireInstallLease;
        std::function<void(int code)> exitProcess;
    };

    static QCoro::Task<> run(Ports ports, UpdateSmokeRequest request);
};

} // namespace korvel
