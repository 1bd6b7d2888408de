#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QUrl>
#include <optional>

namespace korvel {

// A failed YouTube download whose page the browser shows again, so that
// the media the page plays can be downloaded anew.
struct BrowserRecoverySession {
    qint64 downloadId = 0;
    QUrl url;

    bool operator==(const BrowserRecoverySession&) const = default;
};

// One request to show the browser: a page to open in a tab, or none to
// show the browser as it is. The serial tells two requests of one URL apart.
struct BrowserNavigationRequest {
    std::optional<QUrl> url;
    int serial = 0;
    // Set when the page is opened to recover a download: the media panel opens.
    std::optional<BrowserRecoverySession> recovery;

    bool operator==(const BrowserNavigationRequest&) const = default;
};

// The latest request; the browser screen acts on each serial once, also
// the one posted before it was first built.
class BrowserNavigationRequests final : public StateNotifier<BrowserNavigationRequest> {
    Q_OBJECT
public:
    explicit BrowserNavigationRequests(QObject* parent = nullptr)
        : StateNotifier<BrowserNavigationRequest>({}, parent) {}

    void post(std::optional<QUrl> url, std::optional<BrowserRecoverySession> recovery = std::nullopt) {
        setState({std::move(url), state().serial + 1, std::move(recovery)});
    }
};

extern const Provider<BrowserNavigationRequests> browserNavigationRequestsProvider;

} // namespace korvel
