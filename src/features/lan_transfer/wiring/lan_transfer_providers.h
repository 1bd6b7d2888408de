#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace korvel {

class LanTransferService;

// The transfer service, when one is part of the build; this application has none.
struct LanTransferServiceSlot {
    std::shared_ptr<LanTransferService> service;
};

extern const Provider<LanTransferServiceSlot> lanTransferServiceProvider;
// Running transfer sessions: 0 without a service.
extern const Provider<int> lanActiveSessionCountProvider;

} // namespace korvel
