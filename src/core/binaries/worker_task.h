#pragma once

#include <functional>
#include <qcorotask.h>

namespace korvel {

// Runs blocking work (files, hashing, archives) on the worker pool and
// rethrows its exception on the caller's loop.
QCoro::Task<void> runOnWorker(std::function<void()> work);

} // namespace korvel
