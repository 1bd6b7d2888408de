#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadSubmitter;
class LeasedExtraction;

// The download road without dialogs, as durable executions start their items.
extern const Provider<DownloadSubmitter> downloadSubmitterProvider;
// The extraction durable executions run their items with, over the road's
// own extraction, cookies, breaker and timers.
extern const Provider<LeasedExtraction> leasedExtractionProvider;

} // namespace korvel
