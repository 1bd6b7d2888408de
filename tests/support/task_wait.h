#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

namespace korvel::test {

// QCoro::waitFor never returns when the task fails; this one rethrows the
// task's error instead.
template <class T> T waitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                result.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// Runs the task to its end and gives what it threw, or null.
template <class T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace korvel::test
