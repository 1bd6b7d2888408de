#pragma once

#include "core/providers/provider.h"

namespace korvel {

class GalleryDlDataSource;

// The one gallery-dl data source: extraction remembers the items that the
// gallery downloads then fetch directly.
extern const Provider<GalleryDlDataSource> galleryDlDataSourceProvider;

} // namespace korvel
