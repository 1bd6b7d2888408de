// SHA-256 of a 1 GiB file in this process against `openssl dgst -sha256` on
// the same file, in the same run. The in-process figure should stay within
// 1.2 times openssl's.
#include "core/crypto/sha256.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Runs openssl directly (no shell), its output discarded.
void runOpenssl(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::array<std::string, 4> words{"openssl", "dgst", "-sha256", path};
    std::array<char*, 5> argv{words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
}

void BM_OpensslDgst(benchmark::State& state) {
    const std::string& path = sample().path();
    for (auto _ : state)
        runOpenssl(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

} // namespace

// Warm the page cache once so neither side pays for the first read.
BENCHMARK(BM_OpensslDgst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Name("warm_up");
BENCHMARK(BM_OpensslDgst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_InProcessSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
