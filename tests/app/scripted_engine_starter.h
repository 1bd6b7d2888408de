#pragma once

#include "app/engine_starter.h"

#include <QList>
#include <optional>
#include <stdexcept>

namespace korvel::test {

// An engine that starts at once, or throws `failure`, and keeps every request.
class ScriptedEngineStarter final : public EngineStarter {
public:
    std::optional<QString> failure;
    QList<EngineStartRequest> started;
    QList<EngineStartRequest> configured;

    QCoro::Task<> start(EngineStartRequest request) override
    {
        started.append(request);
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return;
    }
    QCoro::Task<> configureTelemetry(EngineStartRequest request) override
    {
        configured.append(request);
        co_return;
    }
};

} // namespace korvel::test
