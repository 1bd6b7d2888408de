#pragma once

#include <QCoroTask>
#include <memory>

namespace korvel {

class SourceProbeCoordinatorFactory;

// The source pickers' browse adapters.
class SourceProbes {
public:
    virtual ~SourceProbes() = default;

    // The adapters once the tools are ready, none before: channels and
    // unknown pages are then extracted like single media.
    virtual QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> factory() = 0;
    // Drops the adapters, so the next read builds them with the current cookies.
    virtual void invalidate() = 0;
};

} // namespace korvel
