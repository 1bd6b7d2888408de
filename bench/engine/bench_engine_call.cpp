// One engine call through the bridge: encode, dispatch, the engine's reply,
// decode, on the app's event loop.
#include "bridge/engine_lib.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Measures single calls into the native library and reports their spread, not just the mean. The
// library is opened and initialised once, before any sample is taken, and both benchmarks share
// it. Each passes a lambda to measure(), a coroutine that waitFor() drives to its end.
korvel::bridge::EngineLib& engine() {
    static korvel::bridge::EngineLib lib;
    if (!lib.isInitialized()) {
        QCoro::waitFor(lib.init(
            korvel::bridge::ExternalLibrary::open(QStringLiteral(KORVEL_ENGINE_DIR "/libkorvel_native.so"))));
    }
    return lib;
}

template <class Call> QCoro::Task<> measure(benchmark::State& state, Call call) {
    std::vector<double> micros;
    // Room for 1,048,576 samples, so up to that count no reallocation disturbs the loop.
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        // The clock starts before the task is created, so work done in the call itself is counted
        // too.
        auto task = call();
        co_await task;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    // With 1000 samples the median is index 500 and the p99 index 990; no samples give 0.
    state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
    state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
}

void BM_EngineCallParseProgress(benchmark::State& state) {
    auto& api = engine().api();
    const QString line = QStringLiteral("[korvel-progress]downloading|1048576|10485760|NA|2097152.5|4");
    QCoro::waitFor(measure(state, [&api, &line] { return api.ytdlpParseProgress(line); }));
}
BENCHMARK(BM_EngineCallParseProgress)->Unit(benchmark::kMicrosecond);

void BM_EngineCallAbi(benchmark::State& state) {
    auto& api = engine().api();
    QCoro::waitFor(measure(state, [&api] { return api.nativeBridgeAbi(); }));
}
BENCHMARK(BM_EngineCallAbi)->Unit(benchmark::kMicrosecond);
} // namespace
