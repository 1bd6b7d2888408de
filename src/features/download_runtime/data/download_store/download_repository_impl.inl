#pragma once

// Template bodies of DownloadRepositoryImpl; included by its header only.

#include "core/errors/result.h"
#include "core/platform/timer_source.h"

namespace korvel {

template <class T>
QCoro::Task<T> DownloadRepositoryImpl::withTransientSqliteRetry(QString label,
                                                                std::function<QCoro::Task<T>()> action) {
    // The retries must finish even when the provider drops this repository meanwhile.
    auto self = shared_from_this();
    for (size_t retry = 0;; ++retry) {
        auto attempt = runCatching(action);
        Caught<T> attempted = co_await std::move(attempt);
        if (attempted.isSuccess()) {
            if constexpr (std::is_void_v<T>) {
                co_return;
            } else {
                co_return std::move(attempted).dataOrThrow();
            }
        }
        const std::exception_ptr error = attempted.exceptionOrNull();
        if (retry >= kTransientRetryDelaysMs.size() || !isTransientSqliteOpenOrLockError(error))
            std::rethrow_exception(error);
        const int delayMs = kTransientRetryDelaysMs[retry];
        self->warn(
            QStringLiteral("SQLite transient failure during %1; retrying in %2ms (attempt %3/%4). Error: %5")
                .arg(label)
                .arg(delayMs)
                .arg(retry + 1)
                .arg(kTransientRetryDelaysMs.size())
                .arg(errorText(error)));
        co_await self->m_deps.timers->delay(std::chrono::milliseconds(delayMs));
    }
}

} // namespace korvel
