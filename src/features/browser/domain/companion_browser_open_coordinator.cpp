/*
 * Opens a page in the installed companion browser, or leaves the link pending and shows the
 * fallback. Whichever way the fallback is reached, it is opened without an address.
 */
#include "features/browser/domain/companion_browser_open_coordinator.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/browser/domain/browser_pending_chromium_url.h"
#include "features/browser/domain/web_address.h"
#include "features/browser/domain/korvel_browser_install_controls.h"

namespace korvel::browser {

CompanionBrowserOpenCoordinator::CompanionBrowserOpenCoordinator(
    std::shared_ptr<KorvelBrowserInstallControls> controls, std::shared_ptr<BrowserPendingChromiumUrl> pending,
    std::shared_ptr<BrowserOpenCoordinator> fallback)
    : m_controls(requiredPort(std::move(controls), "CompanionBrowserOpenCoordinator", "install controls"))
    , m_pending(requiredPort(std::move(pending), "CompanionBrowserOpenCoordinator", "pending link"))
    , m_fallback(requiredPort(std::move(fallback), "CompanionBrowserOpenCoordinator", "fallback")) {}

QCoro::Task<BrowserOpenResult> CompanionBrowserOpenCoordinator::open(std::optional<QString> url) {
    // These copies live in the coroutine, so the three objects outlast its suspensions even if the
    // coordinator is destroyed meanwhile.
    const std::shared_ptr<KorvelBrowserInstallControls> controls = m_controls;
    const std::shared_ptr<BrowserPendingChromiumUrl> pending = m_pending;
    const std::shared_ptr<BrowserOpenCoordinator> fallback = m_fallback;
    const std::optional<QUrl> address = url ? WebAddress::normalize(*url) : std::nullopt;
    // Text that is no web address never reaches the companion browser.
    if (url && !address) {
        auto showing = fallback->open(std::nullopt);
        co_await std::move(showing);
        co_return BrowserOpenResult::chromiumForkUnavailable;
    }
    const std::optional<QString> page =
        address ? std::optional<QString>(address->toString(QUrl::FullyEncoded)) : std::nullopt;
    auto opening = controls->openIfInstalled(page);
    // A thrown failure becomes a result here, which keeps "failed to start" apart from the plain
    // false of "not installed".
    const auto opened = co_await caught(std::move(opening));
    if (opened.isSuccess() && opened.dataOrThrow())
        co_return BrowserOpenResult::chromiumForkOpened;
    // The link is set before the fallback opens, so it is already waiting when that comes forward.
    // Opening without an address leaves an earlier pending link alone.
    if (page)
        pending->set(page);
    if (!opened.isSuccess()) {
        appLogger().warning(QStringLiteral("[Browser] The companion browser did not open"));
        // The refresh is not awaited, so the fallback needn't wait for it.
        detach(controls->refresh(), controls.get());
    }
    auto showing = fallback->open(std::nullopt);
    co_await std::move(showing);
    // A false answer ends as unavailable, a thrown one as failed.
    co_return opened.isSuccess() ? BrowserOpenResult::chromiumForkUnavailable : BrowserOpenResult::chromiumForkFailed;
}

} // namespace korvel::browser
