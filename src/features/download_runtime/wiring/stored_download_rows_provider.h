#pragma once

#include "core/providers/provider.h"

namespace korvel {

class StoredDownloadRows;

// Downloads' rows read whole from the downloads table, for the views that
// show or export their long texts.
extern const Provider<StoredDownloadRows> storedDownloadRowsProvider;

} // namespace korvel
