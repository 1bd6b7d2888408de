#include "features/url_intake/presentation/hero_download_admission.h"

#include "core/logging/app_logger.h"

#include <exception>

namespace korvel {

QCoro::Task<> HeroDownloadAdmission::run(std::function<QCoro::Task<>()> action, std::function<void()> onChanged) {
    if (m_busy) {
        appLogger().warning(QStringLiteral("[Intake] Header start dropped: the previous one still runs"));
        co_return;
    }
    m_busy = true;
    if (onChanged) {
        onChanged();
    }
    std::exception_ptr error;
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    m_busy = false;
    if (onChanged) {
        onChanged();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace korvel
