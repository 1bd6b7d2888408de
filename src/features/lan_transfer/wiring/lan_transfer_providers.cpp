/*
 * Supplies an empty service slot and derives the number of active sessions from it, so that the
 * count has a value, 0, even while the slot holds no service to ask.
 */
#include "features/lan_transfer/wiring/lan_transfer_providers.h"

#include "core/providers/provider_container.h"
#include "features/lan_transfer/presentation/lan_transfer_service.h"

namespace korvel {

const Provider<LanTransferServiceSlot> lanTransferServiceProvider(QStringLiteral("lanTransferServiceProvider"),
                                                                  [](ProviderRef&) { return LanTransferServiceSlot{}; });

const Provider<int> lanActiveSessionCountProvider(QStringLiteral("lanActiveSessionCountProvider"), [](ProviderRef& ref) {
    const std::shared_ptr<LanTransferService>& service = ref.watch(lanTransferServiceProvider).service;
    return service ? service->activeSessionCount() : 0;
});

} // namespace korvel
