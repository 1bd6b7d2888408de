#pragma once

#include "core/utils/process/latch.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

// Completes (true) once the latch opens, keeping it alive meanwhile: a wait
// that a time limit can bound.
inline QCoro::Task<bool> latchOpened(std::shared_ptr<Latch> latch) {
    auto waiting = latch->wait();
    co_await std::move(waiting);
    co_return true;
}

} // namespace korvel
