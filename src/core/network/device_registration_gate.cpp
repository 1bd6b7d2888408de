/*
 * Runs one action at a time: the first caller sets the flag and awaits its action, later callers
 * wait for the finished signal and take its value. An exception from the action counts as false.
 */
#include "core/network/device_registration_gate.h"

#include "core/utils/async/lifetime.h"

#include <qcorosignal.h>

namespace korvel {

QCoro::Task<bool> DeviceRegistrationGate::run(std::function<QCoro::Task<bool>()> action)
{
    if (m_running)
        co_return co_await qCoro(this, &DeviceRegistrationGate::finished);
    m_running = true;
    const Lifetime life(this);
    bool succeeded = false;
    try {
        succeeded = co_await action();
    } catch (...) {
        succeeded = false;
    }
    if (life) {
        // The flag falls before the signal, so a listener woken by it can start a new run.
        m_running = false;
        Q_EMIT finished(succeeded);
    }
    co_return succeeded;
}

QCoro::Task<> DeviceRegistrationGate::idle()
{
    if (m_running)
        co_await qCoro(this, &DeviceRegistrationGate::finished);
}

} // namespace korvel
