#pragma once

#include "app/engine_starter.h"

namespace korvel {

// The engine library beside the executable, brought up through the bridge.
class NativeEngineStarter final : public EngineStarter {
public:
    QCoro::Task<> start(EngineStartRequest request) override;
    QCoro::Task<> configureTelemetry(EngineStartRequest request) override;
};

} // namespace korvel
