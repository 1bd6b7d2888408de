#pragma once

#include "core/utils/json.h"

#include <QCoroTask>

namespace korvel {

// The entry of one kind of child window.
class ChildWindowEntry {
public:
    virtual ~ChildWindowEntry() = default;
    // Runs the window for its decoded arguments.
    virtual QCoro::Task<> open(Json arguments) = 0;
};

} // namespace korvel
