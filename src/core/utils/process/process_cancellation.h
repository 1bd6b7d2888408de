#pragma once

#include <QObject>
#include <exception>
#include <memory>

namespace korvel {

// One-shot cancellation of a run: the first cancel() or fail() wins, later
// calls change nothing. fail() makes the run end with that error instead.
class ProcessCancellation final : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<ProcessCancellation> create();

    void cancel();
    void fail(std::exception_ptr error);

    bool isCompleted() const { return m_completed; }
    const std::exception_ptr& error() const { return m_error; }

Q_SIGNALS:
    void completed();

private:
    bool m_completed = false;
    std::exception_ptr m_error;
};

} // namespace korvel
