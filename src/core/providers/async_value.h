#pragma once

#include "core/errors/result.h"
#include "core/utils/async/detach.h"

#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <qcorosignal.h>
#include <qcorotask.h>

namespace korvel {

// Fires once when a shared operation ends.
class FlightSignal final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void done();
};

// The outcome of one running operation that any number of readers share:
// loading until the task ends, then its value or its error. Dropping the
// last holder does not stop the task; its outcome is then simply unread.
template <class T>
class AsyncValue final {
public:
    explicit AsyncValue(QCoro::Task<T> task)
        : m_state(std::make_shared<State>())
    {
        detach(drive(m_state, std::move(task)), &m_state->signal);
    }

    bool isLoading() const { return !m_state->finished; }
    // The value once the task succeeded, else none.
    const std::optional<T>& value() const { return m_state->value; }
    // What the task threw, or null.
    std::exception_ptr error() const { return m_state->error; }
    // Emits done once the task has ended.
    FlightSignal& settled() const { return m_state->signal; }

    // Waits for the task; every reader gets its own copy of the value, or the error.
    QCoro::Task<T> future() const { return join(m_state); }

private:
    struct State {
        bool finished = false;
        std::optional<T> value;
        std::exception_ptr error;
        FlightSignal signal;
    };

    static QCoro::Task<void> drive(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        Caught<T> outcome = co_await caught(std::move(task));
        if (outcome.isSuccess())
            state->value = std::move(outcome).dataOrThrow();
        else
            state->error = outcome.exceptionOrNull();
        state->finished = true;
        Q_EMIT state->signal.done();
    }

    static QCoro::Task<T> join(std::shared_ptr<State> state)
    {
        if (!state->finished)
            co_await qCoro(&state->signal, &FlightSignal::done);
        if (state->error)
            std::rethrow_exception(state->error);
        co_return T(*state->value);
    }

    std::shared_ptr<State> m_state;
};

} // namespace korvel
