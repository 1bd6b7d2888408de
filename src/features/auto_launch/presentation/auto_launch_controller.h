#pragma once

#include "core/providers/state_notifier.h"
#include "features/auto_launch/domain/auto_launch_status.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>

namespace korvel {

class AutoLaunchService;
template <class T>
class AsyncValue;

// The launch-at-login registration as the screens see it: read again on
// every refresh, changed one request at a time. At most one refresh and one
// change run at once; a refresh asked for during a change runs after it.
class AutoLaunchController final : public StateNotifier<AutoLaunchState> {
    Q_OBJECT
public:
    struct Target {
        bool isSupported = false;
        QString appName;
        // The running executable; empty when unsupported.
        QString appPath;
        QString appIdentifier;
    };

    AutoLaunchController(std::shared_ptr<AutoLaunchService> service, Target target, QObject* parent = nullptr);
    ~AutoLaunchController() override;

    // Reads the registration again and publishes it.
    QCoro::Task<AutoLaunchStatus> refresh();
    // True when the registration ends in the requested state; false at once
    // while another change runs or on an unsupported platform.
    QCoro::Task<bool> setEnabled(bool enabled);
    // From now on results still reach callers but no state is published.
    void dispose() { m_disposed = true; }

    static const QStringList& launchArguments();

private:
    using HeldStatus = std::shared_ptr<AsyncValue<AutoLaunchStatus>>;
    using HeldFlag = std::shared_ptr<AsyncValue<bool>>;

    QCoro::Task<> ensureInitialized();
    QCoro::Task<AutoLaunchStatus> readRegistration();
    QCoro::Task<bool> changeRegistration(bool enabled, HeldStatus refreshing);
    // Whether the OS starts the app at login; throws what the service throws.
    QCoro::Task<bool> readEnabled();
    // Switches the registration and publishes the outcome; throws what the
    // service throws.
    QCoro::Task<bool> switchRegistration(bool enabled, AutoLaunchStatus previous);
    void publish(AutoLaunchState next);

    std::shared_ptr<AutoLaunchService> m_service;
    Target m_target;
    HeldFlag m_initialization;
    HeldStatus m_refresh;
    HeldFlag m_change;
    // Silences the state only: a change in flight still answers its caller.
    bool m_disposed = false;
};

} // namespace korvel
