#pragma once

namespace korvel {

class AppSnackBar;

// Where a service finds the snack bar its notices go to: the main window's,
// or none while there is no window.
class SnackBarHost {
public:
    virtual ~SnackBarHost() = default;
    virtual AppSnackBar* snackBar() const = 0;
};

} // namespace korvel
