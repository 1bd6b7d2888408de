// What a copied link costs before any fetch: 10,000 distinct copies through
// the clipboard monitor and the capture service to a popup stand-in that
// answers at once, and the memory left once the repeat windows have passed.

#include "capture_service_fixture.h"
#include "core/platform/freed_memory_release.h"
#include "support/resident_memory.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr int kCopies = 10'000;

QString copyNumber(int n) { return QStringLiteral("https://www.youtube.com/watch?v=%1").arg(n, 11, 10, QLatin1Char('0')); }

void offerOne(CaptureServiceFixture& f, int n) {
    f.clipboard->copy(copyNumber(n));
    // The popup the stand-in shows is gone by the next copy, so each copy
    // is offered at once instead of waiting out the debounce.
    f.popup->visible = false;
    f.popup->calls.clear();
    f.effects.clear();
}

void BM_DistinctCopies(benchmark::State& state) {
    for (auto _ : state) {
        CaptureServiceFixture f;
        waitTask(f.service->start());
        offerOne(f, -1);
        releaseFreedHeapPages();
        const qint64 before = residentKiB();
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < kCopies; ++n)
            offerOne(f, n);
        QCoreApplication::processEvents();
        const double perCopyUs = double(timer.nsecsElapsed()) / 1000.0 / kCopies;
        releaseFreedHeapPages();
        const qint64 filled = residentKiB();
        // Past the monitor's minute: the next copy drops every older entry.
        f.clock->advance(std::chrono::seconds(61));
        offerOne(f, kCopies);
        releaseFreedHeapPages();
        const qint64 after = residentKiB();
        state.counters["us_per_copy"] = perCopyUs;
        state.counters["rss_growth_KiB"] = double(filled - before);
        state.counters["rss_after_windows_KiB"] = double(after - before);
        state.counters["monitor_seen"] = double(f.monitor->seenCount());
    }
}
BENCHMARK(BM_DistinctCopies)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
