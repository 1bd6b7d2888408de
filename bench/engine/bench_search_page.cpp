// One page of a served 21-entry listing: through the engine as the search
// listing asks for it (the bridge, the engine's own yt-dlp run and its
// parse, the records back on the app's loop) against the same range asked of
// yt-dlp alone (`--flat-playlist -J --playlist-items 1-21`), in pairs of
// alternating order. The listing is an RSS feed, which yt-dlp's generic
// extractor reads as a playlist without any network beyond loopback.
#include "bridge/engine_lib.h"
#include "support/bench_server.h"
#include "support/paired_runs.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>

namespace {
using namespace korvel;
using SteadyClock = std::chrono::steady_clock;

// Serves a generated feed from this process and has both sides list it, returning the titles they
// found and the seconds they took. PairedRuns calls the two sides, and the title lists are
// compared after each pair, so a fast but wrong answer fails the bench. The entry count feeds the
// generator, both requests and the final check, which keeps them in step.
constexpr int kEntries = 21;
const QString kYtDlp = QStringLiteral("/usr/bin/yt-dlp");

// Titles run from "Clip 1" to "Clip 21" in feed order, which is what the comparison relies on. The
// base address is inserted unescaped, so it must hold no characters special to XML.
std::string feed(const std::string& base) {
    std::string items;
    for (int i = 1; i <= kEntries; ++i) {
        const std::string n = std::to_string(i);
        items += "<item><title>Clip " + n + "</title><link>" + base + "/v/" + n + ".mp4</link><guid>clip-" + n +
                 "</guid></item>";
    }
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Bench feed</title><link>" + base +
           "/</link>" + items + "</channel></rss>";
}

// The first call opens the library and waits for its initialisation; later calls return the same
// object.
bridge::EngineLib& engine() {
    static bridge::EngineLib lib;
    if (!lib.isInitialized()) {
        QCoro::waitFor(lib.init(
            bridge::ExternalLibrary::open(QStringLiteral(KORVEL_ENGINE_DIR "/libkorvel_native.so"))));
    }
    return lib;
}

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// The entries' titles, in order, each side's answer compared by them.
QStringList throughEngine(const QString& url, double& seconds) {
    bridge::YtdlpToolArgs tool;
    // The engine is given the same yt-dlp program that alone() starts, so the pair differs only in
    // what surrounds it.
    tool.binaryPath = kYtDlp;
    const auto start = SteadyClock::now();
    const QList<bridge::YouTubeSearchResultDto> results =
        QCoro::waitFor(engine().api().ytdlpSearchYoutubePage(tool, url, 1, kEntries));
    // Stopped before the titles are copied, since that copy only serves the comparison.
    seconds = secondsSince(start);
    QStringList titles;
    for (const auto& result : results)
        titles << result.title;
    return titles;
}

QStringList alone(const QString& url, double& seconds) {
    QProcess ytdlp;
    const auto start = SteadyClock::now();
    // --ignore-config keeps a user's own settings from changing the run, and "--" ends the options
    // so that the address is read as an address.
    ytdlp.start(kYtDlp, {QStringLiteral("--ignore-config"), QStringLiteral("--no-color"),
                         QStringLiteral("--no-progress"), QStringLiteral("-J"), QStringLiteral("--flat-playlist"),
                         QStringLiteral("--playlist-items"), QStringLiteral("1-%1").arg(kEntries),
                         QStringLiteral("--"), url});
    // The exit status is looked at only once the process has finished within 60 seconds; a timeout
    // fails the bench too.
    if (!ytdlp.waitForFinished(60000) || ytdlp.exitStatus() != QProcess::NormalExit || ytdlp.exitCode() != 0)
        bench::failBench(QStringLiteral("yt-dlp alone failed: %1").arg(QString::fromUtf8(ytdlp.readAllStandardError())));
    const QByteArray answer = ytdlp.readAllStandardOutput();
    // Reading the output is part of the time, while parsing the JSON below is not.
    seconds = secondsSince(start);
    QStringList titles;
    // Output that is not the expected JSON gives an empty array here, and the caller's count check
    // then fails.
    for (const QJsonValue entry : QJsonDocument::fromJson(answer).object().value(QStringLiteral("entries")).toArray())
        titles << entry.toObject().value(QStringLiteral("title")).toString();
    return titles;
}

void BM_SearchPageAgainstYtDlp(benchmark::State& state) {
    // Set before engine() is first called from this benchmark, so the library is loaded with the
    // variable in place.
    qputenv("KORVEL_BIN_DIR", KORVEL_ENGINE_DIR);
    bench::requireTool(kYtDlp);
    std::string base;
    // The address is known only once the server exists, so the handler holds a reference and
    // builds the feed on request. The string is declared before the server, so it outlives the
    // handler, and it is filled in before the first request.
    bench::BenchServer server([&base](test::LocalHttpServer& local) {
        local.server().Get("/feed.xml", [&base](const httplib::Request&, httplib::Response& response) {
            response.set_content(feed(base), "application/rss+xml");
        });
    });
    base = server.url(QString()).toStdString();
    const QString url = server.url(QStringLiteral("/feed.xml"));
    bench::PairedRuns pairs;
    for (auto _ : state) {
        QStringList viaEngine;
        QStringList viaYtDlp;
        pairs.run(
            [&] {
                double seconds = 0;
                viaEngine = throughEngine(url, seconds);
                return seconds;
            },
            [&] {
                double seconds = 0;
                viaYtDlp = alone(url, seconds);
                return seconds;
            });
        // The count is checked as well as equality, because two empty lists would be equal: 0
        // entries on both sides still fails against 21.
        if (viaEngine.size() != kEntries || viaEngine != viaYtDlp)
            bench::failBench(QStringLiteral("the pages differ: %1 entries through the engine, %2 alone")
                                 .arg(viaEngine.size())
                                 .arg(viaYtDlp.size()));
        // The loop itself runs both sides, so its own elapsed time would be of no use;
        // UseManualTime takes this figure instead.
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}
BENCHMARK(BM_SearchPageAgainstYtDlp)->Iterations(bench::pairCount())->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
