// The download request the companion browser hands over: its inbox object
// and the envelope kept with a download, validated, then planned into a
// yt-dlp run. Capped with -max_len: see fuzz_ytdlp_info.cpp.
#include "features/browser/domain/browser_download_envelope.h"
#include "features/browser/domain/browser_format_error.h"
#include "features/browser/domain/browser_recipe_planner.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;
using namespace korvel::browser;

namespace {

void plan(const BrowserDownloadEnvelope& envelope) {
    (void)BrowserRecipePlanner::qualityKey(envelope);
    (void)BrowserRecipePlanner::formatSelector(envelope);
    (void)BrowserRecipePlanner::retryFormatSelector(envelope);
    (void)BrowserRecipePlanner::resolvedInfoJson(envelope);
    (void)BrowserRecipePlanner::retrySourceUrl(envelope);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json json = parseJsonLenient(fuzz::bytesOf(data, size));
    if (!json.is_object())
        return 0;
    try {
        plan(BrowserDownloadEnvelope::fromInboxJson(json, QStringLiteral("handoff-1")));
    } catch (const BrowserFormatError&) {
    }
    for (const int version : {2, 3}) {
        try {
            plan(BrowserDownloadEnvelope::fromJson(json, std::nullopt, version));
        } catch (const BrowserFormatError&) {
        }
    }
    return 0;
}
