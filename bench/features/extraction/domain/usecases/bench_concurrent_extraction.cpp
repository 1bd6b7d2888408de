// One extraction of a clip on a local server against two identical
// extractions at once, both through the extraction use case and real yt-dlp.
// The counter says how many yt-dlp processes one iteration started: the two
// identical requests share the first one's run.
#include "bridge/real_engine.h"
#include "core/platform/timer_source.h"
#include "extraction_fakes.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/ytdlp/data/ytdlp/ytdlp_required_parts.h"
#include "real_ytdlp_support.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>

namespace {

using namespace korvel;

// Everything both benchmarks share: the served clip, the counted yt-dlp source and the use case on
// top. Members are destroyed in reverse order, so `dir` has to stay first: its folder, which holds
// the engine's temp folder, is then removed after the server and the use case are gone.
struct Setup {
    QTemporaryDir dir;
    test::LocalHttpServer server;
    std::shared_ptr<test::CountingYtDlp> ytdlp;
    std::shared_ptr<ExtractVideoInfoUseCase> useCase;
    ExtractionRequest request;

    Setup() {
        const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
        if (!test::runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=5:size=320x240:rate=25", "-f", "lavfi", "-i",
                              "sine=duration=5", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                              clip})) {
            qFatal("ffmpeg could not make the clip");
        }
        const std::string content = test::readAll(clip);
        // The handler keeps its own copy of the bytes, as `content` ends with the constructor.
        server.server().Get("/clip.mp4", [content](const httplib::Request&, httplib::Response& res) {
            res.set_content(content, "video/mp4");
        });
        server.start();

        YtDlpDataSource::Dependencies engine;
        engine.tools = std::make_shared<test::InstalledTools>();
        engine.engine = test::realEngineSource();
        engine.timers = std::make_shared<QtTimerSource>();
        engine.clock = std::make_shared<SystemClock>();
        engine.tempFolder = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(engine.tempFolder);
        // The parts must be bound before the next line, which moves `engine` into the data source.
        test::bindRequiredParts(engine);
        ytdlp = std::make_shared<test::CountingYtDlp>(std::make_shared<YtDlpDataSource>(std::move(engine)));
        ExtractVideoInfoUseCase::Dependencies deps;
        deps.ytdlp = ytdlp;
        // Nothing answers for gallery-dl: every request goes to yt-dlp.
        auto gallery = std::make_shared<test::FakeGalleryDl>(nullptr);
        gallery->available = false;
        deps.galleryDl = gallery;
        deps.circuitBreaker = std::make_shared<test::RecordingBreaker>();
        useCase = ExtractVideoInfoUseCase::create(deps);
        request.url = server.baseUrl() + QStringLiteral("/clip.mp4");
    }
};

// Built on the first call and kept for the whole process. Both benchmarks call it ahead of their
// timed loop, so making the clip and starting the server stay out of the figures.
Setup& setup() {
    static Setup instance;
    return instance;
}

// Marks the run as failed with the result's own text, so a failed extraction is not reported as a
// fast one.
void requireSuccess(benchmark::State& state, const Result<VideoInfo>& result) {
    if (result.isFailure()) {
        state.SkipWithError(result.toString().toStdString().c_str());
    }
}

void BM_OneExtraction(benchmark::State& state) {
    Setup& s = setup();
    // `runs` keeps counting across both benchmarks because they share one `Setup`, so the counter
    // is taken from the difference.
    const int before = s.ytdlp->runs;
    for (auto _ : state) {
        requireSuccess(state, test::waitTask(s.useCase->call(s.request)));
    }
    state.counters["processes_per_iteration"] = double(s.ytdlp->runs - before) / double(state.iterations());
}

void BM_TwoIdenticalAtOnce(benchmark::State& state) {
    Setup& s = setup();
    const int before = s.ytdlp->runs;
    for (auto _ : state) {
        auto first = s.useCase->call(s.request);
        // Both calls are made before either is waited for. Waiting for the first one here would
        // run the two in turn, with no run left to share. Over 5 iterations, shared runs give 5 /
        // 5 = 1 process per iteration, separate ones 10 / 5 = 2.
        auto second = s.useCase->call(s.request);
        requireSuccess(state, test::waitTask(std::move(first)));
        requireSuccess(state, test::waitTask(std::move(second)));
    }
    state.counters["processes_per_iteration"] = double(s.ytdlp->runs - before) / double(state.iterations());
}

// Wall time is what counts here: the work happens in yt-dlp processes, whose CPU time does not
// show in this thread's.
BENCHMARK(BM_OneExtraction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TwoIdenticalAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
