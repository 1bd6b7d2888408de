#pragma once

#include "core/providers/provider.h"
#include "features/extraction/domain/extraction/extraction_ports.h"

namespace korvel {

// What the extraction use case is built from: the process's yt-dlp engine
// and circuit breaker.
extern const Provider<ports::YtDlpDataSource> extractionYtDlpProvider;
extern const Provider<ports::CircuitBreakerService> extractionCircuitBreakerProvider;

} // namespace korvel
