#pragma once

#include <QString>
#include <QVariantMap>

namespace korvel {

// Where the update's screens report what the user saw and did.
class UsageEvents {
public:
    virtual ~UsageEvents() = default;

    virtual void track(const QString& name, const QVariantMap& properties) = 0;
};

} // namespace korvel
