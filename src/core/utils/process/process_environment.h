#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace korvel {

// The process's own environment as the name-to-value map the caller keeps it in.
template <class Map>
Map processEnvironmentAs()
{
    Map environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

} // namespace korvel
