#pragma once

#include "core/providers/provider.h"

namespace korvel {

class ExtractionCookieBrowsers;

// The one record of the process of which browser's cookies served an
// extraction: the extraction writes it, the download start reads it.
extern const Provider<ExtractionCookieBrowsers> extractionCookieBrowsersProvider;

} // namespace korvel
