#pragma once

#include "core/network/error_reporter_service.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <type_traits>

namespace korvel {

namespace instrumentation {
// Text values scrubbed, other values kept, keys in order.
Json scrubAttributes(const Json& attributes);
// Reports a failed operation with its scope and backend metadata ("op" first).
void reportFailure(ErrorReporterService* reporter, std::exception_ptr error, const StackTrace& stackTrace,
                   const QString& op, const Json& scrubbedAttributes);
// Reports an error of the error handler itself, without scope or metadata.
void reportHandlerFailure(ErrorReporterService* reporter, std::exception_ptr error);
} // namespace instrumentation

// Runs `body`; when it fails, reports the failure under `op` with the
// scrubbed attributes and answers what `onError` makes of it. When `onError`
// fails too, that failure is reported as well and the body's error is thrown.
template <class T>
QCoro::Task<T> instrumentedAsync(std::shared_ptr<ErrorReporterService> reporter, QString op, Json attributes,
                                 std::function<QCoro::Task<T>()> body,
                                 std::function<QCoro::Task<T>(std::exception_ptr, StackTrace)> onError)
{
    std::exception_ptr failure;
    try {
        auto running = body();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(running);
            co_return;
        } else {
            T value = co_await std::move(running);
            co_return value;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const StackTrace stack = currentStackTrace();
    instrumentation::reportFailure(reporter.get(), failure, stack, op, instrumentation::scrubAttributes(attributes));
    std::exception_ptr handlerFailure;
    try {
        auto handling = onError(failure, stack);
        if constexpr (std::is_void_v<T>) {
            co_await std::move(handling);
            co_return;
        } else {
            T value = co_await std::move(handling);
            co_return value;
        }
    } catch (...) {
        handlerFailure = std::current_exception();
    }
    instrumentation::reportHandlerFailure(reporter.get(), handlerFailure);
    std::rethrow_exception(failure);
}

template <class T>
T instrumentedSync(ErrorReporterService* reporter, const QString& op, const Json& attributes,
                   const std::function<T()>& body, const std::function<T(std::exception_ptr, StackTrace)>& onError)
{
    std::exception_ptr failure;
    try {
        return body();
    } catch (...) {
        failure = std::current_exception();
    }
    const StackTrace stack = currentStackTrace();
    instrumentation::reportFailure(reporter, failure, stack, op, instrumentation::scrubAttributes(attributes));
    try {
        return onError(failure, stack);
    } catch (...) {
        instrumentation::reportHandlerFailure(reporter, std::current_exception());
    }
    std::rethrow_exception(failure);
}

} // namespace korvel
