#pragma once

#include <functional>

namespace korvel {

// Asked again before every expensive step of a run; false abandons it.
using ContinueTest = std::function<bool()>;
inline bool canContinueNow(const ContinueTest& canContinue) {
    return !canContinue || canContinue();
}

} // namespace korvel
