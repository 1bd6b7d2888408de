/*
 * Builds two notifiers for the pending clipboard entries: one for the source URLs already
 * accepted, over the extraction history and the database, and one for the keep-after-download
 * choice, over the shared preferences.
 */
#include "features/downloads/presentation/pending_extraction_history_providers.h"

#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/presentation/pending_extraction_history.h"
#include "features/downloads/data/database_accepted_source_urls.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/extraction/wiring/extraction_history_providers.h"

namespace korvel {

const Provider<AcceptedClipboardSourceUrlsNotifier> acceptedClipboardSourceUrlsProvider(
    QStringLiteral("acceptedClipboardSourceUrlsProvider"), [](ProviderRef& ref) {
        // The history and the database are both watched, so a replaced database gives a new
        // notifier with an adapter over the new one, not over the old handle.
        return std::make_shared<AcceptedClipboardSourceUrlsNotifier>(
            ref.watchShared(extractionHistoryProvider),
            std::make_shared<DatabaseAcceptedSourceUrls>(ref.watchShared(databaseProvider)));
    });

const Provider<PendingClipboardKeepAfterDownloadNotifier> pendingClipboardKeepAfterDownloadProvider(
    QStringLiteral("pendingClipboardKeepAfterDownloadProvider"), [](ProviderRef& ref) {
        return std::make_shared<PendingClipboardKeepAfterDownloadNotifier>(
            ref.readShared(sharedPreferencesProvider));
    });

} // namespace korvel
