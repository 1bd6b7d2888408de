#include "features/download_runtime/data/run_sources/cookie_leases.h"

#include "core/auth/cookie_snapshot_errors.h"
#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/providers/current_value.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

constexpr std::chrono::hours kStaleLeaseAge{24};

} // namespace

// The snapshot is taken before the first wait, so the entry never reaches
// back into the container.
QCoro::Task<CookieLease> leaseCookiesFor(CookieSnapshotForUrl snapshot, QString folder,
                                         std::shared_ptr<const Clock> clock, QString url) {
    std::optional<QString> text;
    if (snapshot) {
        auto reading = snapshot(url);
        const Caught<std::optional<QString>> read = co_await caught(std::move(reading));
        if (read.isSuccess())
            text = *read.dataOrNull();
        else if (errorIs<CookieSnapshotTimedOut>(read.exceptionOrNull()))
            std::rethrow_exception(read.exceptionOrNull());
        else
            appLogger().debug(QStringLiteral("Cookie snapshot for a lease failed: ") +
                              errorText(read.exceptionOrNull()));
    }
    if (!text || text->trimmed().isEmpty())
        co_return CookieLease();
    sweepStaleCookieLeases(folder, clock->now());
    try {
        co_return CookieLease(CookieLeaseFile::create(folder, *text));
    } catch (...) {
        appLogger().warning(QStringLiteral("Cookie lease could not be written: ") +
                            errorText(std::current_exception()));
    }
    co_return CookieLease();
}

QCoro::Task<CookieLease> takeCookieLease(CookieLeaseEntries leases, QString url) {
    const CurrentValue<AsyncValue<CookieLease>> entry = leases(url);
    entry.invalidate();
    const std::shared_ptr<AsyncValue<CookieLease>> lease = entry();
    entry.invalidate();
    auto waiting = lease->future();
    co_return co_await std::move(waiting);
}

void sweepStaleCookieLeases(const QString& folder, Instant now) {
    const QDateTime cutoff = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>((now - kStaleLeaseAge).time_since_epoch())
            .count());
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QLatin1String(CookieLeaseFile::kPrefix) + QLatin1Char('*')},
                                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && entry.isFile() && entry.lastModified() < cutoff)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace korvel
