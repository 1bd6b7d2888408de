#pragma once

#include "core/providers/provider.h"

namespace korvel {

class LightweightPreviewService;
class UrlPatternService;

// The one classifier of copied text of the process.
extern const Provider<UrlPatternService> urlPatternServiceProvider;
// Light previews from the sites' public endpoints, on a client of its own
// through the application's proxy; KORVEL_PREVIEW_ORIGIN, read when the
// service is made, moves every endpoint to one origin (tests, staging).
extern const Provider<LightweightPreviewService> lightweightPreviewServiceProvider;

} // namespace korvel
