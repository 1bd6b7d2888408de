#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

namespace korvel::test {

// QCoro::waitFor, but a task that fails rethrows here instead of leaving the
// nested event loop running forever.
template <class T> T awaitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await task;
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> value;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                value = co_await task;
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
}

} // namespace korvel::test
