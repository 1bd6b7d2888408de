#pragma once

#include "core/network/backend_client.h"
#include "core/platform/clock.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace korvel {

class SingleInstance;

// What the engine needs to start; the starter throws what stops it.
struct EngineStartRequest {
    QString executableDir;
    QString libraryPath;
    QString panicDir;
    QString release; // brand id "@" version
    bool crashReportsEnabled = true;
};
using EngineBridgeStarter = std::function<QCoro::Task<>(EngineStartRequest request)>;
// The entry of a child window, given its decoded arguments.
using ChildWindowEntry = std::function<QCoro::Task<>(const Json& arguments)>;

struct ProcessEntryOptions {
    QStringList arguments;            // without the program name
    QString executableDir;            // where the engine library must lie
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    KnownFolderLookup knownFolders = platformKnownFolder;
    EngineBridgeStarter startEngine;  // none until the engine is available
    // Sets up the engine's panic capture again for a changed crash-report switch.
    EngineBridgeStarter configureEngineTelemetry;
    std::map<QString, ChildWindowEntry> childWindows;
    bool showWindow = true;           // tests render offscreen without showing
    // Where later launches hand over their arguments; none in tests.
    SingleInstance* singleInstance = nullptr;
    // Where the maker's API answers; tests point it at the loopback.
    BackendEndpoint backend;
};

} // namespace korvel
