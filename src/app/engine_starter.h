#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// What the engine needs to start.
struct EngineStartRequest {
    QString executableDir;
    QString libraryPath;
    QString panicDir;
    QString release; // brand id "@" version
    bool crashReportsEnabled = true;
};

// The native engine as the start-up brings it up.
class EngineStarter {
public:
    virtual ~EngineStarter() = default;
    // Loads and starts the engine; throws what stops it.
    virtual QCoro::Task<> start(EngineStartRequest request) = 0;
    // Sets up the engine's panic capture again for a changed crash-report switch.
    virtual QCoro::Task<> configureTelemetry(EngineStartRequest request) = 0;
};

} // namespace korvel
