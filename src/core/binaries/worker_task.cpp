#include "core/binaries/worker_task.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <qcorofuture.h>

namespace korvel {

QCoro::Task<void> runOnWorker(std::function<void()> work)
{
    // The future lives in a named variable: GCC 12 destroys lambda captures
    // of a temporary awaited in place twice.
    QFuture<std::exception_ptr> future = QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
        try {
            work();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    const std::exception_ptr error = co_await future;
    if (error)
        std::rethrow_exception(error);
}

} // namespace korvel
