#pragma once

#include <QString>

namespace korvel {

// The durable source executions the shell hands on once the home screen is
// there; the shell does not wait for either.
class ShellExecutionRuns {
public:
    virtual ~ShellExecutionRuns() = default;

    // One execution a live probe admitted.
    virtual void run(QString executionId) = 0;
    // Those start-up recovery left runnable.
    virtual void resumeRecovered() = 0;
};

} // namespace korvel
