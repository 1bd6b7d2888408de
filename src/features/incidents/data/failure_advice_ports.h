#pragma once

#include "features/incidents/domain/feed_advice.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvel {

// Where the advice's diagnostics events go.
class AdviceEvents {
public:
    virtual ~AdviceEvents() = default;
    virtual void track(const QString& event, const QVariantMap& properties) = 0;
};

// The network advice the maker's feed publishes for an error code on this
// application version, as the feed is now.
class PublishedAdvice {
public:
    virtual ~PublishedAdvice() = default;
    virtual std::optional<FeedAdvice> adviceFor(const QString& errorCode) const = 0;
};

} // namespace korvel
