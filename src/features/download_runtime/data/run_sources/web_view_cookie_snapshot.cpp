/*
 * Reads cookies through the snapshot service and replaces its timeout exception with
 * CookieSnapshotTimedOut; another failure is passed on by dataOrThrow.
 */
#include "features/download_runtime/data/run_sources/web_view_cookie_snapshot.h"

#include "core/auth/cookie_snapshot_errors.h"
#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"

namespace korvel {

QCoro::Task<std::optional<QString>>
netscapeOrTimedOut(std::shared_ptr<WebViewCookieSnapshotService> snapshots, QString url) {
    // The shared pointer is a parameter by value, so the coroutine's frame keeps the service alive
    // until the read ends.
    auto reading = snapshots->netscapeForDownloadUrlOrThrow(std::move(url));
    const Caught<std::optional<QString>> read = co_await caught(std::move(reading));
    if (errorIs<WebViewCookieSnapshotTimeoutException>(read.exceptionOrNull()))
        throw CookieSnapshotTimedOut();
    co_return read.dataOrThrow();
}

} // namespace korvel
