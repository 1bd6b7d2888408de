/*
 * Writes a provider's creation failure to the error log, with a placeholder for an empty name and
 * the stack trace taken at logging time.
 */
#include "app/app_provider_observer.h"

#include "core/logging/app_logger.h"

namespace korvel {

void AppProviderObserver::providerDidFail(const ProviderBase& provider, std::exception_ptr error, ProviderContainer&)
{
    const QString name = provider.name().isEmpty() ? QStringLiteral("(unnamed)") : provider.name();
    appLogger().error(QStringLiteral("Provider ") + name + QStringLiteral(" failed"), LogError(error),
                      currentStackTrace());
}

} // namespace korvel
