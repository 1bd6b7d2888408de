#include "features/download_runtime/data/download_store/daemon_apply_chain.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QCoroSignal>

namespace korvel {

void DaemonApplyChain::append(Step step) {
    m_steps.push_back(std::move(step));
    if (!m_running) {
        m_running = true;
        detach(drain(), this);
    }
}

QCoro::Task<> DaemonApplyChain::drain() {
    const Lifetime life(this);
    while (life && !m_steps.empty()) {
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        try {
            auto running = step();
            co_await std::move(running);
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("[QZD] Daemon apply step failed: ") +
                                QString::fromUtf8(e.what()));
        }
    }
    if (!life)
        co_return;
    m_running = false;
    Q_EMIT drained();
}

QCoro::Task<> DaemonApplyChain::idle() {
    if (m_running)
        co_await qCoro(this, &DaemonApplyChain::drained);
}

} // namespace korvel
