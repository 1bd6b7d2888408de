/*
 * Defines how two of the pending-history notifiers are made from their providers. The
 * accepted-URLs notifier gets the extraction history and a function that starts a database watch
 * for a set of URLs; the keep-after-download notifier gets the shared preferences.
 */
#include "features/downloads/presentation/pending_extraction_history_providers.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/presentation/accepted_source_urls_watch.h"
#include "features/downloads/presentation/pending_extraction_history.h"
#include "features/ytdlp/data/extraction_history/extraction_history_providers.h"

namespace korvel {

// No playlist or source execution accepts clipboard URLs in this build, so
// the history's URLs are never looked up.
const Provider<AcceptedClipboardSourceUrlsNotifier> acceptedClipboardSourceUrlsProvider(
    QStringLiteral("acceptedClipboardSourceUrlsProvider"), [](ProviderRef& ref) {
        // Held weakly so that the function stored in the notifier does not keep the database open
        // by itself.
        const std::weak_ptr<AppDatabase> database = ref.watchShared(databaseProvider);
        AcceptedClipboardSourceUrlsNotifier::Watch accepted =
            [database](QSet<QString> urls, std::function<void(QSet<QString>)> onAccepted) {
                // Locked anew at each call, which keeps the database alive while the watch is set
                // up. Once it is gone, the caller gets an empty handle and onAccepted is not
                // called.
                const auto db = database.lock();
                return db ? watchAcceptedSourceUrls(*db, std::move(urls), std::move(onAccepted))
                          : std::shared_ptr<void>();
            };
        return std::make_shared<AcceptedClipboardSourceUrlsNotifier>(
            ref.watchShared(extractionHistoryProvider), std::move(accepted));
    });

const Provider<PendingClipboardKeepAfterDownloadNotifier> pendingClipboardKeepAfterDownloadProvider(
    QStringLiteral("pendingClipboardKeepAfterDownloadProvider"), [](ProviderRef& ref) {
        return std::make_shared<PendingClipboardKeepAfterDownloadNotifier>(
            ref.readShared(sharedPreferencesProvider));
    });

} // namespace korvel
