#pragma once

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <functional>

namespace korvel {

// Runs the appended steps one at a time, in the order they came; a step
// that throws does not stop the ones after it (each step handles its own
// failure, and anything it lets through is logged).
class DaemonApplyChain final : public QObject {
    Q_OBJECT

public:
    using Step = std::function<QCoro::Task<>()>;

    void append(Step step);
    bool isIdle() const { return !m_running; }
    // Completes once no step runs and none waits.
    QCoro::Task<> idle();

Q_SIGNALS:
    void drained();

private:
    QCoro::Task<> drain();

    std::deque<Step> m_steps;
    bool m_running = false;
};

} // namespace korvel
