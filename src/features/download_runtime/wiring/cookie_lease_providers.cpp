#include "features/download_runtime/wiring/cookie_lease_providers.h"

#include "core/auth/cookie_lease_file.h"
#include "core/auth/cookie_snapshot_errors.h"
#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"
#include "features/download_runtime/domain/runtime/download_start_plan_ports.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

constexpr std::chrono::hours kStaleLeaseAge{24};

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
            appLogger().debug(QStringLiteral("Cookie snapshot for a lease failed: ") + errorText(read.exceptionOrNull()));
    }
    if (!text || text->trimmed().isEmpty())
        co_return CookieLease();
    sweepStaleCookieLeases(folder, clock->now());
    try {
        co_return CookieLease(CookieLeaseFile::create(folder, *text));
    } catch (...) {
        appLogger().warning(QStringLiteral("Cookie lease could not be written: ") + errorText(std::current_exception()));
    }
    co_return CookieLease();
}

// The web view's cookies for the URL; a copy that overran its time is
// reported as CookieSnapshotTimedOut.
QCoro::Task<std::optional<QString>> netscapeOrTimedOut(std::shared_ptr<WebViewCookieSnapshotService> snapshots,
                                                       QString url) {
    auto reading = snapshots->netscapeForDownloadUrlOrThrow(std::move(url));
    const Caught<std::optional<QString>> read = co_await caught(std::move(reading));
    if (errorIs<WebViewCookieSnapshotTimeoutException>(read.exceptionOrNull()))
        throw CookieSnapshotTimedOut();
    co_return read.dataOrThrow();
}

// A fresh lease of the web view's cookies; this build reads no browser profile.
class LeasedPlanCookies final : public DownloadPlanCookies {
public:
    explicit LeasedPlanCookies(CookieLeaseEntries leases)
        : m_leases(std::move(leases)) {}
    QCoro::Task<CookieLease> cookiesFileForUrl(QString url) const override {
        return takeCookieLease(m_leases, std::move(url));
    }
    std::optional<QString> cookiesFromBrowser() const override { return std::nullopt; }

private:
    CookieLeaseEntries m_leases;
};

// How the download launcher's restarted rows sign in, over the leases here.
class LeasedPlanCookiesPart final : public LinkedPart<DownloadPlanCookies> {
public:
    std::shared_ptr<DownloadPlanCookies> build(ProviderRef& ref) const override {
        return std::make_shared<LeasedPlanCookies>(CookieLeaseEntries(ref.container(), cookiesFileForUrlProvider));
    }
};

const LeasedPlanCookiesPart leasedPlanCookiesPart;

} // namespace

const Provider<QString> cookieLeaseDirectoryProvider(QStringLiteral("cookieLeaseDirectoryProvider"), [](ProviderRef& ref) {
    return std::make_shared<QString>(cookieFolderUnder(ref.read(pathServiceProvider).applicationSupportDirectory()));
});

const Provider<CookieSnapshotForUrl> cookieSnapshotForUrlProvider(
    QStringLiteral("cookieSnapshotForUrlProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<WebViewCookieSnapshotService> snapshots =
            ref.watchShared(webViewCookieSnapshotServiceProvider);
        return std::make_shared<CookieSnapshotForUrl>(
            [snapshots](QString url) { return netscapeOrTimedOut(snapshots, std::move(url)); });
    });

const ProviderFamily<AsyncValue<CookieLease>, QString> cookiesFileForUrlProvider(
    QStringLiteral("cookiesFileForUrlProvider"), [](ProviderRef& ref, const QString& url) {
        return std::make_shared<AsyncValue<CookieLease>>(leaseCookiesFor(ref.read(cookieSnapshotForUrlProvider),
                                                                          ref.read(cookieLeaseDirectoryProvider),
                                                                          ref.readShared(clockProvider), url));
    });

QCoro::Task<CookieLease> takeCookieLease(ProviderContainer& container, QString url) {
    return takeCookieLease(CookieLeaseEntries(container, cookiesFileForUrlProvider), std::move(url));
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
        std::chrono::duration_cast<std::chrono::milliseconds>((now - kStaleLeaseAge).time_since_epoch()).count());
    const QFileInfoList entries = QDir(folder).entryInfoList({QLatin1String(CookieLeaseFile::kPrefix) + QLatin1Char('*')},
                                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && entry.isFile() && entry.lastModified() < cutoff)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace korvel
