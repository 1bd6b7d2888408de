#pragma once

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// A one-shot answer to "did the home flow start the popup's download?". The
// action calls `accept` when the start goes on in the background; the
// answer then waits for `complete`, for at most the limit given to run.
class CaptureAdmission final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>(std::function<void()> accept)>;

    // A waiter still there hears false.
    ~CaptureAdmission() override;

    // Completes once; later calls do nothing. A replaced admission is completed with false.
    void complete(bool accepted);
    bool completed() const { return m_value.has_value(); }

    // Runs the action and gives the admission's final answer: false when the
    // action returned without accepting, threw (the error is passed on), or
    // nobody completed the admission within `limit`.
    QCoro::Task<bool> run(Action action, std::shared_ptr<TimerSource> timers,
                          std::chrono::milliseconds limit = std::chrono::seconds(600));

Q_SIGNALS:
    void answered(bool accepted);

private:
    std::optional<bool> m_value;
};

} // namespace korvel
