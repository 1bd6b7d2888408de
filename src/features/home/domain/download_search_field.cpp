#include "features/home/domain/download_search_field.h"

namespace korvel {

DownloadSearchFieldConfig downloadSearchFieldConfig(Brand brand, bool playlistRoot, const QString& filterSearchText)
{
    DownloadSearchFieldConfig config;
    const bool dunvale = brand == Brand::dunvale;
    config.hintKey = playlistRoot ? QStringLiteral("home.playlistSearchPlaceholder")
                     : dunvale    ? QStringLiteral("common.search")
                                  : QStringLiteral("home.searchPlaceholder");
    config.alwaysExpanded = (dunvale && !playlistRoot) || !filterSearchText.isEmpty();
    const bool narrow = brand == Brand::murello || dunvale;
    config.expandedWidth = narrow ? 210 : 320;
    config.height = brand == Brand::murello ? 36 : dunvale ? 40 : 38;
    return config;
}

bool shouldPreserveDownloadSearchInOverflow(Brand brand, bool searchFocused, const QString& filterSearchText,
                                            bool playlistRoot)
{
    return searchFocused || !filterSearchText.isEmpty() || (brand == Brand::dunvale && !playlistRoot);
}

} // namespace korvel
