#pragma once

namespace korvel {

// The home list's batch selection, emptied before a saved file plays.
class ShellBatchSelection {
public:
    virtual ~ShellBatchSelection() = default;

    virtual void clear() = 0;
};

} // namespace korvel
