#include "core/ui/quick/overlay_parent.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace korvel {

QQuickItem* overlayParent(QObject* context)
{
    if (auto* item = qobject_cast<QQuickItem*>(context))
        return item->window() ? item->window()->contentItem() : item;
    if (auto* window = qobject_cast<QQuickWindow*>(context))
        return window->contentItem();
    // A popup, a menu among them, is no item: it goes by the item it opens over.
    if (auto* item = context ? context->property("parent").value<QQuickItem*>() : nullptr)
        return overlayParent(item);
    return nullptr;
}

} // namespace korvel
