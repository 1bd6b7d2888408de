#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"

#include <QString>
#include <optional>

namespace korvel {

// One request to start a row again by its engine.
struct RetryRequest {
    RetryLaunch launch;
    bool applyBackoff = true;
    // Who asked, for the retry source; defaults to `launch.manual`.
    std::optional<bool> askedByUser;
};

// The failure a row's stored error names, or the one its text reads as.
DownloadErrorCode storedFailureCode(const DownloadEntity& row);

// A companion-browser row that failed with one of these codes runs once
// more with the browser's recipe.
bool shouldFallbackBrowserRecipeAfterFailure(const std::optional<QString>& browserIntentId, DownloadErrorCode code);

} // namespace korvel
