/*
 * Runs one action under a busy flag that is cleared even when the action throws, telling a
 * callback when the flag changes.
 */
#include "features/url_intake/presentation/hero_download_admission.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"

#include <exception>

namespace korvel {

QCoro::Task<> HeroDownloadAdmission::run(std::function<QCoro::Task<>()> action, std::function<void()> onChanged) {
    if (m_busy) {
        appLogger().warning(QStringLiteral("[Intake] Header start dropped: the previous one still runs"));
        co_return;
    }
    const Lifetime life(m_scope);
    m_busy = true;
    if (onChanged) {
        onChanged();
    }
    const Caught<void> ran = co_await caught(action());
    if (life) {
        m_busy = false;
        if (onChanged) {
            onChanged();
        }
    }
    // Rethrown last, so a living admission accepts new starts again by the time the caller sees
    // the failure.
    if (ran.isFailure()) {
        std::rethrow_exception(ran.exceptionOrNull());
    }
}

} // namespace korvel
