/*
 * Awaits the given work and turns its outcome into a Result: an exception becomes a failure
 * carrying it, a normal end a success holding std::monostate.
 */
#include "features/download_runtime/data/orchestration_control/unit_result.h"

namespace korvel {

QCoro::Task<Result<std::monostate>> runCatchingUnit(std::function<QCoro::Task<>()> action)
{
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = detail::captureCurrentAsException();
    }
    if (failure)
        co_return Result<std::monostate>::failure(failure);
    co_return Result<std::monostate>::success(std::monostate{});
}

} // namespace korvel
