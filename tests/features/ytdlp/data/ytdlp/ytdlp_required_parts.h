#pragma once

#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

#include <memory>

namespace korvel::test {

// What every engine is built with: a closed circuit for every site, recovery
// records that keep nothing and no HTTP recoveries under way.
inline void bindRequiredParts(YtDlpDataSource::Dependencies& deps) {
    deps.circuitBreaker = std::make_shared<CircuitBreakerService>(std::make_shared<SteadyMonotonicClock>());
    deps.recoveryRecords = std::make_shared<YtDlpRecoveryRecords>();
    deps.httpRecovery = std::make_shared<YouTubeHttpRecovery>();
}

} // namespace korvel::test
