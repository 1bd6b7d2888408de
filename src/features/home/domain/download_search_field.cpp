#include "features/home/domain/download_search_field.h"

namespace korvel {

DownloadSearchFieldConfig downloadSearchFieldConfig(Brand brand, bool playlistRoot, const QString& filterSearchText)
{
    DownloadSearchFieldConfig config;
    const bool history = BrandConfig::resolve(brand).listsDownloadsAsHistory();
    config.hintKey = playlistRoot ? QStringLiteral("home.playlistSearchPlaceholder")
                     : history    ? QStringLiteral("common.search")
                                  : QStringLiteral("home.searchPlaceholder");
    config.alwaysExpanded = (history && !playlistRoot) || !filterSearchText.isEmpty();
    const bool narrow = brand == Brand::murello || history;
    config.expandedWidth = narrow ? 210 : 320;
    config.height = brand == Brand::murello ? 36 : history ? 40 : 38;
    return config;
}

bool shouldPreserveDownloadSearchInOverflow(Brand brand, bool searchFocused, const QString& filterSearchText,
                                            bool playlistRoot)
{
    return searchFocused || !filterSearchText.isEmpty() ||
           (BrandConfig::resolve(brand).listsDownloadsAsHistory() && !playlistRoot);
}

} // namespace korvel
