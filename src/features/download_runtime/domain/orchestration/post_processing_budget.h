#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

// How long a stuck post-processing step (merge, remux, recode, audio
// extraction) may make no progress before its run is stopped. The budget
// grows with the data and with the kind of work.
namespace PostProcessingBudget {

using Seconds = std::chrono::seconds;

// The larger of the known bytes and the size of every file under the
// workspace; a listing that fails keeps what it summed so far.
QCoro::Task<qint64> mergeBudgetBytes(qint64 knownBytes, std::optional<QString> workspace);

// One second per whole MiB, between 5 and 45 minutes.
Seconds mergeWatchdogFor(std::optional<qint64> mergeBytes);

// A plain merge or remux gets the merge watchdog; a recode or an audio
// extraction a base by height, raised by a factor per second of media, never
// above four hours.
Seconds resolvePostProcessingTimeout(bool extractAudio, std::optional<qint64> mergeBytes,
                                     const std::optional<QString>& recodeTarget,
                                     std::optional<int> videoHeight, std::optional<Seconds> mediaDuration);

// "45s", "5m", "2h" or "1h 30m".
QString formatDurationForLog(Seconds duration);

} // namespace PostProcessingBudget

} // namespace korvel
