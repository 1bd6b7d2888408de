#pragma once

#include "features/download_runtime/domain/runtime/stored_download_rows.h"

#include <memory>

namespace korvel {

class DownloadQueueStore;

// The rows of the queue's store, read whole by id.
std::shared_ptr<StoredDownloadRows> storedRowsOf(std::shared_ptr<DownloadQueueStore> store);

} // namespace korvel
