#pragma once

#include "core/providers/state_notifier.h"

namespace korvel {

// A value that any holder of the container may read, watch and replace;
// each replacement with a different value is published.
template <class T>
class StateCell final : public StateNotifier<T> {
public:
    explicit StateCell(T initial = T())
        : StateNotifier<T>(std::move(initial))
    {
    }
    void set(T value) { this->setState(std::move(value)); }
};

} // namespace korvel
