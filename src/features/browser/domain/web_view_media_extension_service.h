#pragma once

#include "core/auth/site_domains.h"
#include "core/utils/json.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace korvel {

// What the page agent reported finding on a page.
struct WebViewMediaAgentCatalogStatus {
    int count = 0;
    // Without its fragment.
    QUrl pageUrl;
};

// The page side of the bridge between the page agent and the application.
//
// The bridge runs in two worlds. The page's own world gets only what holds
// no secret: the frozen adapter policy and download defaults. The
// application's isolated world, which no page script can reach, holds the
// channel and the tab's bridge token, listens for the agent's events (which
// cross between worlds as DOM events with a text detail) and forwards them
// stamped with the token. A page that wrapped its own JSON or listener
// functions before injection reads nothing from it.
class WebViewMediaExtensionService final {
public:
    static constexpr int maxRequestCharacters = 278528;
    static constexpr int maxStatusBytes = 4096;
    static constexpr int maxStatusCount = 512;
    static constexpr int gestureWindowMs = 3000;

    // The script for the application's world, after the channel's client
    // script: it forwards requests and statuses to the two handlers and
    // answers the agent's readiness probe. Installed once per page; it ends
    // in whether the page is one the agent may work on.
    static QString hostActivationScript(const QString& bridgeToken, const SiteDomains& domains = {});
    // The script for the page's own world: the policy and the defaults,
    // frozen, on the same page gate.
    static QString hostPageScript(const SiteDomains& domains = {});

    // A status as the bridge forwarded it (text or decoded), checked against
    // the tab's token; none when refused.
    static std::optional<WebViewMediaAgentCatalogStatus> parseCatalogStatus(const QString& message,
                                                                           const std::optional<QString>& bridgeToken);
    static std::optional<WebViewMediaAgentCatalogStatus> parseCatalogStatus(const Json& message,
                                                                           const std::optional<QString>& bridgeToken);
};

} // namespace korvel
