#pragma once

namespace korvel {

// Whole numbers drawn at random, for jitter and delays spread out in time.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // From 0 up to, not including, the bound; a bound below 1 counts as 1.
    virtual int below(int bound) = 0;
    // From 0 up to and including the bound.
    virtual int upTo(int bound) = 0;
};

} // namespace korvel
