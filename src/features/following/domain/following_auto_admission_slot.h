#pragma once

#include "features/following/domain/following_download_intake.h"

#include <memory>

namespace korvel {

// The automatic download entry as one installed value: two slots are equal
// only when they hold the very same entry, so an owner can tell whether the
// entry it installed is still the one in place.
struct FollowingAutoAdmissionSlot {
    std::shared_ptr<const FollowingAutoAdmission> entry;
    bool operator==(const FollowingAutoAdmissionSlot&) const = default;
};

} // namespace korvel
