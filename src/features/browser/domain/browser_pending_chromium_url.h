#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QString>
#include <optional>

namespace korvel {

// The link that waits for the companion browser, kept until an open of that
// browser delivers it.
class BrowserPendingChromiumUrl final : public StateNotifier<std::optional<QString>> {
    Q_OBJECT
public:
    explicit BrowserPendingChromiumUrl(QObject* parent = nullptr)
        : StateNotifier<std::optional<QString>>(std::nullopt, parent) {}

    void set(std::optional<QString> url) { setState(std::move(url)); }
};

// Defined in the browser's wiring.
extern const Provider<BrowserPendingChromiumUrl> browserPendingChromiumUrlProvider;

} // namespace korvel
