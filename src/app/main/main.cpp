#include "app/native_engine_starter.h"
#include "app/scene_graph_start.h"
#include "app/startup_sequence.h"
#include "core/config/brand_config.h"
#include "core/logging/app_logger.h"
#include "core/network/backend_settings.h"
#include "core/platform/desktop/single_instance.h"
#include "core/platform/freed_memory_release.h"
#include "core/platform/graphics_renderer_record.h"
#include "core/platform/leak_check_libraries.h"
#include "core/services/diagnostics/event_loop_probe.h"
#include "core/services/startup/child_window_arguments.h"
#include "core/theme/app_typography.h"

#include <QApplication>
#include <QQuickStyle>
#include <qcorotask.h>

#include <cstdio>

namespace {

// A main window that cannot show its root view ends the process.
QCoro::Task<> runStartup(korvel::StartupSequence& startup)
{
    try {
        co_await startup.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Korvel could not start: %s\n", e.what());
        korvel::appLogger().error(QStringLiteral("Exit: the app could not start"), korvel::LogError(e));
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    korvel::boundArenaTops();
    // Where the GL is a software rasteriser, loading it costs some 90 MB and
    // slower frames than Qt Quick's own software scene graph: what the last
    // start found decides before any GL library loads.
    const korvel::GraphicsRendererRecord renderers(
        korvel::GraphicsRendererRecord::defaultPath(korvel::BrandConfig::current().applicationId()),
        korvel::graphicsEnvironmentKey(QProcessEnvironment::systemEnvironment(), QStringLiteral("/dev/dri"),
                                       QStringLiteral("/etc/ld.so.cache")));
    const korvel::SceneGraphChoice sceneGraph = korvel::chooseSceneGraph(renderers);
    korvel::applySceneGraph(sceneGraph);
    // A widgets application: the tray's menu is a widget.
    QApplication app(argc, argv);
    // Runs on every return, before the application unloads its libraries.
    struct KeepLibraries {
        ~KeepLibraries() { korvel::keepLibrariesForLeakCheck(); }
    } keepLibraries;
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Before any view exists: each text made takes the default font as it is then.
    korvel::AppTypography().applyToApplication();

    QStringList arguments = app.arguments();
    arguments.removeFirst();
    korvel::ProcessEntryOptions options;
    options.arguments = arguments;
    options.executableDir = QCoreApplication::applicationDirPath();
    // A staging or test backend stands in for the maker's.
    options.backend = korvel::backendEndpointFromEnvironment(QProcessEnvironment::systemEnvironment());
    options.clock = std::make_shared<korvel::SystemClock>();
    options.timers = std::make_shared<korvel::QtTimerSource>();
    options.engine = std::make_shared<korvel::NativeEngineStarter>();
    const bool child = korvel::isDesktopMultiWindowEngine(arguments);
    // One main window per user: a later launch hands its arguments (a link,
    // say) to the running one and ends.
    korvel::SingleInstance instance;
    if (!child) {
        const QString socket = korvel::SingleInstance::socketPath(korvel::BrandConfig::current().applicationId());
        if (korvel::SingleInstance::handOver(socket, arguments))
            return 0;
        if (instance.listen(socket))
            options.singleInstance = &instance;
    }

    korvel::StartupSequence startup(std::move(options));
    auto started = runStartup(startup);
    // The logger is set up by the sequence's first, synchronous part.
    korvel::appLogger().warning(korvel::settleSceneGraph(sceneGraph, renderers));
    if (child) {
        // A child window's entry owns its own loop; when it returns the process ends.
        QCoro::waitFor(std::move(started));
        return 0;
    }
    // A load benchmark that drives this program reads how long its loop keeps work waiting.
    const auto loopProbe = korvel::EventLoopProbe::fromEnvironment();
    // An hour of downloads on many threads leaves tens of megabytes of freed
    // heap resident in the allocator's arenas; they go back every minute.
    korvel::FreedMemoryRelease freedMemory(std::make_shared<korvel::QtTimerSource>(), std::chrono::minutes(1));
    // The loop ends only by the application's quit, which says why here as
    // every other way out of the app does.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed,
                     [] { korvel::appLogger().warning(QStringLiteral("Exit: the last window closed")); });
    const int code = app.exec();
    korvel::appLogger().warning(QStringLiteral("Exit: the event loop ended (code %1)").arg(code));
    return code;
}
