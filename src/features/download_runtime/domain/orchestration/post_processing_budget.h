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

// The budgets of a run that none of its attempts changes, worked out once
// from its plan: whether the plan encodes (a recode or an audio extraction)
// and what an encode may take, a base by height raised by a factor per
// second of media, never above four hours.
struct RunBudget {
    bool encodes = false;
    Seconds encode{0};

    // An encoding plan or a phase that recodes the output gets the encode
    // budget; a plain merge or remux the merge watchdog of its bytes.
    Seconds forPhase(std::optional<qint64> mergeBytes, bool recodeOutputPhase) const;
};

RunBudget runBudgetFor(bool extractAudio, bool recodes, std::optional<int> videoHeight,
                       std::optional<Seconds> mediaDuration);

// "45s", "5m", "2h" or "1h 30m".
QString formatDurationForLog(Seconds duration);

} // namespace PostProcessingBudget

} // namespace korvel
