#pragma once

namespace korvel {

// Ends this process; returns only where a test stands in for it.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;

    virtual void exit(int code) = 0;
};

// The process ends at once through hardExit.
class HardProcessExit final : public ProcessExit {
public:
    void exit(int code) override;
};

} // namespace korvel
