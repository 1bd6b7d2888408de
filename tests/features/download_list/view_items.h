#pragma once

#include <QDir>
#include <QQuickItem>
#include <QString>

namespace korvel::test {

// Searches the visual tree: the views' delegates are not QObject children.
inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Where the views' screenshots go, for a look by hand.
inline QString shotPath(const QString& name)
{
    const QString folder = QStringLiteral("/tmp/shots/dlist");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace korvel::test
