#pragma once

#include <QByteArray>

namespace korvel {

// Tells when what a run has printed is already all its caller waits for,
// so that the caller need not wait for the process to end as well.
class ProcessAnswer {
public:
    virtual ~ProcessAnswer() = default;
    // `stdoutSoFar` is all of standard output read until now.
    virtual bool complete(const QByteArray& stdoutSoFar) const = 0;
};

} // namespace korvel
