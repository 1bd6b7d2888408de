// The engine's multi-step operations against the same bare ffmpeg commands,
// in pairs of alternating order in one process: both stabilisation passes
// over a 60 s 720p clip, a stream-copy merge of two 512 MiB files (each
// input's probe timed on its own), a split of about 1 GiB, and the AI
// denoise with an engine that copies its input (extraction and mux; its
// workspace's peak size sampled while it runs). Then the subtitle reader and
// writer over 10,000 cues, one line of the speech engine's progress, and a
// cached input thumbnail.
#include "features/conversion/conversion_engine_fixture.h"
#include "features/conversion/data/deep_filter_service.h"
#include "features/conversion/data/whisper_service.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/conversion/domain/split_output_names.h"
#include "features/conversion/domain/subtitle_lines.h"
#include "features/media_output/data/media_clips.h"
#include "support/generated_clips.h"
#include "support/local_http_server.h"
#include "support/media_signature.h"
#include "support/paired_runs.h"
#include "support/task_wait.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// An engine of the accepted size that copies the extracted sound to its
// output folder: the shell body, then padding it never reads.
QByteArray copyingEngine() {
    // The script copies its fourth argument into the folder named by its third. Called as "-D -o
    // out in.wav", $3 is the out folder and $4 the sound, so the result is out/in.wav. The exit
    // ends the shell ahead of the padding, and the final # makes the padding a comment.
    QByteArray script = "#!/bin/sh\ncp \"$4\" \"$3/in.wav\"\nexit 0\n#";
    script += QByteArray(int(DeepFilterService::kMinBytes), 'x');
    return script + '\n';
}

// Raw yuv420p takes 1.5 bytes a pixel, so a frame is 1280 x 720 x 1.5 = 1,382,400 bytes and the
// file size follows from the length alone: 13 s at 30 fps is 390 frames, or 539,136,000 bytes.
QStringList rawVideo() {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1280x720:rate=30"), QStringLiteral("-c:v"), QStringLiteral("rawvideo"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

// Adds up files at every depth, hidden ones included. A folder that does not exist yet counts as
// 0, so sampling may begin before the first workspace is made.
qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Holds what the conversion benchmarks share: one temporary folder, one datasource with its
// denoise engine installed, and input clips made on first request. The folder is declared first
// and so destroyed last, after the members that were given paths inside it.
struct MultiStepBench {
    QTemporaryDir dir;
    std::shared_ptr<ConversionDatasource> datasource;
    std::shared_ptr<DeepFilterService> deepFilter;
    LocalHttpServer engineServer;
    QNetworkAccessManager network;
    QString shaky;
    QString talk;
    QStringList halves;
    QString big;
    int nextJob = 0;

    // The order of the steps matters: the server has to be answering before ensure() installs the
    // engine from it, and the services receive the installed engine before they are moved into the
    // datasource.
    MultiStepBench() {
        if (installedFfmpeg().isEmpty())
            bench::failBench(QStringLiteral("the bare tool ffmpeg is missing"));
        const QByteArray engine = copyingEngine();
        engineServer.server().Get("/engine", [engine](const httplib::Request&, httplib::Response& response) {
            response.set_content(engine.toStdString(), "application/octet-stream");
        });
        engineServer.start();
        ToolsHttp http;
        http.network = &network;
        http.userAgent = QStringLiteral("bench");
        // The expected SHA-256 is computed from the very bytes the server hands out, so changing
        // the script needs no change here.
        deepFilter = std::make_shared<DeepFilterService>(
            dir.filePath(QStringLiteral("support/bin")),
            DeepFilterRelease{{engineServer.baseUrl() + QStringLiteral("/engine")},
                              QString::fromLatin1(QCryptographicHash::hash(engine, QCryptographicHash::Sha256).toHex())},
            http);
        if (!waitTask(deepFilter->ensure({})))
            bench::failBench(QStringLiteral("the copying engine could not be installed"));
        ConversionDatasourceServices services =
            conversionEngineServices(dir.path(), installedFfmpeg(), nullptr, std::make_shared<HwEncoderVerdicts>());
        // Set before the move below, since the datasource takes over the whole services object.
        services.deepFilter = deepFilter;
        datasource = std::make_shared<ConversionDatasource>(std::move(services));
    }

    // Built on the first call and kept until the process exits, so the engine is installed once.
    // Benchmarks that never call this, such as the subtitle ones, run without ffmpeg.
    static MultiStepBench& shared() {
        static MultiStepBench bench;
        return bench;
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Counts up before formatting, so the first id is bench0001-0000. The counter is shared by all
    // benchmarks, which keeps two runs from getting the same id.
    QString jobId() { return QStringLiteral("bench%1-0000").arg(++nextJob, 4, 10, QLatin1Char('0')); }

    // A moving 60 s 1280x720 picture with sound.
    const QString& shakyClip() {
        // Generated once, then only the stored path is returned. Callers ask for their clip before
        // the timed loop, so making it is never measured.
        if (shaky.isEmpty())
            shaky = bench::hdClipWithTone(dir.path(), QStringLiteral("shaky.mp4"), 60);
        return shaky;
    }

    // 60 s of small pictures and speech-like sound, as a recorded talk.
    const QString& talkClip() {
        if (talk.isEmpty())
            talk = makeClip(dir.path(), QStringLiteral("talk.mp4"),
                            bench::pictureWithSound(QStringLiteral("640x360"), 25,
                                                    QStringLiteral("anoisesrc=color=pink:sample_rate=48000:amplitude=0.3")),
                            60);
        return talk;
    }

    // Two files of 13 s of raw 1280x720 pictures at 30 fps: 539 MB each.
    const QStringList& halfClips() {
        if (halves.isEmpty())
            for (const QString& name : {QStringLiteral("half1.mkv"), QStringLiteral("half2.mkv")})
                halves << makeClip(dir.path(), name, rawVideo(), 13);
        return halves;
    }

    // 26 s of the same: 1.08e9 bytes.
    const QString& bigClip() {
        if (big.isEmpty())
            big = makeClip(dir.path(), QStringLiteral("big.mkv"), rawVideo(), 26);
        return big;
    }

    // Seconds the operation took; it must complete.
    double timed(const std::function<QCoro::Task<>(std::shared_ptr<ConversionEvents>)>& operation) {
        // Both flags live on the heap and the callback holds its own references, so an event
        // delivered after this method has returned still writes to valid memory.
        auto failure = std::make_shared<std::optional<QString>>();
        auto completed = std::make_shared<bool>(false);
        auto events = std::make_shared<ConversionEvents>([failure, completed](const ConversionProgress& event) {
            if (event.error)
                *failure = event.error;
            if (event.isComplete)
                *completed = true;
        });
        QElapsedTimer timer;
        timer.start();
        waitTask(operation(events));
        // Read before the outcome is checked, so the check adds nothing to the result.
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // Finishing is not enough: an operation that reports neither an error nor completion also
        // fails the benchmark, with "?" in place of a message.
        if (*failure || !*completed)
            bench::failBench(QStringLiteral("the operation did not complete: ") + failure->value_or(QStringLiteral("?")));
        return seconds;
    }

    // Seconds the bare commands took, one after the other, in `folder`.
    static double bare(const QList<QStringList>& commands, const QString& folder = {}) {
        // The clock covers starting each process as well as its work, and runs on across all the
        // commands.
        QElapsedTimer timer;
        timer.start();
        for (const QStringList& args : commands) {
            QProcess process;
            if (!folder.isEmpty())
                process.setWorkingDirectory(folder);
            process.start(installedFfmpeg(), args);
            // -1 waits without a limit; the default of 30 s could give up on a long encode.
            process.waitForFinished(-1);
            // A crash and a nonzero exit code both end the benchmark, so a failed command cannot
            // pass as a quick one. The message keeps the last 400 characters, as ffmpeg prints the
            // reason for a failure at the end.
            if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                bench::failBench(QStringLiteral("bare ffmpeg failed (exit code %1): %2")
                                     .arg(process.exitCode())
                                     .arg(QString::fromUtf8(process.readAllStandardError().right(400))));
        }
        return double(timer.nsecsElapsed()) / 1e9;
    }

    using Operation = std::function<QCoro::Task<>(QString job, std::shared_ptr<ConversionEvents>)>;
    // Pairs of the engine's operation and the bare commands, each into an
    // output of its own that goes once probed; a pair's outputs must probe alike.
    void pairOutputs(benchmark::State& state, bench::PairedRuns& pairs, const QString& korvelOutput,
                     const QString& bareOutput, const Operation& operation, const std::function<double()>& bareRun) {
        for (auto _ : state) {
            // Fresh for each pair and filled by reference from the two runs below. As the order
            // alternates, neither run may rely on the other's facts; they are compared once both
            // are done.
            bench::MediaFacts korvelFacts;
            bench::MediaFacts bareFacts;
            pairs.run(
                [&] {
                    const QString job = jobId();
                    const double seconds = timed([&](auto events) { return operation(job, events); });
                    // Probed after the seconds were taken, so neither the probe nor the removal of
                    // the output is timed.
                    korvelFacts = bench::takeMediaFacts(korvelOutput);
                    return seconds;
                },
                [&] {
                    const double seconds = bareRun();
                    bareFacts = bench::takeMediaFacts(bareOutput);
                    return seconds;
                });
            bench::requireSameMedia(korvelFacts, bareFacts);
            // The benchmark's own time column shows the engine's run alone; the bare run's seconds
            // go to pairs, which reports at the end.
            state.SetIterationTime(pairs.lastKorvel());
        }
        pairs.report(state);
    }
};

// Both sides work from the same config and clip. The bare passes come from the command builder and
// are linked by the transforms file, so they must run in the order of the list.
void stabilise(benchmark::State& state) {
    MultiStepBench& bench = MultiStepBench::shared();
    const QString input = bench.shakyClip();
    const ConversionConfig config = ConversionConfig::fromJsonString(
        QStringLiteral(R"({"outputFormat":"mp4","videoCodec":"h264","encoderPreset":"veryfast","crf":23})"));
    const QString korvelOutput = bench.path(QStringLiteral("stable-korvel.mp4"));
    const QString bareOutput = bench.path(QStringLiteral("stable-bare.mp4"));
    const QString transforms = bench.path(QStringLiteral("bare.trf"));
    const QList<QStringList> bareArgs =
        FFmpegCommandBuilder().buildStabilizationArgs(config, input, bareOutput, transforms);
    bench::PairedRuns pairs;
    bench.pairOutputs(
        state, pairs, korvelOutput, bareOutput,
        [&](const QString& job, auto events) {
            return bench.datasource->stabilize(config, std::chrono::milliseconds(60'000), input, job, korvelOutput, events);
        },
        [&] {
            const double seconds = MultiStepBench::bare(bareArgs, bench.dir.path());
            // Removed after the timing, so the next pair's bare run has to produce its motion data
            // again.
            QFile::remove(transforms);
            return seconds;
        });
}

void concatCopy(benchmark::State& state) {
    MultiStepBench& bench = MultiStepBench::shared();
    const QStringList inputs = bench.halfClips();
    const ConversionConfig config = ConversionConfig::fromJsonString(
        QStringLiteral(R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})"));
    const QString korvelOutput = bench.path(QStringLiteral("merged-korvel.mkv"));
    const QString bareOutput = bench.path(QStringLiteral("merged-bare.mkv"));
    const QString list = bench.path(QStringLiteral("bare-list.txt"));
    {
        // The enclosing braces close the file, and so flush it, before ffmpeg reads the list. Each
        // line has the concat demuxer's form, file 'path', and the order of the lines is the order
        // of the merge.
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly))
            bench::failBench(QStringLiteral("the bare merge list could not be written"));
        for (const QString& input : inputs)
            file.write("file '" + input.toUtf8() + "'\n");
    }
    const QStringList bareArgs = FFmpegCommandBuilder().buildConcatDemuxerArgs(list, bareOutput);
    // The probes the merge makes when it is not told the length, each on its own.
    std::vector<double> probes;
    // Five rounds over two inputs give ten samples in milliseconds. They are taken before the
    // pairs, so they are not part of either side's time.
    for (int i = 0; i < 5; ++i)
        for (const QString& input : inputs) {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(waitTask(bench.datasource->probeMediaInfo(input)));
            probes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    bench::PairedRuns pairs;
    bench.pairOutputs(
        state, pairs, korvelOutput, bareOutput,
        [&](const QString& job, auto events) {
            // 26,000 ms is the length of the two 13 s halves together. Handing it over spares the
            // merge the probes timed above, which are reported as counters instead.
            return bench.datasource->concat(config, inputs, job, korvelOutput, std::chrono::milliseconds(26'000), events);
        },
        [&] {
            return MultiStepBench::bare({bareArgs});
        });
    state.counters["probe_ms_an_input"] = bench::PairedRuns::median(probes);
    state.counters["probe_ms_max"] = *std::max_element(probes.begin(), probes.end());
}

// Has a loop of its own because a split leaves a folder of pieces, where pairOutputs compares
// single files. Both sides must be given the same piece setting and input, or the lists of pieces
// could not match.
void split(benchmark::State& state) {
    MultiStepBench& bench = MultiStepBench::shared();
    const QString input = bench.bigClip();
    const QString bareFolder = bench.path(QStringLiteral("pieces-bare"));
    const QString bareArgsPattern = QDir(bareFolder).filePath(SplitOutputNames{input, false, {}}.pattern());
    const QStringList bareArgs = FFmpegCommandBuilder().buildSplitArgs(input, 5, bareArgsPattern);
    // Returns the pieces' sizes in name order, then deletes the folder so the next run starts
    // without old pieces. A missing folder gives an empty list, which the comparison below
    // rejects.
    const auto piecesOf = [](const QString& folder) {
        QStringList facts;
        for (const QFileInfo& piece : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
            facts << QString::number(piece.size());
        QDir(folder).removeRecursively();
        return facts;
    };
    bench::PairedRuns pairs;
    for (auto _ : state) {
        QStringList korvelPieces;
        QStringList barePieces;
        pairs.run(
            [&] {
                const QString folder = bench.path(QStringLiteral("pieces-korvel"));
                const QString job = bench.jobId();
                const double seconds = bench.timed([&](auto events) {
                    return bench.datasource->splitVideo(std::chrono::milliseconds(26'000), input, 5, job, folder,
                                                        false, std::nullopt, events);
                });
                korvelPieces = piecesOf(folder);
                return seconds;
            },
            [&] {
                // Needed before every bare run, since piecesOf removed the folder after the
                // previous one. It stays outside the timing.
                QDir().mkpath(bareFolder);
                const double seconds = MultiStepBench::bare({bareArgs});
                barePieces = piecesOf(bareFolder);
                return seconds;
            });
        // The test for an empty list matters: two runs that both wrote nothing would otherwise
        // compare as equal.
        if (korvelPieces.isEmpty() || korvelPieces != barePieces)
            bench::failBench(QStringLiteral("the pieces differ: %1 against %2 bare")
                                 .arg(korvelPieces.join(QLatin1Char(' ')), barePieces.join(QLatin1Char(' '))));
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}

// Compares the engine's denoise with the same three steps done by hand: extract the sound, run the
// copying engine, mux the result. As the engine only copies, the times show the work around the
// denoising and not the denoising itself.
void denoise(benchmark::State& state) {
    MultiStepBench& bench = MultiStepBench::shared();
    const QString input = bench.talkClip();
    ConversionConfig config = ConversionConfig::fromJsonString(QStringLiteral(R"({"outputFormat":"mp4"})"));
    const QString korvelOutput = bench.path(QStringLiteral("clean-korvel.mp4"));
    const QString bareOutput = bench.path(QStringLiteral("clean-bare.mp4"));
    const QString bareFolder = bench.path(QStringLiteral("denoise-bare"));
    // The out folder must exist beforehand, because the copying engine's cp creates no folders.
    QDir().mkpath(bareFolder + QStringLiteral("/out"));
    const QString wav = QDir(bareFolder).filePath(QStringLiteral("in.wav"));
    const QString enhanced = QDir(bareFolder).filePath(QStringLiteral("out/in.wav"));
    // Drops the picture and writes 48 kHz stereo 16-bit PCM, the format behind the
    // bytes-per-second bound further down.
    const QStringList extraction{QStringLiteral("-y"),  QStringLiteral("-i"),  input,
                                 QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("2"),
                                 QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-c:a"),
                                 QStringLiteral("pcm_s16le"), wav};
    const QString engine = waitTask(bench.deepFilter->existingPath()).value_or(QString());
    // Set before the mux arguments are built, so both sides see the same config.
    config.deepFilterPath = engine;
    const QStringList mux = ConversionDatasource::buildDenoiseMuxArgs(config, input, enhanced, true, bareOutput);
    // The workspace folder of the engine's runs, sampled every 5 ms.
    const QString workspaces = bench.path(QStringLiteral("cache/tmp"));
    // The highest value over all iterations; it is not reset between pairs.
    qint64 peak = 0;
    // Fires on this thread while waitTask lets events run, so peak needs no lock. A size that
    // lasts less than 5 ms can be missed, which makes the peak a lower bound.
    QTimer sampler;
    sampler.setInterval(5);
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, folderBytes(workspaces)); });
    bench::PairedRuns pairs;
    bench.pairOutputs(
        state, pairs, korvelOutput, bareOutput,
        [&](const QString& job, auto events) -> QCoro::Task<> {
            // Started and stopped inside the operation, so the bare run, which uses another
            // folder, is not sampled.
            sampler.start();
            // The queue hands over the length its job was queued with.
            co_await bench.datasource->denoiseWithDeepFilter(config, std::chrono::milliseconds(60'000), input, job,
                                                             korvelOutput, events);
            sampler.stop();
        },
        [&] {
            // One clock around all three steps; the seconds that bare returns are ignored here,
            // since they would leave out the engine's run between them.
            QElapsedTimer timer;
            timer.start();
            MultiStepBench::bare({extraction});
            // execute returns the exit code, or a negative value if the program could not start or
            // crashed, so comparing with 0 catches every failure.
            if (QProcess::execute(engine, {QStringLiteral("-D"), QStringLiteral("-o"),
                                           QDir(bareFolder).filePath(QStringLiteral("out")), wav}) != 0)
                bench::failBench(QStringLiteral("the copying engine failed"));
            MultiStepBench::bare({mux});
            return double(timer.nsecsElapsed()) / 1e9;
        });
    // The extracted sound is 48,000 stereo 16-bit samples a second.
    const qint64 perSecond = 48'000 * 2 * 2;
    state.counters["workspace_peak_bytes"] = double(peak);
    // Takes one copy of the sound off the peak and spreads the rest over the 60 s clip. One copy
    // is about 60 x 192,000 = 11,520,000 bytes, so a peak of 23,040,000, two copies, gives
    // 192,000, equal to the bound. The bare run's enhanced file supplies the size, so this has to
    // follow the pairs.
    state.counters["workspace_peak_over_result_per_input_second"] =
        double(peak - QFileInfo(enhanced).size()) / 60.0;
    // Reported beside the measured value for comparison; going over it does not fail the
    // benchmark.
    state.counters["bound_per_input_second"] = double(perSecond);
}

// Writes SRT text with a cue every 2 s, each lasting half a second. Cue 1831 has i = 1830 and
// start = 3660, which gives 01:01:00,000 --> 01:01:00,500. With 10,000 cues the last one starts at
// 05:33:18, so the hour field is exercised too.
QString cues(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        const int start = i * 2;
        // %1 appears twice, and the first arg fills both places with the cue number; the two times
        // then go into %2 and %3 together.
        text += QStringLiteral("%1\n%2 --> %3\nLine %1 of the talk, said plainly.\n\n")
                    .arg(i + 1)
                    .arg(QStringLiteral("%1:%2:%3,000")
                             .arg(start / 3600, 2, 10, QLatin1Char('0'))
                             .arg(start / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(start % 60, 2, 10, QLatin1Char('0')),
                         QStringLiteral("%1:%2:%3,500")
                             .arg(start / 3600, 2, 10, QLatin1Char('0'))
                             .arg(start / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(start % 60, 2, 10, QLatin1Char('0')));
    }
    return text;
}

void readSubtitles(benchmark::State& state) {
    const QString text = cues(10'000);
    for (auto _ : state) {
        const QList<SubtitleLine> lines = parseSubtitles(text);
        // Checked on every pass, so a parser that drops cues fails and does not look faster.
        if (lines.size() != 10'000)
            bench::failBench(QStringLiteral("read %1 cues of 10000").arg(lines.size()));
        benchmark::DoNotOptimize(lines);
    }
}

void writeSubtitles(benchmark::State& state) {
    // Parsed once ahead of the loop, so only the writing is timed.
    const QList<SubtitleLine> lines = parseSubtitles(cues(10'000));
    for (auto _ : state)
        benchmark::DoNotOptimize(serializeSrt(lines));
}

void speechEngineLine(benchmark::State& state) {
    // The extra space before 42 is part of the input the reader has to cope with, as the number is
    // padded to a fixed width.
    const QString line = QStringLiteral("whisper_print_progress_callback: progress =  42%");
    for (auto _ : state)
        benchmark::DoNotOptimize(WhisperService::listeningFraction(line));
}

void cachedInputThumbnail(benchmark::State& state) {
    MultiStepBench& bench = MultiStepBench::shared();
    const QString input = bench.talkClip();
    // The first request may have to run ffmpeg, so it happens untimed and must succeed. The loop
    // then measures repeat requests for the same input, including the cost of waiting for the
    // task.
    if (!waitTask(bench.datasource->getOrExtractInputThumbnail(input)))
        bench::failBench(QStringLiteral("no thumbnail was made"));
    for (auto _ : state)
        benchmark::DoNotOptimize(waitTask(bench.datasource->getOrExtractInputThumbnail(input)));
}

} // namespace

// Manual time makes the library use the seconds passed to SetIterationTime. One iteration is one
// pair, so pairCount() fixes how many pairs run; left to itself, the library would choose the
// number from the measured time.
BENCHMARK(stabilise)->UseManualTime()->Iterations(korvel::bench::pairCount())->Unit(benchmark::kMillisecond);
BENCHMARK(concatCopy)->UseManualTime()->Iterations(korvel::bench::pairCount())->Unit(benchmark::kMillisecond);
BENCHMARK(split)->UseManualTime()->Iterations(korvel::bench::pairCount())->Unit(benchmark::kMillisecond);
BENCHMARK(denoise)->UseManualTime()->Iterations(korvel::bench::pairCount())->Unit(benchmark::kMillisecond);
// Without pairs there is no manual time, and the library picks the number of iterations itself.
BENCHMARK(readSubtitles)->Unit(benchmark::kMillisecond);
BENCHMARK(writeSubtitles)->Unit(benchmark::kMillisecond);
BENCHMARK(speechEngineLine);
BENCHMARK(cachedInputThumbnail)->Unit(benchmark::kMicrosecond);
