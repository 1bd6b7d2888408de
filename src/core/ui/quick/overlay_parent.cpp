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
    return nullptr;
}

} // namespace korvel
