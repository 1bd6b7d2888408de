#pragma once

// The studio's screen state as the app wires it, for the benchmarks that
// drive it over a real or scripted queue.
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/ui/app_file_picker.h"
#include "features/conversion/conversion_queue_fixture.h"
#include "features/conversion/data/probe_media_use_case.h"
#include "features/conversion/presentation/studio_output_dir.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/studio/domain/studio_transcription.h"
#include "features/studio/presentation/studio_presets_notifier.h"
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/silent_players.h"
#include "features/studio/wiring/queue_studio_jobs.h"
#include "features/studio/wiring/studio_loudness.h"
#include "features/studio/wiring/studio_silence_scan.h"
#include "features/studio/wiring/studio_subtitle_files.h"
#include "support/fake_file_dialogs.h"
#include "support/media_signature.h"
#include "support/paired_runs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <cmath>
#include <functional>

namespace korvel::bench {

using namespace korvel::test;

struct NoDenoiseEngine final : StudioDenoiseEngine {
    QCoro::Task<std::optional<QString>> installedPath() override { co_return std::nullopt; }
};

// No speech engine is installed: nothing here transcribes.
struct NoSpeech final : StudioSpeech {
    QCoro::Task<std::optional<QString>> ffmpegPath() override { co_return std::nullopt; }
    QCoro::Task<bool> hasEngine() override { co_return false; }
    QCoro::Task<bool> ensureEngine(std::shared_ptr<WhisperFetchListener>) override { co_return false; }
    QCoro::Task<bool> hasModel(WhisperQuality) override { co_return false; }
    QCoro::Task<bool> ensureModel(WhisperQuality, std::shared_ptr<WhisperFetchListener>) override { co_return false; }
    std::shared_ptr<void> transcribe(QString, QString, QString, WhisperQuality, bool,
                                     std::shared_ptr<WhisperListener>) override {
        return {};
    }
    void finishUnheard(std::shared_ptr<void>) override {}
    void cancel() override {}
};

inline QCoro::Task<std::optional<QString>> ffmpegOnPath() { co_return QStringLiteral("ffmpeg"); }

// The screen's state as the app wires it, over a queue whose runs are
// scripted (they never end) or real.
struct Studio {
    ConversionQueueFixture f;
    MemoryStore preferences = makeMemoryStore();
    std::shared_ptr<ConversionQueueNotifier> queue;
    std::shared_ptr<StudioJobs> jobs;
    std::unique_ptr<StudioScreenController> screen;
    // What the file dialog answers next.
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();

    // Without a list of downloads, none is finished: the runs take their files from the dialog.
    explicit Studio(bool scripted,
                    std::shared_ptr<const DownloadQueueView> downloads = std::make_shared<PublishedDownloadList>()) {
        const std::shared_ptr<ConversionRepository> probing = f.repository;
        if (scripted)
            f.useScriptedEngine();
        queue = std::make_shared<ConversionQueueNotifier>(f.services());
        waitTask(queue->loaded());
        jobs = queueStudioJobs(queue, f.repository);
        StudioScreenController::Services services;
        services.queue = jobs;
        services.probe = engineStudioProbe(std::make_shared<ProbeMediaUseCase>(probing));
        services.outputDir = std::make_shared<StudioOutputDirNotifier>(
            preferences.store, [this] { return std::optional<QString>(f.path(QStringLiteral("out"))); });
        services.outputName = std::make_shared<StudioOutputNameNotifier>();
        services.launches = std::make_shared<StudioLaunchMailbox>();
        services.picker = std::make_shared<AppFilePicker>(dialogs);
        services.loudness = ffmpegStudioLoudness(ffmpegOnPath);
        services.silence = ffmpegStudioSilenceScan(ffmpegOnPath, f.gate);
        services.presets = std::make_shared<StudioPresetsNotifier>(preferences.store);
        const auto clock = std::make_shared<SystemClock>();
        services.subtitleFiles = ffmpegStudioSubtitleFiles(ffmpegOnPath, f.gate, f.path(QStringLiteral("tmp")),
                                                           f.path(QStringLiteral("support/subs")), clock);
        services.denoiseEngine = std::make_shared<NoDenoiseEngine>();
        services.speech = std::make_shared<NoSpeech>();
        services.players = std::make_shared<SilentPlayers>();
        services.downloads = std::move(downloads);
        services.clock = clock;
        screen = std::make_unique<StudioScreenController>(std::move(services), nullptr);
        screen->selectTool(QStringLiteral("compress"));
    }

    // `path` chosen and probed, under `tool`.
    void open(const QString& path, const QString& tool) {
        waitTask(screen->setFile(path));
        waitForProbe();
        screen->selectTool(tool);
    }

    // Waits on the loop, not in a spin: a spinning wait takes the processor
    // from the tools the benchmarks time beside it.
    void waitForProbe() {
        while (!screen->hasInput() || screen->probing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// The job a run added: the one whose id was not there before it.
inline std::optional<ConversionJob> addedJob(const StudioJobs& jobs, const QSet<QString>& before) {
    for (const ConversionJob& job : jobs.jobs())
        if (!before.contains(job.id))
            return job;
    return std::nullopt;
}

inline QSet<QString> jobIds(const StudioJobs& jobs) {
    QSet<QString> ids;
    for (const ConversionJob& job : jobs.jobs())
        ids.insert(job.id);
    return ids;
}

// A press of the run button until the job it queued ended, in seconds; the
// job is left in `job`. A job that did not complete stops the benchmark.
inline double runToFinishedJob(Studio& studio, ConversionJob& job) {
    const QSet<QString> before = jobIds(*studio.jobs);
    QElapsedTimer timer;
    timer.start();
    waitTask(studio.screen->runProcess());
    std::optional<ConversionJob> added;
    while (!(added = addedJob(*studio.jobs, before)) || !isFinishedConversion(added->status))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (added->status != ConversionStatus::completed)
        failBench(QStringLiteral("the studio's job did not complete: ") + added->errorMessage.value_or(QString()));
    job = *added;
    return seconds;
}

inline double runBare(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    ffmpeg.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        failBench(QStringLiteral("bare ffmpeg failed (exit code %1)").arg(ffmpeg.exitCode()));
    return seconds;
}

// The streams of both outputs alike and their lengths within a hundredth of a
// second: a copy's container may round its last packet's end apart.
inline void requireAlike(const MediaFacts& korvel, const MediaFacts& bare) {
    const auto split = [](const QString& probe) {
        const qsizetype at = probe.indexOf(QStringLiteral("format|duration="));
        return std::pair{probe.left(at), at < 0 ? -1.0 : probe.mid(at + 16).toDouble()};
    };
    const auto [korvelStreams, korvelSeconds] = split(korvel.probe);
    const auto [bareStreams, bareSeconds] = split(bare.probe);
    const qint64 gap = std::abs(korvel.size - bare.size);
    if (korvel.size == 0 || bare.size == 0 || gap * 1000 > bare.size || korvelStreams != bareStreams ||
        korvelSeconds < 0 || std::abs(korvelSeconds - bareSeconds) > 0.01)
        requireSameMedia(korvel, bare);
}

// The studio's job to its end against the bare command `bare` makes of the
// job's own, pair by pair, their outputs alike.
inline void againstBare(benchmark::State& state, Studio& studio,
                        const std::function<QStringList(const ConversionJob&, const QString&)>& bare) {
    ConversionJob last;
    // The first run finds the encoders; the bare side takes what it queued.
    runToFinishedJob(studio, last);
    QFile::remove(last.outputPath);
    const QString bareOutput = studio.f.path(QStringLiteral("bare.") + QFileInfo(last.outputPath).suffix());
    const QStringList bareArgs = bare(last, bareOutput);
    PairedRuns pairs;
    for (auto _ : state) {
        MediaFacts studioFacts;
        MediaFacts bareFacts;
        pairs.run(
            [&] {
                const double seconds = runToFinishedJob(studio, last);
                studioFacts = takeMediaFacts(last.outputPath);
                return seconds;
            },
            [&] {
                const double seconds = runBare(bareArgs);
                bareFacts = takeMediaFacts(bareOutput);
                return seconds;
            });
        requireAlike(studioFacts, bareFacts);
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}

} // namespace korvel::bench
