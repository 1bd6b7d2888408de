#pragma once

#include "core/utils/random/random_source.h"

namespace korvel {

// The process's random numbers: Qt's global generator, seeded by the system.
class SystemRandom final : public RandomSource {
public:
    int below(int bound) override;
    int upTo(int bound) override;
};

} // namespace korvel
