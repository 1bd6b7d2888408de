#include "features/download_runtime/wiring/stored_download_rows_provider.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/queue_store_rows.h"
#include "features/download_runtime/wiring/download_queue_providers.h"

namespace korvel {

const Provider<StoredDownloadRows>
    storedDownloadRowsProvider(QStringLiteral("storedDownloadRowsProvider"), [](ProviderRef& ref) {
        return storedRowsOf(ref.watchShared(downloadQueueStoreProvider));
    });

} // namespace korvel
