#pragma once

#include <QString>
#include <QVariantMap>

namespace korvel {

// Usage events, each a name and its properties: what the user saw and did
// and how the application's work went.
class UsageEvents {
public:
    virtual ~UsageEvents() = default;

    virtual void track(const QString& name, const QVariantMap& properties) = 0;
};

} // namespace korvel
