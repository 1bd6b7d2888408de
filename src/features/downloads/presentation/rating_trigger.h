#pragma once

#include "core/providers/state_notifier.h"

namespace korvel {

// Set once when enough downloads completed for the rating prompt; the home
// screen offers the prompt while it is set.
class RatingTriggerNotifier final : public StateNotifier<bool> {
    Q_OBJECT
public:
    explicit RatingTriggerNotifier(QObject* parent = nullptr)
        : StateNotifier<bool>(false, parent) {}
    void trigger() { setState(true); }
    void clear() { setState(false); }
};

} // namespace korvel
