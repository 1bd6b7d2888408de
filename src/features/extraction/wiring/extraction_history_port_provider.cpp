/*
 * Wraps the history notifier in an adapter for code that needs just the history interface. The
 * notifier is watched, so its rebuild brings a new adapter and records do not land in a discarded
 * notifier.
 */
#include "features/extraction/wiring/extraction_history_port_provider.h"

#include "core/providers/provider_container.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "features/extraction/data/extraction_history/notifier_extraction_history.h"

namespace korvel {

const Provider<ExtractionHistory>
    extractionHistoryPortProvider(QStringLiteral("extractionHistoryPortProvider"),
                                  [](ProviderRef& ref) -> std::shared_ptr<ExtractionHistory> {
                                      return std::make_shared<NotifierExtractionHistory>(
                                          ref.watchShared(extractionHistoryProvider));
                                  });

} // namespace korvel
