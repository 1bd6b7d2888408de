#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QUrl>
#include <optional>

namespace korvel {

// One request to show the browser: a page to open in a tab, or none to
// show the browser as it is. The serial tells two requests of one URL apart.
struct BrowserNavigationRequest {
    std::optional<QUrl> url;
    int serial = 0;

    bool operator==(const BrowserNavigationRequest&) const = default;
};

// The latest request; the browser screen acts on each serial once, also
// the one posted before it was first built.
class BrowserNavigationRequests final : public StateNotifier<BrowserNavigationRequest> {
    Q_OBJECT
public:
    explicit BrowserNavigationRequests(QObject* parent = nullptr)
        : StateNotifier<BrowserNavigationRequest>({}, parent) {}

    void post(std::optional<QUrl> url) { setState({std::move(url), state().serial + 1}); }
};

extern const Provider<BrowserNavigationRequests> browserNavigationRequestsProvider;

} // namespace korvel
