// The support screen's work a person waits on: grouping the failed downloads
// of a large list, a ticket chat's reload that brings nothing new, and the
// report that goes with a mail.

#include "features/support/domain/failure_groups.h"
#include "features/support/domain/support_report.h"
#include "features/support/presentation/ticket_messages_model.h"

#include <QSignalSpy>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// 100,000 downloads, 5,000 of them failed in groups of five attempts.
void BM_FailureGroups(benchmark::State& state)
{
    QList<DownloadEntity> downloads;
    downloads.reserve(100'000);
    for (int at = 0; at < 100'000; ++at) {
        DownloadEntity download;
        download.id = at;
        download.platform = QStringLiteral("youtube");
        download.title = QStringLiteral("Video %1").arg(at % 20 == 0 ? at / 100 : at);
        download.status = at % 20 == 0 ? DownloadStatus::failed : DownloadStatus::completed;
        download.errorMessage = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::serverError, QStringLiteral("HTTP 503"));
        download.updatedAt = Instant(std::chrono::seconds(1'700'000'000 + at));
        downloads.append(download);
    }
    qsizetype groups = 0;
    for (auto _ : state) {
        groups = recentFailureGroups(downloads, {}).size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_FailureGroups)->Unit(benchmark::kMillisecond);

// A timed reload of a ticket of 500 messages that changed nothing: the rows a view would redraw.
void BM_ChatReloadUnchanged(benchmark::State& state)
{
    QList<TicketChatLine> lines;
    for (int at = 0; at < 500; ++at)
        lines.append({QStringLiteral("m%1").arg(at), false, at % 2 == 0, QStringLiteral("You · Jan 3, 2027 5:36 PM"),
                      QStringLiteral("Message %1 of the conversation").arg(at)});
    TicketMessagesModel model(nullptr);
    model.apply(lines);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    for (auto _ : state)
        model.apply(lines);
    state.counters["model_changes"] = double(inserted.size() + removed.size() + changed.size() + reset.size());
}
BENCHMARK(BM_ChatReloadUnchanged)->Unit(benchmark::kMicrosecond);

// The report of a full installation with its eight newest failures.
void BM_ReportText(benchmark::State& state)
{
    SupportReport report;
    report.appVersion = QStringLiteral("2.4.1");
    report.operatingSystem = QStringLiteral("linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)");
    report.language = QStringLiteral("en_US");
    report.engine = QStringLiteral("auto");
    report.tools = {{QStringLiteral("yt-dlp"), QStringLiteral("2025.01.01")}, {QStringLiteral("ffmpeg"), QStringLiteral("6.0")},
                    {QStringLiteral("deno"), QStringLiteral("MISSING")}};
    for (int at = 0; at < 8; ++at)
        report.recentFailures.append(QStringLiteral("youtube · serverError · HTTP 503 from the server %1").arg(at));
    for (auto _ : state)
        benchmark::DoNotOptimize(report.toPlainText());
}
BENCHMARK(BM_ReportText)->Unit(benchmark::kMicrosecond);

} // namespace
