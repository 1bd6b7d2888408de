#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

enum class SourceLiveWatchProcessOutcome { noWork, scheduled, admitted, terminal, stale };

struct SourceLiveWatchProcessResult {
    SourceLiveWatchProcessOutcome outcome = SourceLiveWatchProcessOutcome::noWork;
    // The execution of the processed item; none for noWork.
    std::optional<QString> executionId;
    bool operator==(const SourceLiveWatchProcessResult&) const = default;
};

// The live watch as the shell's due-work scheduler drives it.
class SourceLiveWatch {
public:
    virtual ~SourceLiveWatch() = default;
    // Processes at most one due item; database errors reach the caller.
    virtual QCoro::Task<SourceLiveWatchProcessResult> processOneDue() = 0;
};

} // namespace korvel
