#pragma once

#include <QCoroTask>

namespace korvel {

// The native engine's running downloads and its end, as the work measurement
// and the quit see them.
class ShellNativeEngine {
public:
    virtual ~ShellNativeEngine() = default;

    virtual QCoro::Task<int> activeDownloads() = 0;
    // True when the engine stopped in time.
    virtual QCoro::Task<bool> shutdown() = 0;
};

} // namespace korvel
