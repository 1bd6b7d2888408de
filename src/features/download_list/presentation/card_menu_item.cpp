/*
 * Compares two menu entries member by member, nested children included.
 */
#include "features/download_list/presentation/card_menu_item.h"

namespace korvel {

bool CardMenuItem::operator==(const CardMenuItem&) const = default;

} // namespace korvel
