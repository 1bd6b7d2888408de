#include "bridge/engine_bridge_startup.h"

#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib.h"
#include "bridge/native_bridge_abi.h"
#include "core/config/build_info.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"

#include <QDir>
#include <QFileInfo>

namespace korvel::bridge {

namespace {
bool isAlreadyInitialized(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AlreadyInitializedException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A start step whose error says the bridge or manager is already up is a
// restart inside a running process: logged and passed over.
void rethrowUnlessRepeat(const std::exception_ptr& failure, const QString& fatalLine,
                         const QString& repeatLine) {
    if (!failure) {
        return;
    }
    if (!isAlreadyInitialized(failure)) {
        appLogger().fatal(fatalLine, LogError(failure), currentStackTrace());
        std::rethrow_exception(failure);
    }
    appLogger().info(repeatLine);
}

} // namespace

QCoro::Task<> configureEngineTelemetry(EngineBridgeStartup startup) {
    EngineLib& lib = startup.lib ? *startup.lib : EngineLib::instance();
    if (startup.panicDir.isEmpty()) {
        appLogger().warning(QStringLiteral("Engine panic reports are off: there is no support folder"));
        co_return;
    }
    auto configuring = runCatching<void>([&]() -> QCoro::Task<> {
        if (!QDir().mkpath(startup.panicDir)) {
            throw BridgeStateException(
                QStringLiteral("cannot create the engine panic folder %1").arg(startup.panicDir));
        }
        co_await lib.api().initTelemetry(QString(), startup.release, startup.panicDir);
        appLogger().info(
            QStringLiteral("Engine telemetry %1 (panic dir: %2)")
                .arg(startup.crashReportsEnabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                     startup.panicDir));
    });
    const Caught<void> configured = co_await std::move(configuring);
    if (configured.isFailure())
        appLogger().warning(QStringLiteral("Engine telemetry configuration failed (non-critical)"),
                            LogError(configured.exceptionOrNull()));
}

QCoro::Task<> initEngineBridge(EngineBridgeStartup startup) {
    EngineLib& lib = startup.lib ? *startup.lib : EngineLib::instance();
    const QString expected = startup.expectedAbi.isEmpty() ? BuildInfo::buildId() : startup.expectedAbi;

    appLogger().debug(QStringLiteral("Starting the engine bridge"));
    auto loading = runCatching<void>([&]() -> QCoro::Task<> {
        const QString path =
            QDir(startup.executableDir).absoluteFilePath(QString::fromLatin1(kEngineLibraryFileName));
        appLogger().debug(QStringLiteral("Engine library: %1").arg(path));
        if (!QFileInfo(path).isFile()) {
            throw BridgeStateException(QStringLiteral("%1 is missing beside the executable")
                                           .arg(QString::fromLatin1(kEngineLibraryFileName)));
        }
        co_await lib.init(ExternalLibrary::open(path));
        appLogger().info(QStringLiteral("Engine bridge initialized"));
    });
    const Caught<void> loaded = co_await std::move(loading);
    rethrowUnlessRepeat(loaded.exceptionOrNull(), QStringLiteral("Engine bridge failed to initialize"),
                        QStringLiteral("Engine bridge was already initialized"));

    const Caught<void> verified = co_await caught(verifyNativeBridgeAbi(lib.api(), expected));
    if (verified.isFailure()) {
        appLogger().fatal(QStringLiteral("Engine bridge does not match this build"), LogError(verified.exceptionOrNull()),
                          currentStackTrace());
        std::rethrow_exception(verified.exceptionOrNull());
    }

    co_await configureEngineTelemetry(startup);

    auto starting = runCatching<void>([&]() -> QCoro::Task<> {
        co_await lib.api().downloadManagerInit(kMaxConcurrentDownloads);
        appLogger().info(
            QStringLiteral("DownloadManager initialized (max: %1 concurrent)").arg(kMaxConcurrentDownloads));
    });
    const Caught<void> started = co_await std::move(starting);
    rethrowUnlessRepeat(started.exceptionOrNull(), QStringLiteral("Failed to initialize DownloadManager"),
                        QStringLiteral("DownloadManager already initialized (hot restart)"));
}

} // namespace korvel::bridge
