// The timeline tools through the studio's screen state over the real queue:
// a keep-trim on 1 s keyframes against the bare "ffmpeg -ss … -c copy" (1.1
// times; the job's fixed steps weigh most on a short clip and its header's
// place on a long one, so both are timed), the cut mode against bare ffmpeg running the same graph (1.05
// times, one pass), the silence scan against bare silencedetect (1.05 times
// and 0.1 s) and the event loop's longest stall while a 2 h file is scanned
// (50 ms). And the subtitle editor over 10,000 lines: opening the track
// (100 ms), an edit or a nudge with the view it brings (2 ms, one row told),
// the line active at a time (50 µs), and a keystroke of the language
// picker's search (2 ms).
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/studio/domain/studio_silence.h"
#include "features/studio/presentation/studio_subtitle_lines_model.h"
#include "studio_bench_screen.h"
#include "support/generated_clips.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::bench;

namespace {

// A 1280x720 clip at 30 fps with a tone and a keyframe every second.
QString keyframedClip(const QString& folder, int seconds) {
    return makeClip(folder, QStringLiteral("keyframed.mp4"),
                    pictureWithSound(QStringLiteral("1280x720"), 30,
                                     QStringLiteral("sine=frequency=440:sample_rate=48000")) +
                        QStringList{QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-b:v"),
                                    QStringLiteral("8M")},
                    seconds);
}

// Seven seconds of tone and three of silence, over and over, as AAC.
QString gappedTone(const QString& folder, const QString& name, int seconds) {
    return makeClip(folder, name,
                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=16000"), QStringLiteral("-af"),
                     QStringLiteral("volume='if(lt(mod(t,10),7),1,0)':eval=frame"), QStringLiteral("-ac"),
                     QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                     QStringLiteral("32k")},
                    seconds);
}

QStringList quietly(QStringList args) {
    return QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y")} + args;
}

void keepTrimAgainstBareCopy(benchmark::State& state) {
    Studio studio(false);
    // Arguments: the bare side (0: the plain copy; 1: the command the job
    // ran, fast start and all) and the clip's length in seconds.
    const bool ownCommand = state.range(0) == 1;
    const int seconds = int(state.range(1));
    const QString clip = keyframedClip(studio.f.path(QStringLiteral(".")), seconds);
    studio.open(clip, QStringLiteral("trim"));
    studio.screen->setTrimRange(2000, (seconds - 10) * 1000.0);
    const std::chrono::milliseconds duration(studio.screen->durationMs());
    againstBare(state, studio, [&](const ConversionJob& job, const QString& out) {
        if (job.config.videoCodec != VideoCodecOption::copy)
            failBench(QStringLiteral("the keep-trim on keyframes did not copy its streams"));
        if (ownCommand)
            return quietly(FFmpegCommandBuilder().buildArgs(job.config, duration, clip, out, false, true));
        return quietly({QStringLiteral("-ss"), QStringLiteral("2"), QStringLiteral("-i"), clip, QStringLiteral("-t"),
                        QString::number(seconds - 12), QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"),
                        QStringLiteral("copy"), out});
    });
}

void cutModeAgainstBareGraph(benchmark::State& state) {
    Studio studio(false);
    const QString clip = hdClipWithTone(studio.f.path(QStringLiteral(".")), QStringLiteral("hd.mp4"), 20);
    studio.open(clip, QStringLiteral("trim"));
    studio.screen->setTrimMode(QStringLiteral("cut"));
    studio.screen->setTrimRange(3000, 5000);
    studio.screen->addTrimCut();
    studio.screen->setTrimRange(11000, 14000);
    studio.screen->addTrimCut();
    const std::chrono::milliseconds duration(studio.screen->durationMs());
    againstBare(state, studio, [&](const ConversionJob& job, const QString& out) {
        QStringList args = FFmpegCommandBuilder().buildArgs(job.config, duration, clip, out);
        if (args.count(QStringLiteral("-i")) != 1 || args.contains(QStringLiteral("-pass")))
            failBench(QStringLiteral("the cut mode is not one pass over one input"));
        return quietly(args);
    });
}

// From the call until the preview holds its silences, in seconds.
double scanned(Studio& studio) {
    QElapsedTimer timer;
    timer.start();
    waitTask(studio.screen->scanSilenceTask());
    return double(timer.nsecsElapsed()) / 1e9;
}

void silenceScanAgainstBare(benchmark::State& state) {
    Studio studio(true);
    const QString tone = gappedTone(studio.f.path(QStringLiteral(".")), QStringLiteral("talk.m4a"), 600);
    studio.open(tone, QStringLiteral("desilence"));
    const QStringList bare = StudioSilence::detectArguments(tone, studio.screen->options().desilence.level);
    scanned(studio);
    PairedRuns pairs;
    for (auto _ : state) {
        pairs.run([&] { return scanned(studio); }, [&] { return runBare(bare); });
        // Three seconds of every ten are silent; the last may reach the end.
        if (studio.screen->desilenceView().silences.size() < 59)
            failBench(QStringLiteral("the scan found %1 silences of 60").arg(studio.screen->desilenceView().silences.size()));
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}

// A 1 ms timer's longest gap while the scan runs is the longest stall.
void silenceScanOfTwoHours(benchmark::State& state) {
    Studio studio(true);
    const QString tone = gappedTone(studio.f.path(QStringLiteral(".")), QStringLiteral("long talk.m4a"), 7200);
    studio.open(tone, QStringLiteral("desilence"));
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        sinceTick.start();
        ticks.start();
        waitTask(studio.screen->scanSilenceTask());
        ticks.stop();
        state.counters["longest_stall_ms"] = double(longest);
        state.counters["silences"] = double(studio.screen->desilenceView().silences.size());
    }
}

// The subtitle tool on a short clip with an imported track of 10,000 lines.
struct TenThousandLines {
    Studio studio{true};

    TenThousandLines() {
        const QString clip = hdClipWithTone(studio.f.path(QStringLiteral(".")), QStringLiteral("clip.mp4"), 2);
        studio.open(clip, QStringLiteral("subtitles"));
        const QString srt = studio.f.path(QStringLiteral("long.srt"));
        QFile file(srt);
        if (!file.open(QIODevice::WriteOnly))
            failBench(QStringLiteral("could not write the subtitle file"));
        for (int i = 0; i < 10'000; ++i) {
            const auto clock = [](qint64 ms) {
                return QStringLiteral("%1:%2:%3,%4")
                    .arg(ms / 3'600'000, 2, 10, QLatin1Char('0'))
                    .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(ms % 1000, 3, 10, QLatin1Char('0'));
            };
            file.write(QStringLiteral("%1\n%2 --> %3\nLine number %1 of the long talk\n\n")
                           .arg(i + 1)
                           .arg(clock(qint64(i) * 2000), clock(qint64(i) * 2000 + 1800))
                           .toUtf8());
        }
        file.close();
        studio.dialogs->files = QStringList{srt};
        waitTask(studio.screen->addSubTrackTask(QStringLiteral("eng"), QStringLiteral("import"), 0));
        if (studio.screen->subtitleOptions().tracks.size() != 1 ||
            studio.screen->subtitleOptions().tracks.front().lines.size() != 10'000)
            failBench(QStringLiteral("the 10,000 lines were not imported"));
    }
    void open() {
        waitTask(studio.screen->openSubTrackTask(0));
        benchmark::DoNotOptimize(studio.screen->subtitlesView());
    }
};

void editorOpens(benchmark::State& state) {
    TenThousandLines editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.studio.screen->closeSubTrack();
        state.ResumeTiming();
        editor.open();
    }
    state.counters["rows"] = editor.studio.screen->subtitleLines()->rowCount();
}

// An edit of the selected line's text or a nudge of its start, with the
// view the screen reads after it; the rows the table was told of are counted.
void editorEdit(benchmark::State& state) {
    TenThousandLines editor;
    editor.open();
    StudioScreenController& screen = *editor.studio.screen;
    screen.selectSubLine(5000);
    QSignalSpy told(screen.subtitleLines(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(screen.subtitleLines(), &QAbstractItemModel::modelReset);
    const bool nudge = state.range(0) == 1;
    int step = 0;
    for (auto _ : state) {
        if (nudge)
            screen.nudgeSubLine(0, ++step % 2 ? 100 : -100);
        else
            screen.setSubLineText(QStringLiteral("Line edited %1").arg(++step));
        benchmark::DoNotOptimize(screen.subtitlesView());
    }
    bool oneRow = reset.isEmpty();
    for (const QList<QVariant>& change : told)
        oneRow = oneRow && change[0].toModelIndex().row() == 5000 && change[1].toModelIndex().row() == 5000;
    if (!oneRow || told.size() != step)
        failBench(QStringLiteral("an edit told more than its one row"));
}

// The line under a time near the end of the track, the worst place to look.
void editorActiveLine(benchmark::State& state) {
    TenThousandLines editor;
    editor.open();
    const StudioSubtitleLinesModel* lines = editor.studio.screen->subtitleLines();
    double at = 19'990'000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lines->activeAt(at));
        at = at == 19'990'000 ? 19'990'500 : 19'990'000;
    }
    if (lines->activeAt(19'990'500) != 9995)
        failBench(QStringLiteral("the active line was not found"));
}

void languagePickerKeystroke(benchmark::State& state) {
    Studio studio(true);
    // Typing a name and taking it back, one letter at a time.
    const QStringList typed = {"p", "po", "por", "port", "portu", "portug", "portu", "port", "por", "po", "p", ""};
    int next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(studio.screen->subLanguages(typed[next++ % typed.size()]));
}

} // namespace

BENCHMARK(keepTrimAgainstBareCopy)
    ->Args({0, 120})
    ->Args({1, 120})
    ->Args({0, 600})
    ->UseManualTime()
    ->Iterations(pairCount())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(cutModeAgainstBareGraph)->UseManualTime()->Iterations(pairCount())->Unit(benchmark::kMillisecond);
BENCHMARK(silenceScanAgainstBare)->UseManualTime()->Iterations(pairCount())->Unit(benchmark::kMillisecond);
BENCHMARK(silenceScanOfTwoHours)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(editorOpens)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(editorEdit)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(editorActiveLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(languagePickerKeystroke)->Iterations(120)->Unit(benchmark::kMicrosecond);
