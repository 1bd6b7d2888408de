#pragma once

#include <QCoroTask>
#include <QObject>
#include <deque>
#include <functional>

namespace korvel {

// Runs the settings operations that rewrite many keys (export, import,
// reset) one after the other, each to its end, so two of them never mix
// their sets of settings. Lives with the settings screen's services, so a
// queued operation outlives the page that asked for it.
class SettingsTaskQueue final : public QObject {
    Q_OBJECT
public:
    using Operation = std::function<QCoro::Task<>()>;

    using QObject::QObject;
    // A failing operation is logged and the next one runs.
    void enqueue(Operation operation);
    bool idle() const { return !m_running; }

Q_SIGNALS:
    void drained();

private:
    QCoro::Task<> drain();

    std::deque<Operation> m_pending;
    bool m_running = false;
};

} // namespace korvel
