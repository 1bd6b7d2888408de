/*
 * Draws from Qt's shared generator, whose bounded call excludes its limit, hence the added one in
 * upTo.
 */
#include "core/utils/random/system_random.h"

#include <QRandomGenerator>

#include <algorithm>

namespace korvel {

int SystemRandom::below(int bound) {
    return int(QRandomGenerator::global()->bounded(std::max(bound, 1)));
}

int SystemRandom::upTo(int bound) {
    return int(QRandomGenerator::global()->bounded(bound + 1));
}

} // namespace korvel
