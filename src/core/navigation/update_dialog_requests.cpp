/*
 * Defines the provider whose factory makes the object joining requesters to the banner.
 */
#include "core/navigation/update_dialog_requests.h"

namespace korvel {

const Provider<UpdateDialogRequests> updateDialogRequestsProvider(
    QStringLiteral("updateDialogRequestsProvider"), [](ProviderRef&) { return std::make_shared<UpdateDialogRequests>(); });

} // namespace korvel
