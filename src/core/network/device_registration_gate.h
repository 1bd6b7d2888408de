#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace korvel {

// At most one device re-registration in flight; callers that arrive while
// it runs share its outcome.
class DeviceRegistrationGate final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The outcome of the run in flight, or of a new run of the action.
    QCoro::Task<bool> run(std::function<QCoro::Task<bool>()> action);
    // Completes once no run is in flight, whatever its outcome.
    QCoro::Task<> idle();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(bool succeeded);

private:
    bool m_running = false;
};

} // namespace korvel
