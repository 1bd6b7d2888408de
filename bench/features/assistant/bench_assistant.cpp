// The assistant's work a person waits on: styling an answer, including
// answers written to make the styling slow, and filtering and grouping a long
// history on each keystroke.

#include "features/assistant/domain/assistant_history.h"
#include "features/assistant/domain/assistant_markdown.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// Runs the assistant's markdown parser and its history list on generated input that is built
// before the timed loops. Ordinary answers come from one repeated line cut to an exact length, the
// hostile ones from short patterns repeated many times.
QString answerOf(qsizetype size)
{
    const QString line = QStringLiteral("Use **Best** quality, pick `--format mp4` and *check* the file; 2 * 3 stays.\n");
    // The line has 77 characters, so 20480 gives 265 + 1 = 266 copies, 20482 characters, cut back
    // to 20480. Without the extra copy the text would fall short.
    return line.repeated(size / line.size() + 1).left(size);
}

void BM_ParseAnswer(benchmark::State& state)
{
    const QString answer = answerOf(state.range(0) * 1024);
    qsizetype runs = 0;
    for (auto _ : state) {
        runs = parseAssistantMarkdown(answer).size();
        benchmark::DoNotOptimize(runs);
    }
    state.counters["runs"] = double(runs);
}
BENCHMARK(BM_ParseAnswer)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ParseHostile(benchmark::State& state)
{
    // The first three inputs are 20480 characters long, the same as the 20 KiB answer above, so
    // their times can be set side by side; the backticks number 10000.
    static const QString inputs[] = {QStringLiteral("\\*").repeated(10240), QStringLiteral("*.").repeated(10240),
                                     QStringLiteral("* an unclosed star on this line\n").repeated(640),
                                     QStringLiteral("`").repeated(10000)};
    const QString& input = inputs[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAssistantMarkdown(input).size());
}
// Both ends are included, so the range must grow with the array.
BENCHMARK(BM_ParseHostile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_HistoryKeystroke(benchmark::State& state)
{
    // A fixed moment keeps the grouping the same on every run; the sessions reach back 999 hours
    // from it, about 41 days.
    const QDateTime now(QDate(2025, 3, 14), QTime(12, 0));
    QList<SessionListResponse> sessions;
    for (int at = 0; at < 1000; ++at)
        sessions.append({QStringLiteral("s-%1").arg(at), QStringLiteral("Session about speed number %1").arg(at),
                         at % 3 ? QStringLiteral("active") : QStringLiteral("escalated"),
                         now.addSecs(-at * 3600).toUTC().toString(Qt::ISODate)});
    for (auto _ : state)
        benchmark::DoNotOptimize(groupSessions(filterSessions(sessions, QStringLiteral("Speed"), AssistantHistoryFilter::all), now).size());
}
BENCHMARK(BM_HistoryKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
