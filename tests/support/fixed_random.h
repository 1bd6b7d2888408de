#pragma once

#include "core/utils/random/random_source.h"

namespace korvel::test {

// Answers every draw with the one value it holds, whatever the bound.
class FixedRandom final : public korvel::RandomSource {
public:
    explicit FixedRandom(int value = 0)
        : value(value) {}
    int below(int) override { return value; }
    int upTo(int) override { return value; }

    int value;
};

} // namespace korvel::test
