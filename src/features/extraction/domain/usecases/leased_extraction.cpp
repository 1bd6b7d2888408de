#include "features/extraction/domain/usecases/leased_extraction.h"

#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/extraction/domain/usecases/cookie_leases.h"
#include "features/extraction/domain/usecases/extraction_service.h"

namespace korvel {

LeasedExtraction::LeasedExtraction(Ports ports)
    : m_extraction(requiredPort(std::move(ports.extraction), "LeasedExtraction", "ExtractionService"))
    , m_cookies(requiredPort(std::move(ports.cookies), "LeasedExtraction", "CookieLeases"))
    , m_breakerWait(std::move(ports.breaker), std::move(ports.timers)) {}

QCoro::Task<std::optional<Result<VideoInfo>>> LeasedExtraction::extract(ExtractionRequest request,
                                                                        ContinueTest canContinue) const {
    // Held first: the extraction may outlive whoever asked for it.
    const std::shared_ptr<CookieLeases> cookies = m_cookies;
    const std::shared_ptr<ExtractionService> extraction = m_extraction;
    // Detected once here and carried: the extraction and the media it makes read it.
    if (!request.platform) {
        request.platform = PlatformDetector::detectPlatform(request.url);
    }
    auto waiting = m_breakerWait.wait(request.url, canContinue);
    const bool clear = co_await std::move(waiting);
    if (!clear || !canContinueNow(canContinue)) {
        co_return std::nullopt;
    }
    CookieLease lease;
    try {
        auto leasing = cookies->leaseFor(request.url);
        lease = co_await std::move(leasing);
    } catch (...) {
        // Without cookies the extraction still runs.
        lease = nullptr;
    }
    if (lease) {
        request.cookiesFile = lease->path();
        request.cookiesFileLease = lease;
    }
    request.cookiesFromBrowser = cookies->fromBrowser();
    request.cookiesFromBrowserFallbackChain = cookies->fromBrowserFallbackChain();
    auto extracting = extraction->extract(std::move(request));
    co_return co_await std::move(extracting);
}

} // namespace korvel
