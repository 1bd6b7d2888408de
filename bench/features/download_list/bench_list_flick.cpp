// Flicking through 10,000 downloads, as rows and as grid cards: every frame
// moves the view by one flick step, and the time from that move until the
// frame is on screen is one frame. Run it under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_download_list_flick
// The 95th percentile of the frame times is reported as "p95_ms".

#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/download_files.h"
#include "features/playback_types/playback_queue_notifier.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Korvel_DownloadListPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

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

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

void flick(benchmark::State& state, const QString& viewMode) {
    auto model = std::make_shared<DownloadListItemModel>();
    DownloadListAssemblyInput input;
    input.downloads = table();
    model->setInput(input, {}, {});
    DownloadListController::Deps deps;
    deps.model = model;
    // Nothing is picked while flicking.
    deps.selection = {std::make_shared<const StateNotifier<QList<qint64>>>(QList<qint64>{}), [](const QList<qint64>&) {}};
    DownloadOpener::Deps opener;
    opener.queue = std::make_shared<PlaybackQueueNotifier>();
    opener.fileExists = &DownloadFiles::exists;
    deps.opener = std::make_shared<DownloadOpener>(opener);
    DownloadListController controller(deps);

    QQuickView view;
    QSurfaceFormat format = view.format();
    format.setSwapInterval(0);
    view.setFormat(format);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)},
                               {QStringLiteral("viewMode"), viewMode}});
    view.setSource(QUrl(QStringLiteral("qrc:/bench_flick/FlickHost.qml")));
    if (view.status() != QQuickView::Ready) {
        state.SkipWithError("the host did not load");
        return;
    }
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    auto* flickable = view.rootObject()->property("flickable").value<QQuickItem*>();
    // The swap may be announced from the render thread: the loop ends on the
    // main thread's next turn after it.
    QEventLoop frame;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &frame, &QEventLoop::quit);

    // A hard flick: 3,000 px a second at 60 frames a second, back to the top at the end.
    constexpr double step = 50;
    std::vector<double> frames;
    double y = 0;
    for (auto _ : state) {
        const double end = flickable->property("contentHeight").toDouble() - flickable->height();
        y = y + step > end ? 0 : y + step;
        QElapsedTimer timer;
        timer.start();
        flickable->setProperty("contentY", y);
        view.update();
        limit.start(5000);
        frame.exec();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["p50_ms"] = percentile(frames, 0.50);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["max_ms"] = percentile(frames, 1.0);
    state.counters["rows"] = model->count();
}

void flickRows(benchmark::State& state) { flick(state, QStringLiteral("list")); }
void flickGrid(benchmark::State& state) { flick(state, QStringLiteral("grid")); }

} // namespace

BENCHMARK(flickRows)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(flickGrid)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
