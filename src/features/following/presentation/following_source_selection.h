#pragma once

#include <QtGlobal>
#include <optional>

namespace korvel {

// The source the Following workspace shows.
class FollowingSourceSelection {
public:
    virtual ~FollowingSourceSelection() = default;
    // Shows the source with this subscription id; none shows all sources.
    virtual void select(std::optional<qint64> subscriptionId) = 0;
};

} // namespace korvel
