// The entry point of a benchmark that runs Qt code: an application object
// lives while the benchmarks run. A benchmark that draws gets a GUI
// application, on the offscreen platform unless another is set.
#ifdef KORVEL_BENCH_GUI
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
#ifdef KORVEL_BENCH_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Players render with OpenGL only into contexts shared with the scene graph.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
