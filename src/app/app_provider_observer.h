#pragma once

#include "core/providers/provider_container.h"

namespace korvel {

// Logs every provider whose creation failed.
class AppProviderObserver final : public ProviderObserver {
public:
    void providerDidFail(const ProviderBase& provider, std::exception_ptr error, ProviderContainer& container) override;
};

} // namespace korvel
