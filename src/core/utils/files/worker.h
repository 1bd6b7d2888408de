#pragma once

#include "core/errors/result.h"
#include "core/platform/thread_priority.h"

#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <type_traits>

namespace korvel {

// Runs blocking work on a thread of `pool` and passes its result or its
// error back to the awaiting coroutine: an exception keeps its type, a thrown
// value that is no exception arrives as a PlainException. Pass a named
// callable moved in: GCC 12 destroys a temporary of a co_await expression
// twice when the awaited task fails.
template <class F, class R = std::invoke_result_t<F>> QCoro::Task<R> runOnPool(QThreadPool* pool, F work) {
    // Named, not temporaries of the co_await expression: GCC 12 destroys
    // such temporaries twice.
    auto job = [work = std::move(work)]() mutable { return runCatchingSync(work); };
    QFuture<Caught<R>> future = QtConcurrent::run(pool, std::move(job));
    Caught<R> outcome = co_await std::move(future);
    if constexpr (std::is_void_v<R>)
        outcome.dataOrThrow();
    else
        co_return std::move(outcome).dataOrThrow();
}

// runOnPool on the application's shared pool.
template <class F, class R = std::invoke_result_t<F>> QCoro::Task<R> runOnWorker(F work) {
    return runOnPool(QThreadPool::globalInstance(), std::move(work));
}

// The pool of the scans that walk a whole history in steps (every completed
// file's existence at start, say): one thread, lowered below the GUI thread
// on its first job, so that a million rows' scan never takes a processor
// from the GUI thread. Only such scans run there: a thread it lowers stays
// lowered, and so would a process it started.
QThreadPool& backgroundScanPool();

// runOnPool on the background scan pool.
template <class F, class R = std::invoke_result_t<F>> QCoro::Task<R> runInBackgroundScan(F work) {
    auto lowered = [work = std::move(work)]() mutable -> R {
        ThreadPriority::lowerCurrentOnce();
        return work();
    };
    return runOnPool(&backgroundScanPool(), std::move(lowered));
}

} // namespace korvel
