/*
 * Derives the download fraction and its rounded percentage from a state's byte counters; a total
 * below one byte gives 0.
 */
#include "features/browser/domain/browser_install_state.h"

#include <algorithm>
#include <cmath>

namespace korvel::browser {

double KorvelBrowserInstallState::progress() const {
    if (totalBytes < 1)
        return 0;
    return std::clamp(double(downloadedBytes) / double(totalBytes), 0.0, 1.0);
}

int KorvelBrowserInstallState::percentage() const {
    return int(std::lround(progress() * 100));
}

} // namespace korvel::browser
