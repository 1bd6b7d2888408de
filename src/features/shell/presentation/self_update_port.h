#pragma once

#include "core/update/app_update_check_coordinator.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class QObject;

namespace korvel {

// The self-update as the shell's install pause and its update-ready
// surfaces see it: the ready update, the current offer and the install.
class SelfUpdatePort {
public:
    virtual ~SelfUpdatePort() = default;

    // Joins a check already running; failed when no check can run.
    virtual QCoro::Task<AppUpdateCheckOutcome> checkForUpdatesNow() = 0;
    // The ready update still matches the current offer.
    virtual bool hasInstallAuthority() const = 0;
    virtual bool offerMandatory() const = 0;
    virtual QString readyVersion() const = 0;
    virtual QString readyChecksum() const = 0;
    // Calls `onChange` after every change of the self-update's state or of
    // the current offer, for as long as `context` lives.
    virtual void watchUpdateState(QObject* context, std::function<void()> onChange) = 0;
    virtual QCoro::Task<> installAndRestart() = 0;
};

} // namespace korvel
