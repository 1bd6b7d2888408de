#pragma once

#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <qcorofuture.h>
#include <type_traits>

namespace korvel {

// Runs blocking work on a pool thread and passes its result or its error,
// unchanged, back to the awaiting coroutine. Pass a named callable moved in:
// GCC 12 destroys a temporary of a co_await expression twice when the
// awaited task fails.
template <class F, class R = std::invoke_result_t<F>> QCoro::Task<R> runOnWorker(F work) {
    if constexpr (std::is_void_v<R>) {
        // Named, not temporaries of the co_await expression: GCC 12 destroys
        // such temporaries twice.
        auto job = [work = std::move(work)]() mutable -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        };
        QFuture<std::exception_ptr> future = QtConcurrent::run(std::move(job));
        const std::exception_ptr error = co_await future;
        if (error)
            std::rethrow_exception(error);
    } else {
        struct Outcome {
            std::optional<R> value;
            std::exception_ptr error;
        };
        auto job = [work = std::move(work)]() mutable {
            Outcome result;
            try {
                result.value.emplace(work());
            } catch (...) {
                result.error = std::current_exception();
            }
            return result;
        };
        QFuture<Outcome> future = QtConcurrent::run(std::move(job));
        Outcome outcome = co_await future;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}

} // namespace korvel
