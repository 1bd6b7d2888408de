#pragma once

#include "core/platform/clock.h"

#include <QMap>
#include <QString>
#include <optional>

namespace korvel {

// The lines the crash signals keep in the messages timeline. Adding a line
// whose id exists does nothing; updating merges the given arguments.
class CrashSignalLines {
public:
    using Args = QMap<QString, QString>;
    virtual ~CrashSignalLines() = default;
    virtual void add(const QString& kind, const QString& id, Instant at, const Args& args) = 0;
    virtual void update(const QString& id, const Args& args) = 0;
    virtual std::optional<Args> argsOf(const QString& id) const = 0;
};

} // namespace korvel
