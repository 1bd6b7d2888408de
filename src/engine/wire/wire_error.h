#pragma once

#include <stdexcept>

namespace korvel::wire {

// A buffer that does not hold what its layout promises (short, oversized
// counts, malformed UTF-8).
class WireError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvel::wire
