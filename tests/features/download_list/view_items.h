#pragma once

#include "support/quick_scene.h"

#include <QDir>
#include <QQuickItem>
#include <QString>

namespace korvel::test {

// Where the views' screenshots go, for a look by hand.
inline QString shotPath(const QString& name)
{
    const QString folder = QStringLiteral("/tmp/shots/dlist");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace korvel::test
