#pragma once

#include <QCoroTask>
#include <functional>
#include <type_traits>

namespace korvel {

// The task a hook hands out, started inside a coroutine of its own. A hook
// that throws before it hands out its task (a plain function, not a
// coroutine) then fails this task instead of the caller's expression, so
// `caught(hookTask(hook, ...))` captures it: `caught(hook(...))` cannot, as
// the argument is made before caught() runs.
template <class T, class... Args>
QCoro::Task<T> hookTask(std::function<QCoro::Task<T>(Args...)> hook, std::type_identity_t<Args>... args)
{
    auto started = hook(std::forward<Args>(args)...);
    co_return co_await std::move(started);
}

} // namespace korvel
