// Journals and processes the bundle of a workspace with the given ffmpeg, so a
// test can kill it in the middle of the ffmpeg run.
#include "core/platform/timer_source.h"
#include "features/media_output/data/bundle_fixture.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/media_output/data/media_output_service.h"

#include <QCoreApplication>
#include <QTimer>

using namespace korvel;

namespace {

// The order of the steps matters: the bundle is recorded and processing has begun in the
// checkpoint before the service starts, so a kill during the ffmpeg run falls after both.
QCoro::Task<> run(QString workspace, QString ffmpeg) {
    co_await MediaOutputCheckpoint::withLease(
        workspace, 11, [=](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            co_await c->create(test::separateBundle(workspace));
            const MediaSourceBundle bundle = co_await c->processingBundle();
            co_await c->beginProcessing();
            // One clock serves the environment and its progress alike.
            const auto clock = std::make_shared<SystemClock>();
            MediaOutputEnvironment environment{
                clock, std::make_shared<QtTimerSource>(), std::make_shared<MediaOutputProgress>(clock),
                std::make_shared<H264HardwareEncoder>(), std::make_shared<EngineStepStats>()};
            MediaOutputServiceOptions options;
            options.checkpoint = c;
            const auto service =
                MediaOutputService::create(ffmpeg, QStringLiteral("/usr/bin/ffprobe"), environment, options);
            co_await service->processBundleWithProgress(bundle, workspace, {});
        });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exit code 2 stands for a wrong argument count, 1 for an exception and 0 for a finished run.
    if (argc != 3)
        return 2;
    const QString workspace = QString::fromLocal8Bit(argv[1]);
    const QString ffmpeg = QString::fromLocal8Bit(argv[2]);
    auto main = [](QString workspace, QString ffmpeg) -> QCoro::Task<> {
        int code = 0;
        // Caught inside the coroutine because nothing awaits the task: an exception that got out
        // would skip the exit call below and leave the event loop running.
        try {
            co_await run(workspace, ffmpeg);
        } catch (const std::exception&) {
            code = 1;
        }
        QCoreApplication::exit(code);
    };
    // A QCoro task starts at once, so this call runs to the first suspension and the event loop
    // carries on from there.
    auto task = main(workspace, ffmpeg);
    return app.exec();
}
