// The discovery page's lists: the trending listing read through the
// repository against the same yt-dlp command run bare, the tool a script
// that fetches a 30-entry listing from a local server and prints it (the
// target: a ratio of 1.10 at most); and the mixed feed's four searches
// against searches answering after a second each (ready within 1.2 s).
#include "bridge/engine_api_source.h"
#include "core/platform/timer_source.h"
#include "features/youtube_search/data/youtube_search_repository.h"
#include "features/youtube_search/presentation/explore_feeds.h"
#include "support/local_http_server.h"
#include "support/paired_runs.h"
#include "support/task_wait.h"

#include <QCoroTimer>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdexcept>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

// Trending runs no engine call.
class NoEngine final : public bridge::EngineApiSource {
public:
    bridge::EngineLibApi& api() const override { throw std::logic_error("trending asks no engine"); }
};

// A yt-dlp that writes its arguments beside itself, then fetches the
// listing from the server and prints it, one JSON line an entry.
struct ListingTool {
    QTemporaryDir folder;
    test::LocalHttpServer server;
    std::string listing;

    ListingTool()
    {
        for (int n = 0; n < 30; ++n) {
            const QJsonObject entry{{u"id"_s, u"trend%1"_s.arg(n, 6, 10, QChar(u'0'))},
                                    {u"title"_s, u"Trending clip %1"_s.arg(n)},
                                    {u"url"_s, u"https://www.youtube.com/watch?v=trend%1"_s.arg(n, 6, 10, QChar(u'0'))},
                                    {u"duration"_s, 60 + n},
                                    {u"view_count"_s, 1000 * n},
                                    {u"channel"_s, u"Channel %1"_s.arg(n % 7)}};
            listing += QJsonDocument(entry).toJson(QJsonDocument::Compact).toStdString() + "\n";
        }
        server.server().Get("/listing", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(listing, "application/x-ndjson");
        });
        server.start();
        QFile script(path());
        script.open(QIODevice::WriteOnly);
        script.write(u"#!/usr/bin/python3\n"
                     "import sys, urllib.request\n"
                     "open(%1, 'w').write('\\n'.join(sys.argv[1:]))\n"
                     "sys.stdout.write(urllib.request.urlopen(%2).read().decode())\n"_s
                         .arg(quoted(argumentsFile()), quoted(server.baseUrl() + u"/listing"_s))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static QString quoted(const QString& text) { return u"'"_s + text + u"'"_s; }
    QString path() const { return folder.filePath(u"yt-dlp"_s); }
    QString argumentsFile() const { return folder.filePath(u"arguments"_s); }
    QStringList arguments() const
    {
        QFile file(argumentsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n') : QStringList{};
    }
};

// Pairs of the repository's trending and the command it ran, run bare,
// its output read and nothing more: a ratio of seconds, Korvel over bare.
void trendingAgainstTheBareCommand(benchmark::State& state)
{
    ListingTool tool;
    const YouTubeSearchRepository repository({tool.path(), {}, {}, tool.folder.path()}, std::make_shared<NoEngine>(),
                                             std::make_shared<QtTimerSource>());
    const auto throughKorvel = [&] {
        QElapsedTimer clock;
        clock.start();
        const auto result = test::waitTask(repository.trending());
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!result.isSuccess() || result.dataOrThrow().size() != 30)
            bench::failBench(u"trending did not list the 30 entries"_s);
        return seconds;
    };
    // The first run tells the arguments.
    throughKorvel();
    const QStringList arguments = tool.arguments();
    const auto bare = [&] {
        QElapsedTimer clock;
        clock.start();
        QProcess run;
        run.start(tool.path(), arguments);
        if (!run.waitForFinished(30000) || run.exitCode() != 0)
            bench::failBench(u"the bare command failed"_s);
        benchmark::DoNotOptimize(run.readAllStandardOutput());
        return clock.nsecsElapsed() / 1e9;
    };
    bench::PairedRuns pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < bench::pairCount(); ++pair)
            pairs.run(throughKorvel, bare);
        state.SetIterationTime(pairs.lastKorvel());
    }
    pairs.report(state);
}

// Searches that answer 12 videos a second after they are asked; the rest
// answers nothing at once.
class SlowSearches final : public ExploreFeedSources {
public:
    QCoro::Task<> toolsReady() override { co_return; }
    std::optional<QString> proxyUrl() override { return std::nullopt; }
    QCoro::Task<Result<Results>> search(QString query, int count, std::optional<QString>) override
    {
        co_await QCoro::sleepFor(std::chrono::seconds(1));
        Results found;
        for (int n = 0; n < std::min(count, 12); ++n) {
            YouTubeSearchResult result;
            result.id = query + QString::number(n);
            result.title = query + u" "_s + QString::number(n);
            result.url = u"https://www.youtube.com/watch?v="_s + result.id;
            found << result;
        }
        co_return Result<Results>::success(found);
    }
    QCoro::Task<Result<Results>> trending(std::optional<QString>) override { co_return Result<Results>::success({}); }
    QCoro::Task<std::optional<QString>> detectRegion() override { co_return std::nullopt; }
    QCoro::Task<Results> chartVideos(QString) override { co_return Results{}; }
};

void mixedFeedOfSlowSearches(benchmark::State& state)
{
    const auto sources = std::make_shared<SlowSearches>();
    qsizetype listed = 0;
    for (auto _ : state) {
        QElapsedTimer ready;
        ready.start();
        listed = test::waitTask(loadMixedFeed(sources, QDate(2027, 1, 4))).size();
        state.SetIterationTime(ready.nsecsElapsed() / 1e9);
    }
    state.counters["videos"] = double(listed);
}

} // namespace

BENCHMARK(trendingAgainstTheBareCommand)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(mixedFeedOfSlowSearches)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
