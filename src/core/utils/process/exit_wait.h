#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>

class QProcess;

namespace korvel {

// Waits for a process to end, at most for a given time.
class ExitWait final : public QObject {
    Q_OBJECT
public:
    ExitWait(QProcess& process, std::chrono::milliseconds wait);
    // True when the process ended within the wait.
    QCoro::Task<bool> ended();

Q_SIGNALS:
    void settled();

private:
    void settle(bool ended);

    QTimer m_timer;
    std::optional<bool> m_ended;
};

} // namespace korvel
