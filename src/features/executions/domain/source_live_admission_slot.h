#pragma once

#include <QString>
#include <functional>

namespace korvel {

// Where the live watch hands an execution whose stream can be downloaded;
// the shell fills it with its resume of admitted executions.
struct SourceLiveAdmissionSlot {
    std::function<void(const QString& executionId)> admit;
};

} // namespace korvel
