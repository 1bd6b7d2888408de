#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_tags_map.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"

namespace korvel {

const Provider<DownloadVaultReservations>
    downloadVaultReservationsProvider(QStringLiteral("downloadVaultReservationsProvider"),
                                      [](ProviderRef&) -> std::shared_ptr<DownloadVaultReservations> {
                                          return std::make_shared<SqlVaultReservations>();
                                      });

const Provider<VaultReservationCheck>
    vaultReservationCheckProvider(QStringLiteral("vaultReservationCheckProvider"),
                                  [](ProviderRef&) -> std::shared_ptr<VaultReservationCheck> {
                                      return std::make_shared<SqlVaultReservations>();
                                  });

const Provider<DownloadLocalDataSource>
    downloadLocalDataSourceProvider(QStringLiteral("downloadLocalDataSourceProvider"), [](ProviderRef& ref) {
        return std::make_shared<DownloadLocalDataSource>(ref.watchShared(databaseProvider),
                                                         ref.watchShared(downloadVaultReservationsProvider));
    });

const Provider<DownloadTagsMapNotifier>
    tagsMapProvider(QStringLiteral("tagsMapProvider"), [](ProviderRef& ref) {
        return std::make_shared<DownloadTagsMapNotifier>(ref.watchShared(databaseProvider));
    });

} // namespace korvel
