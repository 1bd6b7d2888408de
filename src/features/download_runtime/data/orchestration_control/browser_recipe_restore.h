#pragma once

#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_model/domain/services/download_referer_holder.h"

#include <optional>

namespace korvel::browser {
struct BrowserDownloadEnvelope;
struct BrowserSessionCredentials;
} // namespace korvel::browser

namespace korvel {

// What a browser intent's retry runs with: the plan, and the browser context
// the media URL is stamped with when its requests need one.
struct BrowserRecipeRestore {
    RetryDownloadPlan plan;
    std::optional<QString> mediaUrl;
    std::optional<SniffContext> sniffContext;
};

// The plan of a retry rebuilt from the recipe the companion browser handed
// over and the intent's credentials, whose Cookie headers have already been
// moved into their cookie text. `retrySelector` asks for the selector that
// refreshes a YouTube recipe's formats. Throws what the planner throws.
BrowserRecipeRestore restoreBrowserRecipePlan(const browser::BrowserDownloadEnvelope& envelope,
                                              const std::optional<browser::BrowserSessionCredentials>& credentials,
                                              const std::optional<RetryDownloadPlan>& plan, bool retrySelector);

} // namespace korvel
