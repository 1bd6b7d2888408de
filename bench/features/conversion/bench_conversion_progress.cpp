// Reading ffmpeg's status lines: one line, and the standard error of a
// ten-minute encode (a status line every half second, ended by carriage
// returns as ffmpeg 5.1 writes them) split and read as it arrives.
#include "core/utils/process/process_output.h"
#include "features/conversion/domain/conversion_progress.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

const QString kStatusLine = QStringLiteral("frame= 7241 fps=241 q=28.0 size=   21504kB time=00:04:49.64 "
                                           "bitrate= 608.2kbits/s dup=0 drop=0 speed=9.65x    ");

// Puts a header, 1200 status lines and a closing summary into one buffer. The padded fields keep
// each status line at 97 bytes, so the whole comes to about 117 kB.
QByteArray tenMinuteStderr() {
    QByteArray text =
        "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2025 the FFmpeg developers\n"
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/media/in.mp4':\n"
        "  Duration: 00:10:00.00, start: 0.000000, bitrate: 512 kb/s\n"
        "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p, 1280x720, 25 fps\n"
        "Output #0, mp4, to '/media/out.mp4':\n"
        "Press [q] to stop, [?] for help\n";
    for (int half = 1; half <= 1200; ++half) {
        // Position in the encode in milliseconds: half = 3 gives 1500, written as frame 36 and
        // time=00:00:01.50; half = 1200 gives time=00:10:00.00.
        const int ms = half * 500;
        text +=
            QStringLiteral(
                "frame=%1 fps=25 q=28.0 size=%2kB time=00:%3:%4.%5 bitrate= 600.0kbits/s speed=1.00x    \r")
                .arg(half * 12, 5)
                .arg(half * 37, 8)
                .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'))
                .toUtf8();
    }
    // The leading newline directly follows the last carriage return, so the stream also holds a CR
    // LF pair.
    text += "\nvideo:43200kB audio:9375kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: "
            "0.1%\n";
    return text;
}

void parseOneLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ConversionProgress::parse(kStatusLine, 600'000));
}

void replayTenMinutes(benchmark::State& state) {
    // Built before the loop, so that only splitting and parsing are timed.
    const QByteArray stderrText = tenMinuteStderr();
    // ffmpeg's writes arrive in pipe-sized pieces.
    constexpr qsizetype kChunk = 4096;
    for (auto _ : state) {
        int events = 0;
        // A new splitter per replay carries no text over from the last one. Its callback refers to
        // events, which must therefore outlive it.
        LineSplitter lines(
            [&events](const QString& line) {
                if (ConversionProgress::parse(line, 600'000))
                    ++events;
            },
            16 * 1024);
        // 4096 is not a multiple of 97, so chunks cut status lines in two and the splitter has to
        // join the pieces; mid() shortens the last chunk.
        for (qsizetype at = 0; at < stderrText.size(); at += kChunk)
            lines.feed(stderrText.mid(at, kChunk));
        lines.finish();
        benchmark::DoNotOptimize(events);
    }
}

} // namespace

BENCHMARK(parseOneLine)->Unit(benchmark::kNanosecond);
BENCHMARK(replayTenMinutes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
