/*
 * Lets a test that is no coroutine block on a task and get its value or its exception.
 */
#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>

namespace korvel::test {

// QCoro::waitFor never returns when the task fails; this one rethrows the
// task's error instead.
template <class T> T waitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        // The inner coroutine catches the error itself and so finishes normally, which lets
        // waitFor return. The rethrow happens only after that, outside the coroutine.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await task;
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
    } else {
        // The optional stays empty on failure and spares T a default constructor.
        std::optional<T> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                result.emplace(co_await task);
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace korvel::test
