#pragma once

#include "core/network/proxy_url.h"
#include "features/source_browse/domain/source_probe_coordinator.h"

#include <functional>
#include <memory>

namespace korvel {

// Holds the browse adapters in routing order and makes a fresh coordinator
// per browse session. The adapters, with their cursor states and caches,
// are shared by every coordinator it makes.
class SourceProbeCoordinatorFactory final {
public:
    // Without a proxy source every probe goes direct.
    SourceProbeCoordinatorFactory(SourceInputClassifier classify, SourceBrowseAdapters adapters,
                                  std::shared_ptr<ProxySource> proxy = nullptr);

    // Reads the proxy once, for every probe of the new coordinator.
    std::shared_ptr<SourceProbeCoordinator> create() const;
    SourceInputHint classify(const QString& input) const { return m_classify(input); }
    bool supportsHint(const SourceInputHint& hint) const;

private:
    SourceInputClassifier m_classify;
    SourceBrowseAdapters m_adapters;
    std::shared_ptr<ProxySource> m_proxy;
};

} // namespace korvel
