#pragma once

#include "features/following/domain/following_download_intake.h"

namespace korvel {

// The automatic download entry the shell installs once its first frame shows.
class FollowingAutoAdmissions {
public:
    virtual ~FollowingAutoAdmissions() = default;
    // The entry in place now; empty before the shell installed one or after it withdrew it.
    virtual FollowingAutoAdmission installed() const = 0;
};

} // namespace korvel
