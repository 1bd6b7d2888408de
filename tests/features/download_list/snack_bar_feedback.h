#pragma once

#include "features/download_list/presentation/download_feedback.h"
#include "support/fixed_snack_bar_host.h"

#include <memory>

namespace korvel::test {

// The list's toasts on `bar`; without one they show nothing, as in a window
// that has no snack bar.
inline DownloadFeedback feedbackOn(AppSnackBar* bar = nullptr) {
    return DownloadFeedback(std::make_shared<FixedSnackBarHost>(bar));
}

} // namespace korvel::test
