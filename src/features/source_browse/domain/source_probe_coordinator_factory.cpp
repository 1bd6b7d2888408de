/*
 * Makes coordinators from one classifier, one adapter list and the current proxy, and tells in
 * advance whether a hint can be routed.
 */
#include "features/source_browse/domain/source_probe_coordinator_factory.h"

#include "features/source_browse/domain/source_browse_adapter.h"

#include <algorithm>

namespace korvel {

SourceProbeCoordinatorFactory::SourceProbeCoordinatorFactory(SourceInputClassifier classify,
                                                             SourceBrowseAdapters adapters,
                                                             std::shared_ptr<ProxySource> proxy)
    : m_classify(std::move(classify))
    , m_adapters(std::move(adapters))
    , m_proxy(std::move(proxy)) {}

std::shared_ptr<SourceProbeCoordinator> SourceProbeCoordinatorFactory::create() const {
    // The address is copied into the coordinator, so a later proxy change reaches only
    // coordinators created afterwards.
    std::optional<QString> proxyUrl = m_proxy ? m_proxy->current() : std::nullopt;
    return std::make_shared<SourceProbeCoordinator>(m_classify, m_adapters, std::move(proxyUrl));
}

bool SourceProbeCoordinatorFactory::supportsHint(const SourceInputHint& hint) const {
    // The same test as the coordinator's routing, null check included, so true means a coordinator
    // made here would find an adapter for this same hint.
    return std::any_of(m_adapters.cbegin(), m_adapters.cend(),
                       [&hint](const std::shared_ptr<SourceBrowseAdapter>& adapter) {
                           return adapter && adapter->supports(hint);
                       });
}

} // namespace korvel
