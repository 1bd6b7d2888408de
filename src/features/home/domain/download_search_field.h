#pragma once

#include "core/config/brand_config.h"

#include <QString>

namespace korvel {

// How the manager's search field is set up: its hint, whether it stays
// open, and its size open and as the square button it folds into.
struct DownloadSearchFieldConfig {
    QString hintKey;
    bool alwaysExpanded = false;
    int expandedWidth = 0;
    int height = 0;
    int darkIconSize = 18; // the search glyph's size in the dark theme

    bool operator==(const DownloadSearchFieldConfig&) const = default;
};

// `filterSearchText` is the search the filter holds; a search in force keeps
// the field open in every brand, so the user always sees what narrows the list.
DownloadSearchFieldConfig downloadSearchFieldConfig(Brand brand, bool playlistRoot, const QString& filterSearchText);

// Whether a toolbar too narrow for its controls keeps its leading edge, where
// the search sits, in view rather than its trailing controls.
bool shouldPreserveDownloadSearchInOverflow(Brand brand, bool searchFocused, const QString& filterSearchText,
                                            bool playlistRoot);

} // namespace korvel
