#pragma once

#include <QCoroTask>
#include <memory>

namespace korvel {

class SourceProbeCoordinatorFactory;

// The browse adapters the picker probes and pages through.
class SourcePickerProbes {
public:
    virtual ~SourcePickerProbes() = default;

    // Waits for the adapters; none when they cannot be built.
    virtual QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> factory() = 0;
    // Drops the adapters, so the next read builds them with the current cookies.
    virtual void invalidate() = 0;
};

} // namespace korvel
