/*
 * Picks the row sizes by brand. The braces fill the fields in declaration order, so reordering the
 * struct would shift these numbers.
 */
#include "features/download_list/domain/download_list_geometry.h"

namespace korvel {

DownloadListRowGeometry DownloadListRowGeometry::of(Brand brand, bool compact) {
    switch (brand) {
    case Brand::murello: return {80, 104, 62, 250, 36, 18, 14, 4};
    case Brand::dunvale: return compact ? DownloadListRowGeometry{60, 88, 50, 160, 48, 20, 14, 0}
                                        : DownloadListRowGeometry{90, 128, 72, 160, 48, 20, 16, 0};
    case Brand::korvel:
    case Brand::ostrane: break;
    }
    // The remaining brands take the struct's default values.
    return {};
}

} // namespace korvel
