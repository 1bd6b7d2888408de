/*
 * Forwards engine start and telemetry configuration to the bridge, turning each request into the
 * bridge's startup structure with one shared helper.
 */
#include "app/native_engine_starter.h"

#include "bridge/engine_bridge_startup.h"

namespace korvel {
namespace {

bridge::EngineBridgeStartup bridgeStartup(const EngineStartRequest& request)
{
    // The values are matched by position, so their order must follow the fields of
    // EngineBridgeStartup.
    return {request.executableDir, request.panicDir, request.release, request.crashReportsEnabled, nullptr, {}};
}

} // namespace

QCoro::Task<> NativeEngineStarter::start(EngineStartRequest request)
{
    return bridge::initEngineBridge(bridgeStartup(request));
}

QCoro::Task<> NativeEngineStarter::configureTelemetry(EngineStartRequest request)
{
    return bridge::configureEngineTelemetry(bridgeStartup(request));
}

} // namespace korvel
