#pragma once

#include "core/providers/async_value.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace korvel::browser {

// Changes to one vault's stored entries, from any of its instances in the
// process, run one at a time in the order they were queued; a failed step
// never blocks the next.
class BrowserMutationChain final {
public:
    template <class T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> step) {
        auto out = std::make_shared<std::optional<T>>();
        auto running = runAfter<T>(m_tail, std::move(step), out);
        auto current = std::make_shared<AsyncValue<bool>>(std::move(running));
        m_tail = current;
        auto finishing = current->future();
        co_await std::move(finishing);
        co_return std::move(**out);
    }

private:
    template <class T>
    static QCoro::Task<bool> runAfter(std::shared_ptr<AsyncValue<bool>> previous,
                                      std::function<QCoro::Task<T>()> step, std::shared_ptr<std::optional<T>> out) {
        if (previous) {
            try {
                auto waiting = previous->future();
                co_await std::move(waiting);
            } catch (...) {
            }
        }
        auto running = step();
        *out = co_await std::move(running);
        co_return true;
    }

    std::shared_ptr<AsyncValue<bool>> m_tail;
};

} // namespace korvel::browser
