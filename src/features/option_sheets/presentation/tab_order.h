#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Tab walks the items of a scene in the order of their parents' children.
// A dialog adds its header after its content; this puts it back in reading
// order without touching the layout.
class TabOrder final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Moves `item` before its sibling `next`; nothing when they are not siblings.
    Q_INVOKABLE static void placeBefore(QQuickItem* item, QQuickItem* next);
};

} // namespace korvel
