// The companion inbox: a 4 MiB request read and parsed against a bare read
// and parse of the same file, a 30 KiB request from the link to its
// "accepted" answer through a route that answers at once, and the start-up
// sweep of 10,000 stale files against `find -delete` over the same folder.
#include "core/utils/bounded_json.h"
#include "core/utils/url/uri.h"
#include "features/browser/data/download_inbox_claim_store.h"
#include "features/browser/data/download_inbox_handler.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::browser;

namespace {

const QString prefix = QStringLiteral("[korvel-dl]");

// Builds valid JSON of exactly `bytes` bytes. Items are added until fewer than 64 bytes past the
// target mark remain, and that reserve holds the last item and the three closing brackets: an item
// with a six-digit id takes 39 bytes with its comma, so at 4 MiB at least 23 bytes are left.
// Spaces fill the rest, which JSON allows after the closing bracket.
QByteArray requestOfSize(qsizetype bytes) {
    QByteArray text = R"({"v":2,"intent":{"items":[)";
    int i = 0;
    while (text.size() < bytes - 64) {
        // Tested before `++i` below, so the first item gets no comma and the ids start at 1.
        if (i > 0)
            text += ',';
        text += R"({"id":")" + QByteArray::number(++i) + R"(","title":"a clip title"})";
    }
    text += "]}}";
    return text + QByteArray(bytes - text.size(), ' ');
}

// Throws on a failed open or a short write, so that no benchmark times a truncated request. The
// file is closed on return, which flushes it before a reader opens it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the fixture");
}

// A temporary directory with an `inbox` folder in it, removed with the object. `support` must stay
// declared before `inbox`, whose initializer reads its path. The store is given the inbox itself,
// the handler the directory above it.
struct Folder {
    QTemporaryDir support;
    QString inbox = support.path() + QStringLiteral("/inbox");
    Folder() { ::mkdir(QFile::encodeName(inbox).constData(), 0700); }
};

// The request is claimed once, before the timed loop, and the same claim is read in each
// iteration, so the time covers reading and parsing without the claim step. The id passed to
// `claim` is the file's name without `.json`.
void readAndParseThroughTheStore(benchmark::State& state) {
    Folder folder;
    const QByteArray request = requestOfSize(DownloadInboxClaimStore::kMaxRequestBytes);
    DownloadInboxClaimStore store(folder.inbox, prefix, 1);
    writeFile(folder.inbox + QStringLiteral("/bench_req_01.json"), request);
    const std::optional<DownloadInboxClaim> claim =
        QCoro::waitFor(store.claim(QStringLiteral("bench_req_01")));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(store.read(*claim)).size());
}

// The baseline for the store's read: the same bytes, with the file opened, read whole and parsed
// anew in each iteration.
void readAndParseBare(benchmark::State& state) {
    Folder folder;
    const QString path = folder.inbox + QStringLiteral("/bare.json");
    writeFile(path, requestOfSize(DownloadInboxClaimStore::kMaxRequestBytes));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(Json::parse(bytes.constBegin(), bytes.constEnd()).size());
    }
}

// Sends each kind of request to the same two steps, acknowledge and then complete, so that the
// measured time is the handler's own and not that of a real route.
class AnsweringRoutes final : public DownloadInboxRoutes {
public:
    QCoro::Task<> directFile(DownloadInboxHandling handling) override { return answer(std::move(handling)); }
    QCoro::Task<> envelope(DownloadInboxHandling handling) override { return answer(std::move(handling)); }
    QCoro::Task<> legacy(DownloadInboxHandling handling) override { return answer(std::move(handling)); }

private:
    // Takes the handling by value: it then lives in the coroutine's frame across both awaits,
    // whatever becomes of the caller's copy.
    static QCoro::Task<> answer(DownloadInboxHandling handling) {
        co_await handling.acknowledge(QStringLiteral("accepted"), QStringLiteral("queue_created"));
        co_await handling.complete();
    }
};

void claimToAcceptedAnswer(benchmark::State& state) {
    Folder folder;
    const QByteArray request = requestOfSize(30 * 1024);
    const auto handler = std::make_shared<DownloadInboxHandler>(folder.support.path(), prefix, 1,
                                                                std::make_shared<SystemClock>(),
                                                                std::make_shared<AnsweringRoutes>());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = QStringLiteral("bench_%1_handoff").arg(n++);
        writeFile(folder.inbox + u'/' + id + QStringLiteral(".json"), request);
        const Uri link = Uri::parse(QStringLiteral("korvel://download?id=") + id);
        state.ResumeTiming();
        QCoro::waitFor(handler->handle(link));
    }
}

// Leaves `count` empty files dated one hour back, well past the 15 minutes that the `find` run
// asks for. The times are set through the descriptor after creation, since creating a file stamps
// it with the present.
void fillWithStaleFiles(const QString& inbox, int count) {
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QFile::encodeName(inbox + QStringLiteral("/stale_%1.ack.json").arg(i));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::futimens(fd, old);
        ::close(fd);
    }
}

// A 10 ms timer of the UI thread runs beside the sweep; its longest gap
// says whether the sweep held the loop up.
void sweepThroughTheStore(benchmark::State& state) {
    Folder folder;
    const DownloadInboxClaimStore store(folder.inbox, prefix, 1);
    QTimer ui;
    ui.setInterval(10);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&ui, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    for (auto _ : state) {
        state.PauseTiming();
        fillWithStaleFiles(folder.inbox, 10'000);
        state.ResumeTiming();
        // Started before the timer, so the wait for the first tick counts as a gap too.
        sinceTick.start();
        ui.start();
        QCoro::waitFor(store.cleanupStale(SystemClock().now()));
        ui.stop();
        // Counts the stretch after the last tick. A sweep that blocked the loop for 80 ms from its
        // start would let no tick through, and without this line the gap would read 0.
        longestGap = std::max(longestGap, sinceTick.elapsed());
    }
    // The worst gap over all iterations, not an average. With a 10 ms timer, about 10 is the value
    // of a loop that was not held up.
    state.counters["longest_ui_gap_ms"] = double(longestGap);
}

// The time includes starting the `find` process and waiting for its exit. `-type f` keeps the
// inbox folder itself from being deleted, so the next iteration can fill it again.
void sweepWithFind(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        state.PauseTiming();
        fillWithStaleFiles(folder.inbox, 10'000);
        state.ResumeTiming();
        QProcess::execute(QStringLiteral("find"),
                          {folder.inbox, QStringLiteral("-maxdepth"), QStringLiteral("1"),
                           QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-mmin"),
                           QStringLiteral("+15"), QStringLiteral("-delete")});
    }
}

// Sorts a copy, as the input is const. It takes the element at half the size: index 2 of five
// values, the upper of the two middle ones for an even count. The input must not be empty.
double median(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

BENCHMARK(readAndParseThroughTheStore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readAndParseBare)->Unit(benchmark::kMillisecond)->UseRealTime();
// The p50 is taken over the five repetitions, each of them already an average over its iterations,
// so it is not the median of single handoffs.
BENCHMARK(claimToAcceptedAnswer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("p50", median);
BENCHMARK(sweepThroughTheStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Wall time matters here: the deleting happens in a child process, whose processor time is not in
// this thread's. The fixed count bounds the untimed work to 5 fills of 10,000 files.
BENCHMARK(sweepWithFind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
