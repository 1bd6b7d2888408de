// Flicking through 10,000 downloads, as rows and as grid cards, one flick
// step at a time. Every frame of the flick is timed on its own, until its
// swap: the frame that shows a step from the step, which lays out the rows
// that scroll in, and any other frame (cards the view readies between
// frames) from the start of its turn on the main thread. So a frame's time
// holds laying out, handing the scene to the render thread, drawing it and
// putting it up. A step waits until the frames before it are up and the
// window has been quiet for a moment, as a frame paced by the display
// would: no frame is counted as waiting for another.
// Run it under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_download_list_flick
// The 95th percentile of the frame times is reported as "p95_ms".

#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/download_files.h"
#include "features/playback_state/playback_queue_notifier.h"

#include <QCursor>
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
#include <atomic>
#include <mutex>
#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Korvel_DownloadListPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;

namespace {

constexpr int tableSize = 10'000;

// Where no vertical sync paces a window, as on Xvfb, Qt holds every update
// request back for 5 ms before it delivers it, so that requests made close
// together make one frame. Flicking by animation, that wait overlaps the
// drawing of the frame before; here, where every frame waits for the one
// before it, it would be counted as if drawing took it. The value is read
// once, on the first request, so it is set before anything starts.
const bool updatesUndelayed = qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");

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
    // The pointer rests outside the window: no card under it takes hover as
    // the list moves.
    QCursor::setPos(view.geometry().bottomRight() + QPoint(20, 20));

    QElapsedTimer clock;
    clock.start();
    // Written on the main thread, read on the render thread while the main
    // thread waits for it, or read after the swap.
    std::atomic<qint64> stepAt = -1;
    std::atomic<qint64> turnAt = -1;
    std::atomic<bool> turnShowsStep = false;
    // The frame on the render thread.
    std::atomic<qint64> drawnFrom = -1;
    std::atomic<bool> drawsStep = false;
    std::atomic<qint64> stepShownAt = -1;
    std::atomic<qint64> lastActivity = 0;
    std::mutex timesGuard;
    std::vector<double> frames;
    QObject::connect(&view, &QQuickWindow::afterAnimating, &view, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 step = stepAt.exchange(-1);
        turnShowsStep = step >= 0;
        turnAt = step >= 0 ? step : now;
        lastActivity = now;
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::afterSynchronizing, &view, [&] {
        drawnFrom = turnAt.load();
        drawsStep = turnShowsStep.load();
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = clock.nsecsElapsed();
        {
            const std::lock_guard lock(timesGuard);
            frames.push_back(double(now - drawnFrom) / 1e6);
        }
        if (drawsStep.exchange(false))
            stepShownAt = now;
        lastActivity = now;
    }, Qt::DirectConnection);

    QEventLoop frame;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &frame, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &frame, &QEventLoop::quit);
    // Runs the main thread until the window has put up nothing and started
    // nothing for 3 ms.
    const auto settle = [&] {
        constexpr qint64 quiet = 3'000'000;
        tick.start();
        while (clock.nsecsElapsed() - lastActivity < quiet && limit.isActive())
            frame.exec();
        tick.stop();
    };

    // A hard flick: 3,000 px a second at 60 frames a second, back to the top at the end.
    constexpr double step = 50;
    double y = 0;
    limit.start(5000);
    settle();
    {
        const std::lock_guard lock(timesGuard);
        frames.clear();
    }
    for (auto _ : state) {
        const double end = flickable->property("contentHeight").toDouble() - flickable->height();
        y = y + step > end ? 0 : y + step;
        stepShownAt = -1;
        const qint64 start = clock.nsecsElapsed();
        stepAt = start;
        flickable->setProperty("contentY", y);
        view.update();
        limit.start(5000);
        while (stepShownAt < 0 && limit.isActive())
            frame.exec();
        if (stepShownAt < 0) {
            state.SkipWithError("the frame did not come");
            return;
        }
        state.SetIterationTime(double(stepShownAt - start) / 1e9);
        settle();
    }
    const std::lock_guard lock(timesGuard);
    state.counters["p50_ms"] = percentile(frames, 0.50);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["max_ms"] = percentile(frames, 1.0);
    state.counters["frames"] = double(frames.size());
    state.counters["rows"] = model->count();
}

void flickRows(benchmark::State& state) { flick(state, QStringLiteral("list")); }
void flickGrid(benchmark::State& state) { flick(state, QStringLiteral("grid")); }

} // namespace

BENCHMARK(flickRows)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(flickGrid)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
