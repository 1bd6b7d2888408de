#include "features/downloads/presentation/pending_extraction_history_providers.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/presentation/accepted_source_urls_watch.h"
#include "features/downloads/presentation/pending_extraction_history.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/extraction/data/extraction_history/extraction_history_providers.h"

namespace korvel {

namespace {

// The executions' tables of the database, while it is open; a closed one
// answers nothing.
class DatabaseAcceptedSourceUrls final : public AcceptedSourceUrls {
public:
    explicit DatabaseAcceptedSourceUrls(std::weak_ptr<AppDatabase> database)
        : m_database(std::move(database)) {}
    std::shared_ptr<void> watch(QSet<QString> urls, std::function<void(QSet<QString>)> onAccepted) override {
        const auto db = m_database.lock();
        return db ? watchAcceptedSourceUrls(*db, std::move(urls), std::move(onAccepted))
                  : std::shared_ptr<void>();
    }

private:
    std::weak_ptr<AppDatabase> m_database;
};

} // namespace

const Provider<AcceptedClipboardSourceUrlsNotifier> acceptedClipboardSourceUrlsProvider(
    QStringLiteral("acceptedClipboardSourceUrlsProvider"), [](ProviderRef& ref) {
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
