/*
 * Reads the link's query to pick one route, then awaits a single callback or none. The mere
 * presence of an "id" key decides, whatever its value, so a link with both "id" and "url" goes to
 * the hand-off and is never seen by the repeat guard.
 */
#include "core/services/uri_scheme/download_deep_link_dispatcher.h"

#include "core/logging/app_logger.h"
#include "core/utils/url/safe_uri.h"

namespace korvel {

DownloadDeepLinkDispatcher::DownloadDeepLinkDispatcher(HandoffCallback handoff, WebsiteCallback website,
                                                       std::shared_ptr<const Clock> clock)
    : m_handoff(std::move(handoff))
    , m_website(std::move(website))
    , m_guard(std::move(clock))
{
}

QCoro::Task<> DownloadDeepLinkDispatcher::dispatch(Uri uri)
{
    const QueryMapAll query = SafeUriQuery::safeQueryParametersAll(uri);
    const bool handoff = std::any_of(query.begin(), query.end(),
                                     [](const auto& entry) { return entry.first == QLatin1String("id"); });
    if (handoff) {
        if (!m_handoff) {
            appLogger().debug(QStringLiteral("Companion hand-off link ignored: no inbox handler"));
            co_return;
        }
        auto handing = m_handoff(std::move(uri));
        co_await std::move(handing);
        co_return;
    }
    WebsiteDownloadDeepLinkRequest request = WebsiteDownloadDeepLinkRequest::fromUri(uri);
    // The guard is asked first, so a fingerprint is recorded even when no website callback is set.
    // A repeat ends here without a log line.
    if (!m_guard.accept(request.fingerprint) || !m_website)
        co_return;
    auto delivering = m_website(std::move(request));
    co_await std::move(delivering);
}

} // namespace korvel
