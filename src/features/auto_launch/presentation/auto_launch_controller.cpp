#include "features/auto_launch/presentation/auto_launch_controller.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/providers/async_value.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/auto_launch/domain/auto_launch_service.h"

namespace korvel {

namespace {

QCoro::Task<bool> initializeAutoLaunch(std::shared_ptr<AutoLaunchService> service, AutoLaunchController::Target target)
{
    auto initializing = service->initialize(target.appIdentifier, target.appName, target.appPath,
                                            AutoLaunchController::launchArguments());
    co_await std::move(initializing);
    co_return true;
}

bool autoLaunchHeldRunning(const auto& held) { return held && held->isLoading(); }

} // namespace

AutoLaunchController::AutoLaunchController(std::shared_ptr<AutoLaunchService> service, Target target, QObject* parent)
    : StateNotifier<AutoLaunchState>(AutoLaunchState{}, parent)
    , m_service(std::move(service))
    , m_target(std::move(target))
{
    detach(refresh(), this);
}

AutoLaunchController::~AutoLaunchController() = default;

const QStringList& AutoLaunchController::launchArguments()
{
    static const QStringList arguments{QStringLiteral("--background-live-watch")};
    return arguments;
}

void AutoLaunchController::publish(AutoLaunchState next)
{
    if (!m_disposed)
        setState(next);
}

QCoro::Task<> AutoLaunchController::ensureInitialized()
{
    // A failed initialization is forgotten, so the next call tries again.
    if (!m_initialization || (!m_initialization->isLoading() && m_initialization->error()))
        m_initialization = std::make_shared<AsyncValue<bool>>(initializeAutoLaunch(m_service, m_target));
    const HeldFlag held = m_initialization;
    auto waiting = held->future();
    co_await std::move(waiting);
}

QCoro::Task<AutoLaunchStatus> AutoLaunchController::refresh()
{
    const Lifetime life(this);
    if (autoLaunchHeldRunning(m_change)) {
        const HeldFlag change = m_change;
        auto waiting = change->future();
        co_await std::move(waiting);
        if (!life)
            co_return AutoLaunchStatus::unavailable;
        auto again = refresh();
        co_return co_await std::move(again);
    }
    if (!autoLaunchHeldRunning(m_refresh))
        m_refresh = std::make_shared<AsyncValue<AutoLaunchStatus>>(readRegistration());
    const HeldStatus held = m_refresh;
    auto waiting = held->future();
    co_return co_await std::move(waiting);
}

QCoro::Task<AutoLaunchStatus> AutoLaunchController::readRegistration()
{
    const Lifetime life(this);
    if (!m_target.isSupported) {
        publish(AutoLaunchState{AutoLaunchStatus::unavailable, false});
        co_return AutoLaunchStatus::unavailable;
    }
    auto reading = readEnabled();
    const Caught<bool> enabled = co_await caught(std::move(reading));
    if (enabled.isFailure())
        appLogger().error(QStringLiteral("[AutoLaunch] Could not read the OS startup registration"),
                          LogError(enabled.exceptionOrNull()));
    const AutoLaunchStatus status = enabled.isFailure() ? AutoLaunchStatus::unavailable
                                    : enabled.dataOrThrow() ? AutoLaunchStatus::enabled
                                                            : AutoLaunchStatus::disabled;
    if (life)
        publish(state().withStatus(status));
    co_return status;
}

QCoro::Task<bool> AutoLaunchController::setEnabled(bool enabled)
{
    if (!m_target.isSupported || state().isChanging || autoLaunchHeldRunning(m_change))
        co_return false;
    // Shown as changing before the change starts, so a change that ends at
    // once is not painted over.
    publish(state().withChanging(true));
    const HeldStatus refreshing = autoLaunchHeldRunning(m_refresh) ? m_refresh : nullptr;
    m_change = std::make_shared<AsyncValue<bool>>(changeRegistration(enabled, refreshing));
    const HeldFlag held = m_change;
    auto waiting = held->future();
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> AutoLaunchController::changeRegistration(bool enabled, HeldStatus refreshing)
{
    const Lifetime life(this);
    if (refreshing) {
        auto waiting = refreshing->future();
        co_await std::move(waiting);
        if (!life)
            co_return false;
    }
    auto switching = switchRegistration(enabled, state().status);
    const Caught<bool> switched = co_await caught(std::move(switching));
    if (switched.isSuccess())
        co_return switched.dataOrThrow();
    appLogger().error(QStringLiteral("[AutoLaunch] Could not update the OS startup registration"),
                      LogError(switched.exceptionOrNull()));
    if (life)
        publish(AutoLaunchState{AutoLaunchStatus::unavailable, false});
    co_return false;
}

QCoro::Task<bool> AutoLaunchController::readEnabled()
{
    const std::shared_ptr<AutoLaunchService> service = m_service;
    auto initializing = ensureInitialized();
    co_await std::move(initializing);
    auto reading = service->isEnabled();
    co_return co_await std::move(reading);
}

QCoro::Task<bool> AutoLaunchController::switchRegistration(bool enabled, AutoLaunchStatus previous)
{
    const Lifetime life(this);
    const std::shared_ptr<AutoLaunchService> service = m_service;
    auto initializing = ensureInitialized();
    co_await std::move(initializing);
    // Chosen in a variable: GCC 12 mishandles a choice between two tasks
    // inside an awaited expression.
    auto switching = enabled ? service->enable() : service->disable();
    const bool switched = co_await std::move(switching);
    if (!switched) {
        if (life)
            publish(AutoLaunchState{previous, false});
        co_return false;
    }
    auto reading = service->isEnabled();
    const bool actual = co_await std::move(reading);
    if (life)
        publish(AutoLaunchState{actual ? AutoLaunchStatus::enabled : AutoLaunchStatus::disabled, false});
    co_return actual == enabled;
}

} // namespace korvel
