#pragma once

// Flicks a list one step at a time and times every frame on its own, until
// its swap: the frame that shows a step from the step, which lays out the
// rows that scroll in, and any other frame (items the view readies between
// frames) from the start of its turn on the main thread. So a frame's time
// holds laying out, handing the scene to the render thread, drawing it and
// putting it up. A step waits until the frames before it are up and the
// window has been quiet for a moment, as a frame paced by the display
// would: no frame is counted as waiting for another.
// Run such a benchmark under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_<name>
// The frame times are reported as "p50_ms", "p95_ms" and "max_ms", with
// the count of frames over 33 ms as "over_33ms".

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
#include <vector>
#include <benchmark/benchmark.h>

// The modules every host of a flick stands on; a benchmark imports its own
// feature's module beside them.
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

namespace korvel::bench {

// Where no vertical sync paces a window, as on Xvfb, Qt holds every update
// request back for 5 ms before it delivers it, so that requests made close
// together make one frame. Flicking by animation, that wait overlaps the
// drawing of the frame before; here, where every frame waits for the one
// before it, it would be counted as if drawing took it. The value is read
// once, on the first request, so it is set before anything starts.
inline const bool updatesUndelayed = qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");

inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// Loads `host` into `view` with `properties`, shows it and flicks the
// Flickable its root names as "flickable" (or, given `flickableName`, the
// one of that object name inside it) down by `step` px an iteration (3,000
// px a second at 60 frames a second by default), back to the top at the
// end. False, with the benchmark skipped, when the host cannot be shown.
inline bool flickAndTimeFrames(benchmark::State& state, QQuickView& view, const QUrl& host,
                               const QVariantMap& properties, double step = 50,
                               const QString& flickableName = {}) {
    QSurfaceFormat format = view.format();
    format.setSwapInterval(0);
    view.setFormat(format);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setInitialProperties(properties);
    view.setSource(host);
    if (view.status() != QQuickView::Ready) {
        state.SkipWithError("the host did not load");
        return false;
    }
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the window was not shown");
        return false;
    }
    auto* flickable = flickableName.isEmpty() ? view.rootObject()->property("flickable").value<QQuickItem*>()
                                              : view.rootObject()->findChild<QQuickItem*>(flickableName);
    if (!flickable) {
        state.SkipWithError("the host holds no such list");
        return false;
    }
    // The pointer rests outside the window: nothing under it takes hover as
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
    // The window's frames are heard only while this lives: after the
    // flick, nothing reads the times any more.
    QObject listening;
    QObject::connect(&view, &QQuickWindow::afterAnimating, &listening, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 shownStep = stepAt.exchange(-1);
        turnShowsStep = shownStep >= 0;
        turnAt = shownStep >= 0 ? shownStep : now;
        lastActivity = now;
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::afterSynchronizing, &listening, [&] {
        drawnFrom = turnAt.load();
        drawsStep = turnShowsStep.load();
    }, Qt::DirectConnection);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &listening, [&] {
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
            return false;
        }
        state.SetIterationTime(double(stepShownAt - start) / 1e9);
        settle();
    }
    const std::lock_guard lock(timesGuard);
    state.counters["p50_ms"] = percentile(frames, 0.50);
    state.counters["p95_ms"] = percentile(frames, 0.95);
    state.counters["max_ms"] = percentile(frames, 1.0);
    state.counters["frames"] = double(frames.size());
    // Frames that miss two refreshes of a 60 Hz display.
    state.counters["over_33ms"] = double(std::count_if(frames.cbegin(), frames.cend(), [](double ms) { return ms > 33; }));
    return true;
}

} // namespace korvel::bench
