/*
 * Turns the web view's cookies for a URL into a lease file. The snapshot is read first, then old
 * leases are swept, then the new file is written. Only a snapshot time-out leaves as an exception;
 * other failures of the snapshot or the file are logged and give an empty lease.
 */
#include "features/download_runtime/data/run_sources/cookie_lease_writer.h"

#include "core/auth/cookie_snapshot_errors.h"
#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"

#include <stdexcept>

namespace korvel {

CookieLeaseWriter::CookieLeaseWriter(QString folder, std::shared_ptr<const Clock> clock,
                                     std::shared_ptr<CookieSnapshots> snapshots)
    : m_folder(std::move(folder))
    , m_clock(std::move(clock))
    , m_snapshots(std::move(snapshots)) {
    if (!m_clock)
        throw std::invalid_argument("CookieLeaseWriter needs a clock");
    if (!m_snapshots)
        throw std::invalid_argument("CookieLeaseWriter needs the cookie snapshots");
}

WebViewCookieSnapshots::WebViewCookieSnapshots(std::shared_ptr<WebViewCookieSnapshotService> snapshots)
    : m_snapshots(std::move(snapshots)) {
    if (!m_snapshots)
        throw std::invalid_argument("WebViewCookieSnapshots needs the web view's cookie snapshots");
}

QCoro::Task<std::optional<QString>> WebViewCookieSnapshots::netscapeFor(QString url) {
    // The local copy keeps the service alive through the wait, even if this object is destroyed
    // meanwhile.
    const std::shared_ptr<WebViewCookieSnapshotService> snapshots = m_snapshots;
    auto reading = snapshots->netscapeForDownloadUrlOrThrow(std::move(url));
    const Caught<std::optional<QString>> read = co_await caught(std::move(reading));
    // The service's own time-out is translated here because the lease writer recognises only
    // CookieSnapshotTimedOut; other errors are rethrown unchanged by dataOrThrow.
    if (errorIs<WebViewCookieSnapshotTimeoutException>(read.exceptionOrNull()))
        throw CookieSnapshotTimedOut();
    co_return read.dataOrThrow();
}

// Not a coroutine itself: the members are copied during this call, so the returned task holds no
// pointer to the writer.
QCoro::Task<CookieLease> CookieLeaseWriter::lease(QString url) const {
    return written(m_snapshots, std::move(url), m_folder, m_clock);
}

// The lease holds copies of what it needs, so it never reaches back into
// the writer, which may be rebuilt while it runs.
QCoro::Task<CookieLease> CookieLeaseWriter::written(std::shared_ptr<CookieSnapshots> snapshots, QString url,
                                                      QString folder, std::shared_ptr<const Clock> clock) {
    std::optional<QString> text;
    auto reading = snapshots->netscapeFor(std::move(url));
    const Caught<std::optional<QString>> read = co_await caught(std::move(reading));
    // After a failure that is not a time-out, text stays unset and the check below ends with an
    // empty lease.
    if (read.isSuccess())
        text = *read.dataOrNull();
    else if (errorIs<CookieSnapshotTimedOut>(read.exceptionOrNull()))
        std::rethrow_exception(read.exceptionOrNull());
    else
        appLogger().debug(QStringLiteral("Cookie snapshot for a lease failed: ") + errorText(read.exceptionOrNull()));
    // Text of nothing but whitespace counts as no cookies, and the folder is then neither swept
    // nor written to.
    if (!text || text->trimmed().isEmpty())
        co_return CookieLease();
    sweepStaleCookieLeases(folder, clock->now());
    try {
        co_return CookieLease(CookieLeaseFile::create(folder, *text));
    } catch (...) {
        // The error stops here, and the download gets the empty lease below.
        appLogger().warning(QStringLiteral("Cookie lease could not be written: ") +
                            errorText(std::current_exception()));
    }
    co_return CookieLease();
}

} // namespace korvel
