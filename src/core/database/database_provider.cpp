#include "core/database/database_provider.h"

#include "core/config/app_constants.h"
#include "core/database/app_database.h"
#include "core/database/database_file_locator.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/process/process_environment.h"

namespace korvel {

const Provider<AppDatabase> databaseProvider(QStringLiteral("databaseProvider"), [](ProviderRef& ref) {
    std::shared_ptr<AppDatabase> database = openDatabaseConnection(
        ref.watchShared(pathServiceProvider), AppConstants::databaseName(), processEnvironmentAs<Environment>());
    // Detached tasks may hold the database past the container; disposal ends
    // its file use all the same, before the application's folders go.
    return endedAtDispose(ref, std::move(database), &AppDatabase::shutDown);
});

} // namespace korvel
