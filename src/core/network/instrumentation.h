#pragma once

#include "core/errors/result.h"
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
    Caught<T> answer = co_await caught(body());
    if (answer.isFailure()) {
        const std::exception_ptr failure = answer.exceptionOrNull();
        const StackTrace stack = currentStackTrace();
        instrumentation::reportFailure(reporter.get(), failure, stack, op,
                                       instrumentation::scrubAttributes(attributes));
        answer = co_await caught(onError(failure, stack));
        if (answer.isFailure()) {
            instrumentation::reportHandlerFailure(reporter.get(), answer.exceptionOrNull());
            std::rethrow_exception(failure);
        }
    }
    if constexpr (!std::is_void_v<T>)
        co_return std::move(answer).dataOrThrow();
}

template <class T>
T instrumentedSync(ErrorReporterService* reporter, const QString& op, const Json& attributes,
                   const std::function<T()>& body, const std::function<T(std::exception_ptr, StackTrace)>& onError)
{
    Caught<T> answer = runCatchingSync(body);
    if (answer.isFailure()) {
        const std::exception_ptr failure = answer.exceptionOrNull();
        const StackTrace stack = currentStackTrace();
        instrumentation::reportFailure(reporter, failure, stack, op, instrumentation::scrubAttributes(attributes));
        answer = runCatchingSync([&] { return onError(failure, stack); });
        if (answer.isFailure()) {
            instrumentation::reportHandlerFailure(reporter, answer.exceptionOrNull());
            std::rethrow_exception(failure);
        }
    }
    if constexpr (!std::is_void_v<T>)
        return std::move(answer).dataOrThrow();
}

} // namespace korvel
