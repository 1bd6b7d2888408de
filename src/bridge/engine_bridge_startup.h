#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel::bridge {

class EngineLib;

// The engine library's file name; it is looked for only beside the executable.
inline constexpr const char* kEngineLibraryFileName = "libkorvel_native.so";
inline constexpr uint32_t kMaxConcurrentDownloads = 10;

struct EngineBridgeStartup {
    // Folder of the running executable (QCoreApplication::applicationDirPath()).
    QString executableDir;
    // The engine panic folder; created here, the engine writes its panic
    // reports into it.
    QString panicDir;
    // Brand id, "@" and the application version.
    QString release;
    // Only logged: the engine has no telemetry destination in this build.
    bool crashReportsEnabled = false;
    // The bridge to bring up and the identifier its engine must report;
    // tests replace them.
    EngineLib* lib = nullptr; // null: EngineLib::instance()
    QString expectedAbi;      // empty: this build's identifier
};

// Start-up of the engine bridge: opens the library beside the executable,
// initialises the bridge on it (a repeat whose error says "already
// initialized" is tolerated), verifies the ABI text, configures the engine's
// panic reports (a failure there is only a warning) and starts the download
// manager with at most 10 concurrent downloads. Throws the error that stopped
// it; the caller keeps that as the bridge failure.
QCoro::Task<> initEngineBridge(EngineBridgeStartup startup);

// Creates the panic folder and hands it to the engine's panic capture with
// the release text; logs whether crash reports are on. Never throws: a
// failure (the bridge not up, say) is logged as a warning.
QCoro::Task<> configureEngineTelemetry(EngineBridgeStartup startup);

} // namespace korvel::bridge
