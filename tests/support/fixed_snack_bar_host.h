#pragma once

#include "core/ui/snack_bar_host.h"

namespace korvel::test {

// A window whose snack bar is the one given, or a window without one.
struct FixedSnackBarHost final : SnackBarHost {
    explicit FixedSnackBarHost(AppSnackBar* bar = nullptr)
        : bar(bar) {}
    AppSnackBar* snackBar() const override { return bar; }
    AppSnackBar* bar;
};

} // namespace korvel::test
