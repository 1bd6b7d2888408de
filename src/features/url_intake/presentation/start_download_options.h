#pragma once

#include "core/network/proxy_url.h"
#include "features/settings/domain/active_preset_state.h"
#include "features/url_intake/domain/classified_link.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// How one start of the home URL flows runs.
struct StartDownloadOptions {
    std::optional<ActivePresetState> presetOverride;
    std::optional<ProxyRouteSnapshot> proxyRoute;
    bool suppressInteractiveFallback = false;
    bool deferPlaylistPrimaryAnalysis = false;
    std::function<void()> onBackgroundExtraction;
    // A background request for this URL: the URL field is neither read nor changed.
    std::optional<QString> backgroundRequestUrl;
    // The field's text as the header's start classified it; taken while the
    // field still holds that text, classified afresh once it holds another.
    std::optional<ClassifiedLink> classified;
};

} // namespace korvel
