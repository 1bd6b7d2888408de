#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <functional>
#include <variant>

namespace korvel {

// runCatching for work without a value: a task cannot carry std::monostate,
// so the work is a plain task and success is made here.
QCoro::Task<Result<std::monostate>> runCatchingUnit(std::function<QCoro::Task<>()> action);

} // namespace korvel
