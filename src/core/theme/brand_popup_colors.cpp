/*
 * Keeps one constant colour table per brand and returns, through byBrand, a reference to the one
 * that matches. The tables are filled at compile time, and nothing here changes them.
 */
#include "core/theme/brand_popup_colors.h"

namespace korvel {

namespace {

// Values go to the fields by position, and since the fields share one type, reordering the struct
// would shift colours without a compile error.
constexpr BrandPopupColors korvelColors{0xFF121214, 0xFF1A1B20, 0xFF24252C, 0xFF3B3C45, 0xFFF7F4F5,
                                        0xFFC5BEC5, 0xFF8E8790, 0xFF24252C, 0xFF4ADE80, 0xFFFBBF24,
                                        0xFFF87171, 0xFF8D021F, 0xFF8D021F};
constexpr BrandPopupColors murelloColors{0xFF0E1B2C, 0xFF1A2A40, 0xFF243752, 0xFF38506A, 0xFFF0F6FA,
                                         0xFFB7C6D7, 0xFF7F91A6, 0xFF243752, 0xFF5EEAD4, 0xFFFCD34D,
                                         0xFFFB7185, 0xFF0066CC, 0xFF03BEFE};
// Ostrane and Dunvale share one set and the header mark, not the download colour.
constexpr BrandPopupColors ostraneColors{0xFF141414, 0xFF1B1B1C, 0xFF222224, 0xFF3A3A3C, 0xFFEBEBEB,
                                         0xFFB8B8BA, 0xFF8F8F91, 0xFF1B1B1C, 0xFF34D399, 0xFFFBBF24,
                                         0xFFF87171, 0xFF0055B9, 0xFF4EA1FF};
// Starts from the Ostrane set, so an edit there carries over; downloadAction goes from 0xFF0055B9
// to 0xFF8D021F.
constexpr BrandPopupColors dunvaleColors = [] {
    BrandPopupColors colors = ostraneColors;
    colors.downloadAction = 0xFF8D021F;
    return colors;
}();

} // namespace

const BrandPopupColors& brandPopupColors(Brand brand) {
    return byBrand(brand, korvelColors, murelloColors, ostraneColors, dunvaleColors);
}

} // namespace korvel
