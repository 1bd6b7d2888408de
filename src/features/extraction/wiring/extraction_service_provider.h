#pragma once

#include "core/providers/provider.h"

namespace korvel {

class ExtractionService;

// Extraction as the download road asks for it: the one use case, with the
// store of recent extractions; rebuilt with the use case.
extern const Provider<ExtractionService> extractionServiceProvider;

} // namespace korvel
