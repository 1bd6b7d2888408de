#pragma once

#include "core/errors/app_exception.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QSet>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace korvel {

// The parallel-download setting never allows more than this many slots.
inline constexpr int maxParallelDownloadSlots = 10;

int effectiveMaxConcurrent(int maxConcurrentDownloads);

// How long rows of a site wait before the queue looks at them again: an open
// circuit waits out its cooldown plus a second (at least 2 s), a half-open one
// whose probe is already out waits 5 s.
std::optional<std::chrono::seconds> breakerDispatchHold(bool probeInFlight, int remainingSeconds,
                                                        CircuitBreakerState state);

// The queued rows to start now, in queue order: priority, queue position
// (rows without one last), newest first, then list order.
QList<DownloadEntity> selectQueuedDownloadsForDispatch(const QSet<qint64>& daemonOwnedIds,
                                                       const DownloadRecords& rows,
                                                       const std::function<bool(const DownloadEntity&)>& held,
                                                       int limit);

// Machine codes of a saved browser recipe that can no longer start a row;
// the error carries them as its data's "code".
inline const QString browserRecipeMissingCode = QStringLiteral("browser_recipe_missing");
inline const QString browserRecipeInvalidCode = QStringLiteral("browser_recipe_invalid");
AppException browserRecipeMissing();
AppException browserRecipeInvalid();

// Whether a failed start of a queued row means the row can never start, so
// it is failed instead of staying queued. Decided on the error's code: the
// message is for people and may be reworded.
bool shouldTerminallyFailQueuedStart(const std::exception_ptr& error);

} // namespace korvel
