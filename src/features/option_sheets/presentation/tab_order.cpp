/*
 * Restacks an item directly before a sibling, ignoring null, identical or differently parented
 * items.
 */
#include "features/option_sheets/presentation/tab_order.h"

namespace korvel {

void TabOrder::placeBefore(QQuickItem* item, QQuickItem* next) {
    if (item && next && item != next && item->parentItem() && item->parentItem() == next->parentItem())
        item->stackBefore(next);
}

} // namespace korvel
