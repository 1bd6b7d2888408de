#include "features/assistant/wiring/assistant_providers.h"

#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/assistant/wiring/backend_assistant_desk.h"

namespace korvel {

const Provider<AssistantDesk> assistantDeskProvider(QStringLiteral("assistantDeskProvider"),
                                                    [](ProviderRef& ref) -> std::shared_ptr<AssistantDesk> {
    return std::make_shared<BackendAssistantDesk>(ref.readShared(backendServiceProvider));
});

} // namespace korvel
