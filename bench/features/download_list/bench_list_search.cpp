// Search keys over 100,000 downloads as the home list draws them: each key's
// list ("3", "37", back to "3", then the search cleared) is handed to the
// item model, timed from there until the frame that shows it is up. Run it
// under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_download_list_search
// Each key's median is reported as "<key>_ms", the slowest of any as "max_ms".

#include "features/download_list/list_host.h"
#include "support/frame_flick.h"

#include <array>
#include <map>

// Filters the full table once per key before anything is timed, then hands the four finished lists
// in turn to one model that a real window draws. Each swapped frame stamps the clock into
// swappedAt and wakes a nested event loop, where waitForFrame compares the stamp with the moment
// the step began. The window must be exposed and have swapped one frame before the measured loop
// starts, or its setup would count towards the first key.
Q_IMPORT_QML_PLUGIN(Korvel_DownloadListPlugin)

using namespace korvel;

namespace {

constexpr int tableSize = 100'000;

// Completed clips, newest first, as a seasoned home lists them.
QList<DownloadEntity> table() {
    QList<DownloadEntity> rows;
    rows.reserve(tableSize);
    for (int i = tableSize; i > 0; --i) {
        DownloadEntity row;
        row.id = i;
        row.url = QStringLiteral("https://video.example/watch?v=%1").arg(i);
        row.filename = QStringLiteral("A clip numbered %1.mp4").arg(i);
        row.title = QStringLiteral("A clip numbered %1").arg(i);
        row.platform = QStringLiteral("youtube");
        row.savePath = QStringLiteral("/downloads");
        row.status = DownloadStatus::completed;
        row.totalBytes = 50'000'000;
        row.downloadedBytes = 50'000'000;
        // The time falls with the id, so list order and age agree: the first row gets
        // 1,700,100,000 seconds and the last 1,700,000,001.
        row.createdAt = Instant(std::chrono::seconds(1'700'000'000 + i));
        rows << row;
    }
    return rows;
}

DownloadRecords matching(const DownloadRecords& rows, const QString& key) {
    DownloadRecords kept;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].displayTitle().contains(key))
            kept.append(rows.record(i));
    }
    return kept;
}

void searchKeys(benchmark::State& state) {
    const DownloadRecords all(table());
    const std::array<QString, 4> keys{QStringLiteral("3"), QStringLiteral("37"), QStringLiteral("3"), QString()};
    // Runs parallel to keys, index by index. The key "3" occurs twice, and its two names keep
    // narrowing from the full list apart from widening back from "37".
    const std::array<QString, 4> names{QStringLiteral("key3"), QStringLiteral("key37"), QStringLiteral("back"),
                                       QStringLiteral("clear")};
    std::array<DownloadRecords, 4> lists;
    for (size_t k = 0; k < keys.size(); ++k)
        lists[k] = matching(all, keys[k]);
    auto model = std::make_shared<DownloadListItemModel>();
    const auto show = [&](const DownloadRecords& rows) {
        DownloadListAssemblyInput input;
        input.downloads = rows;
        // The full table goes along with every narrowed list, so only the shown rows change from
        // key to key.
        input.allDownloads = all;
        model->setInput(input, {}, {});
    };
    show(all);
    DownloadListController controller(bench::listHostDeps(model));

    QQuickView view;
    QSurfaceFormat format = view.format();
    // Interval 0 asks for swaps that don't wait for the display's refresh; at 60 Hz that wait
    // could add up to 16.7 ms to a sample. The format has to be set before the window is first
    // shown.
    format.setSwapInterval(0);
    view.setFormat(format);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Initial properties are applied while the root object is created, so they must be in place
    // before setSource.
    view.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)},
                               {QStringLiteral("viewMode"), QStringLiteral("list")}});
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
    QElapsedTimer clock;
    clock.start();
    // Atomic because the scene graph may emit frameSwapped on its render thread while the main
    // thread reads the value. -1 means no frame yet.
    std::atomic<qint64> swappedAt = -1;
    QEventLoop frame;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &frame, [&] { swappedAt = clock.nsecsElapsed(); },
                     Qt::DirectConnection);
    // Queued, so quit runs on the loop's own thread. A quit left over from an earlier frame can
    // end exec too soon, which is why waitForFrame checks the stamp again in a loop.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &frame, &QEventLoop::quit);
    const auto waitForFrame = [&](qint64 after) {
        // Five seconds cover the whole wait, however many stale wake-ups fall into it.
        limit.start(5000);
        while (swappedAt < after && limit.isActive())
            frame.exec();
        return swappedAt >= after;
    };
    view.update();
    waitForFrame(0);
    std::map<QString, std::vector<double>> times;
    size_t k = 0;
    for (auto _ : state) {
        const qint64 start = clock.nsecsElapsed();
        show(lists[k]);
        view.update();
        if (!waitForFrame(start)) {
            state.SkipWithError("the frame did not come");
            return;
        }
        const double ms = double(swappedAt - start) / 1e6;
        times[names[k]].push_back(ms);
        // The library wants seconds: a swap 8,000,000 ns after the start is kept as 8 ms and
        // passed on as 0.008.
        state.SetIterationTime(ms / 1e3);
        k = (k + 1) % keys.size();
    }
    double slowest = 0;
    for (const auto& [name, values] : times) {
        state.counters[name.toStdString() + "_ms"] = bench::percentile(values, 0.5);
        slowest = std::max(slowest, bench::percentile(values, 1.0));
    }
    state.counters["max_ms"] = slowest;
}

} // namespace

// Forty iterations are ten rounds of the four lists, so each name gets ten samples; a count that
// is no multiple of four would leave them uneven.
BENCHMARK(searchKeys)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
