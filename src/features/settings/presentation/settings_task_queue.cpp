#include "features/settings/presentation/settings_task_queue.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

namespace korvel {

void SettingsTaskQueue::enqueue(Operation operation)
{
    m_pending.push_back(std::move(operation));
    if (!m_running) {
        m_running = true;
        detach(drain(), this);
    }
}

QCoro::Task<> SettingsTaskQueue::drain()
{
    const Lifetime life(this);
    while (!m_pending.empty()) {
        Operation next = std::move(m_pending.front());
        m_pending.pop_front();
        try {
            auto running = next();
            co_await std::move(running);
        } catch (const std::exception& error) {
            appLogger().error(QStringLiteral("A settings operation failed: ") + QString::fromUtf8(error.what()));
        }
        if (!life)
            co_return;
    }
    m_running = false;
    Q_EMIT drained();
}

} // namespace korvel
