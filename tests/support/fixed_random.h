#pragma once

#include "core/utils/random/random_source.h"

#include <algorithm>

namespace korvel::test {

// Answers every draw with the one value it holds, wrapped into the range
// the draw asks for.
class FixedRandom final : public korvel::RandomSource {
public:
    explicit FixedRandom(int value = 0)
        : value(value) {}
    int below(int bound) override { return value % std::max(bound, 1); }
    int upTo(int bound) override { return value % (std::max(bound, 0) + 1); }

    int value;
};

} // namespace korvel::test
