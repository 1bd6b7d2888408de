// SHA-256 of a 1 GiB file in this process against `openssl dgst -sha256` on
// the same file, in pairs of alternating order in the same run. The in-process figure should stay within
// 1.2 times openssl's.
#include "core/crypto/sha256.h"
#include "support/paired_runs.h"

#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t kFileBytes = uint64_t(1) << 30;

class SampleFile {
public:
    SampleFile() {
        char pattern[] = "/tmp/korvel-digest-bench-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        m_path = m_dir + "/sample.bin";
        std::ofstream out(m_path, std::ios::binary);
        std::vector<char> block(1 << 20);
        std::mt19937_64 random(42);
        for (uint64_t written = 0; written < kFileBytes; written += block.size()) {
            for (size_t i = 0; i < block.size(); i += 8) {
                const uint64_t value = random();
                std::memcpy(block.data() + i, &value, 8);
            }
            out.write(block.data(), std::streamsize(block.size()));
        }
    }
    ~SampleFile() { std::filesystem::remove_all(m_dir); }
    const std::string& path() const { return m_path; }

private:
    std::string m_dir;
    std::string m_path;
};

const SampleFile& sample() {
    static const SampleFile file;
    return file;
}

void BM_InProcessSha256(benchmark::State& state) {
    const std::string& path = sample().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(korvel::crypto::sha256FileHex(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

const QString kOpenssl = QStringLiteral("/usr/bin/openssl");

// openssl's digest of the file, timed as a whole process.
double openssl(const std::string& path, std::string& hex) {
    QProcess process;
    const auto start = std::chrono::steady_clock::now();
    process.start(kOpenssl, {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-r"),
                             QString::fromStdString(path)});
    process.waitForFinished(-1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        korvel::bench::failBench(QStringLiteral("openssl dgst failed (exit code %1)").arg(process.exitCode()));
    hex = process.readAllStandardOutput().split(' ').value(0).trimmed().toStdString();
    return seconds;
}

// The two in pairs of alternating order; a pair whose digests differ fails.
void BM_DigestAgainstOpenssl(benchmark::State& state) {
    korvel::bench::requireTool(kOpenssl);
    const std::string& path = sample().path();
    korvel::bench::PairedRuns pairs;
    for (auto _ : state) {
        std::string ours;
        std::string theirs;
        pairs.run(
            [&] {
                const auto start = std::chrono::steady_clock::now();
                ours = korvel::crypto::sha256FileHex(path);
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            },
            [&] { return openssl(path, theirs); });
        if (ours != theirs)
            korvel::bench::failBench(QStringLiteral("the digests differ: %1 in process, %2 from openssl")
                                         .arg(QString::fromStdString(ours), QString::fromStdString(theirs)));
    }
    pairs.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

} // namespace

// The in-process run first warms the page cache so neither side pays for the first read.
BENCHMARK(BM_InProcessSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DigestAgainstOpenssl)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(korvel::bench::pairCount());
BENCHMARK_MAIN();
