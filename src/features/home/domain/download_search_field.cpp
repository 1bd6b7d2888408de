/*
 * Derives the search field's hint, size and open state from the brand's traits and the current
 * search.
 */
#include "features/home/domain/download_search_field.h"

namespace korvel {

DownloadSearchFieldConfig downloadSearchFieldConfig(Brand brand, bool playlistRoot, const QString& filterSearchText)
{
    DownloadSearchFieldConfig config;
    const BrandConfig& traits = BrandConfig::resolve(brand);
    const bool history = traits.listsDownloadsAsHistory();
    // The playlist root's hint wins over the history one, whatever the brand.
    config.hintKey = playlistRoot ? QStringLiteral("home.playlistSearchPlaceholder")
                     : history    ? QStringLiteral("common.search")
                                  : QStringLiteral("home.searchPlaceholder");
    config.alwaysExpanded = (history && !playlistRoot) || !filterSearchText.isEmpty();
    const bool slim = traits.usesSlimDownloadSearch();
    // A brand that is both slim and history gets 210 by 36, since slim is tested first for the
    // height.
    config.expandedWidth = slim || history ? 210 : 320;
    config.height = slim ? 36 : history ? 40 : 38;
    config.darkIconSize = traits.enlargesSearchGlyphInDark() ? 20 : 18;
    return config;
}

bool shouldPreserveDownloadSearchInOverflow(Brand brand, bool searchFocused, const QString& filterSearchText,
                                            bool playlistRoot)
{
    // Same conditions as alwaysExpanded, plus focus, so a field being typed in stays in view even
    // while empty.
    return searchFocused || !filterSearchText.isEmpty() ||
           (BrandConfig::resolve(brand).listsDownloadsAsHistory() && !playlistRoot);
}

} // namespace korvel
