#pragma once

#include "core/providers/provider.h"

namespace korvel {

class ExtractionHistory;

// The extraction history as the download road records into it: the history
// the home screen lists, rebuilt with it.
extern const Provider<ExtractionHistory> extractionHistoryPortProvider;

} // namespace korvel
