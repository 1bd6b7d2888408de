#pragma once

#include <QObject>
#include <exception>
#include <functional>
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

// One run of an operation that every caller joins while it runs; the next
// call after it ended starts a new run.
template <class T>
class SingleFlight final {
public:
    bool running() const { return m_state && !m_state->finished; }

    // Joins the running operation or starts `work`.
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work)
    {
        if (!running()) {
            auto state = std::make_shared<State>();
            m_state = state;
            auto detached = launch(state, std::move(work));
        }
        return join(m_state);
    }

private:
    struct State {
        bool finished = false;
        std::optional<T> value;
        std::exception_ptr error;
        FlightSignal signal;
    };

    static QCoro::Task<void> launch(std::shared_ptr<State> state, std::function<QCoro::Task<T>()> work)
    {
        try {
            auto task = work();
            T value = co_await std::move(task);
            state->value = std::move(value);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        Q_EMIT state->signal.done();
    }

    static QCoro::Task<T> join(std::shared_ptr<State> state)
    {
        if (!state->finished)
            co_await qCoro(&state->signal, &FlightSignal::done);
        if (state->error)
            std::rethrow_exception(state->error);
        // A copy: every joiner gets the value, and returning the lvalue would move it out.
        co_return T(*state->value);
    }

    std::shared_ptr<State> m_state;
};

// Marker value for operations without a result.
struct Done {};

} // namespace korvel
