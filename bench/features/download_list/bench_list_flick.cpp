// Flicking through 10,000 downloads, as rows and as grid cards, one flick
// step at a time, every frame timed on its own (support/frame_flick.h).
// Run it under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_download_list_flick
// The 95th percentile of the frame times is reported as "p95_ms".

#include "features/download_list/list_host.h"
#include "support/frame_flick.h"


Q_IMPORT_QML_PLUGIN(Korvel_DownloadListPlugin)

using namespace korvel;

namespace {

constexpr int tableSize = 10'000;

QList<DownloadEntity> table() {
    QList<DownloadEntity> rows;
    rows.reserve(tableSize);
    const QList<DownloadStatus> statuses = {DownloadStatus::completed, DownloadStatus::completed,
                                            DownloadStatus::failed,    DownloadStatus::paused,
                                            DownloadStatus::queued,    DownloadStatus::cancelled};
    for (int i = 0; i < tableSize; ++i) {
        DownloadEntity row;
        row.id = tableSize - i;
        row.url = QStringLiteral("https://example.com/watch?v=%1").arg(i);
        row.filename = QStringLiteral("Clip number %1.mp4").arg(i);
        row.title = QStringLiteral("Clip number %1 with a title of some length").arg(i);
        row.platform = i % 3 ? QStringLiteral("youtube") : QStringLiteral("vimeo");
        row.savePath = QStringLiteral("/downloads");
        row.status = i < 10 ? DownloadStatus::downloading : statuses[i % statuses.size()];
        row.totalBytes = 50'000'000;
        row.downloadedBytes = row.status == DownloadStatus::completed ? 50'000'000 : 20'000'000;
        row.qualityLabel = QStringLiteral("1080p");
        row.duration = 60 + i % 600;
        rows << row;
    }
    return rows;
}

void flick(benchmark::State& state, const QString& viewMode) {
    auto model = std::make_shared<DownloadListItemModel>();
    DownloadListAssemblyInput input;
    input.downloads = table();
    model->setInput(input, {}, {});
    DownloadListController controller(bench::listHostDeps(model));

    QQuickView view;
    if (bench::flickAndTimeFrames(state, view, QUrl(QStringLiteral("qrc:/bench_flick/FlickHost.qml")),
                                  {{QStringLiteral("controller"), QVariant::fromValue(&controller)},
                                   {QStringLiteral("viewMode"), viewMode}}))
        state.counters["rows"] = model->count();
}

void flickRows(benchmark::State& state) { flick(state, QStringLiteral("list")); }
void flickGrid(benchmark::State& state) { flick(state, QStringLiteral("grid")); }

} // namespace

BENCHMARK(flickRows)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(flickGrid)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
