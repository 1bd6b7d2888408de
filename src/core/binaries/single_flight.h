#pragma once

#include "core/providers/async_value.h"

#include <functional>
#include <memory>

namespace korvel {

// One run of an operation that every caller joins while it runs; the next
// call after it ended starts a new run.
template <class T>
class SingleFlight final {
public:
    bool running() const { return m_current && m_current->isLoading(); }

    // Joins the running operation or starts `work`.
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work)
    {
        if (!running())
            m_current = std::make_shared<AsyncValue<T>>(start(std::move(work)));
        return m_current->future();
    }

private:
    // Inside a coroutine, so that a `work` that throws before giving its task
    // fails the run instead of the caller.
    static QCoro::Task<T> start(std::function<QCoro::Task<T>()> work)
    {
        auto task = work();
        co_return co_await std::move(task);
    }

    std::shared_ptr<AsyncValue<T>> m_current;
};

// Marker value for operations without a result.
struct Done {};

} // namespace korvel
