/*
 * Brings up the engine library of this build once, at the first call that needs it, and gives out
 * the bridge's one API object. The source object costs nothing to make, since its api() is what
 * triggers the start.
 */
#include "real_engine.h"

#include "support/task_wait.h"
#include "bridge/engine_bridge_startup.h"
#include "bridge/engine_lib.h"

#include <QDir>
#include <QTemporaryDir>

namespace korvel::test {

QString realEnginePanicDir() {
    // Static, so the directory stays until the process ends and the engine can write to it
    // throughout.
    static QTemporaryDir panicRoot;
    return QDir(panicRoot.path()).filePath(QStringLiteral("engine_panics"));
}

bridge::EngineLibApi& realEngine() {
    // The static's initialiser runs once even if threads arrive together. If it throws, the next
    // call tries again.
    static bool started = [] {
        bridge::EngineBridgeStartup startup;
        startup.executableDir = qEnvironmentVariable("KORVEL_BIN_DIR");
        startup.panicDir = realEnginePanicDir();
        startup.release = QStringLiteral("korvel@test");
        waitTask(bridge::initEngineBridge(startup));
        return true;
    }();
    Q_UNUSED(started);
    return bridge::engineApi();
}

namespace {

class RealEngineSource final : public bridge::EngineApiSource {
public:
    bridge::EngineLibApi& api() const override { return realEngine(); }
};

} // namespace

std::shared_ptr<const bridge::EngineApiSource> realEngineSource() {
    return std::make_shared<RealEngineSource>();
}

} // namespace korvel::test
