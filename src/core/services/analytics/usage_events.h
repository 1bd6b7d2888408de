#pragma once

#include "core/providers/provider.h"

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

// Where a process runs without its analytics: the events are dropped.
class NoUsageEvents final : public UsageEvents, public InertPort {
public:
    void track(const QString&, const QVariantMap&) override {}
};

} // namespace korvel
