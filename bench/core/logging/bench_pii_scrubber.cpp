// The scrubber over a diagnostic log: 200 lines of 300 characters, and one
// line of 64 KiB, with the pattern table already built. The typical log has
// something to redact on one line in five; the dense one on every line.
#include "core/logging/pii_scrubber.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// Something to redact everywhere: tool output, paths, addresses, ids.
const QStringList kSamples{
    QStringLiteral("[youtube] dQw4w9WgXcQ: Downloading webpage; GET https://www.example.com/watch?v=abc&t=1 ok "),
    QStringLiteral("ERROR: unable to open /home/jane/Videos/My Clip (1).mp4 (OS Error: Permission denied, errno = 13) "),
    QStringLiteral("[download] Destination: holiday trip 2023.mkv; Authorization: Bearer abcdefghijklmnop "),
    QStringLiteral("job 123e4567-e89b-12d3-a456-426614174000 for jane.doe@example.com at cdn.example.org/x/y "),
    QStringLiteral("WARNING 2024-03-10 12:00:01.123 [Backend] POST /api/v1/crashes 503 in 120 ms retry=1 "),
};

// Lines as the application log holds them, one in five with a path, an
// address or an e-mail address.
const QStringList kTypical{
    QStringLiteral("2026-12-18 03:00:01.123 WARNING [Downloads] Download 4812 stalled at 45.2% (3.1 MiB/s before), "
                   "retrying in 5 s; fragments 12/40 done, queue has 3 waiting and 2 running, engine native "),
    QStringLiteral("2026-12-18 03:00:02.456 WARNING [Backend] POST /api/v1/analytics/events answered 503 after 1204 ms; "
                   "the batch of 17 events stays queued for the next flush in 60 s "),
    QStringLiteral("2026-12-18 03:00:03.789 ERROR [Engine] extraction failed with code 2 after 3 attempts; the site "
                   "answered HTTP 429 and the circuit breaker opens for 120 s "),
    QStringLiteral("2026-12-18 03:00:04.012 WARNING [Conversion] ffmpeg exited with status 1 while converting job 77 to "
                   "mp3 at 192 kbit/s; stderr had 14 lines "),
    QStringLiteral("2026-12-18 03:00:05.345 ERROR [Files] cannot move /home/jane/Videos/clip.part to the output folder "
                   "for jane.doe@example.com, see https://help.example.com/a?b=1 "),
};

QString lineOf(const QStringList& samples, int index, int length)
{
    QString line = samples.at(index % samples.size());
    while (line.size() < length)
        line += QStringLiteral(" padding");
    return line.left(length);
}

void scrubTypicalLogOf200Lines(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << lineOf(kTypical, i, 300);
    const QString log = lines.join(QLatin1Char('\n'));
    scrubDiagnosticLog(log);
    for (auto _ : state)
        benchmark::DoNotOptimize(scrubDiagnosticLog(log));
}
BENCHMARK(scrubTypicalLogOf200Lines)->Unit(benchmark::kMillisecond);

QString lineOf(int index, int length)
{
    QString line;
    while (line.size() < length)
        line += kSamples.at((index + line.size()) % kSamples.size());
    return line.left(length);
}

void scrubDenseLogOf200Lines(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << lineOf(i, 300);
    const QString log = lines.join(QLatin1Char('\n'));
    scrubDiagnosticLog(log);
    for (auto _ : state)
        benchmark::DoNotOptimize(scrubDiagnosticLog(log));
}
BENCHMARK(scrubDenseLogOf200Lines)->Unit(benchmark::kMillisecond);

void scrubOneDenseLineOf64KiB(benchmark::State& state)
{
    const QString line = lineOf(0, 64 * 1024);
    scrubDiagnosticLog(line);
    for (auto _ : state)
        benchmark::DoNotOptimize(scrubDiagnosticLog(line));
}
BENCHMARK(scrubOneDenseLineOf64KiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
