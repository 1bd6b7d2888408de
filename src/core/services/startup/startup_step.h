#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

namespace korvel {

// One step of the background start-up whose service lives elsewhere. Its
// name is what the log gives when the step fails.
class StartupStep {
public:
    virtual ~StartupStep() = default;
    virtual QString name() const = 0;
    virtual QCoro::Task<> run() = 0;
};

// Takes a failed backend start-up, with what it threw, to crash reporting.
class StartupFailureCapture {
public:
    virtual ~StartupFailureCapture() = default;
    virtual void capture(std::exception_ptr failure) = 0;
};

} // namespace korvel
