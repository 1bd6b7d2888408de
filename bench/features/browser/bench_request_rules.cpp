// The profile's request rules with 50,000 listed ad hosts: one iteration is
// one request a page makes, decided as the web engine asks for it. The mix
// is a page's: subresources of the page's own host, of a CDN, of a listed
// host's subdomain, and media.
#include "core/auth/site_domains.h"
#include "features/browser/domain/browser_request_rules.h"

#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

QSet<QString> listedHosts(int count)
{
    QSet<QString> hosts;
    hosts.reserve(count);
    for (int i = 0; i < count; ++i)
        hosts.insert(QStringLiteral("ads%1.tracker%2.test").arg(i).arg(i % 97));
    return hosts;
}

void decideARequest(benchmark::State& state)
{
    BrowserRequestRules rules{SignInPages(SiteDomains{})};
    rules.setAdHosts(listedHosts(50'000));
    const QUrl page(QStringLiteral("https://site.test/clips"));
    const QList<WebRequestFacts> requests{
        {QUrl(QStringLiteral("https://site.test/app.js")), page, "GET", WebRequestFacts::Kind::script},
        {QUrl(QStringLiteral("https://cdn.images.test/a/b/c.png")), page, "GET", WebRequestFacts::Kind::image},
        {QUrl(QStringLiteral("https://x.ads17.tracker17.test/p.gif")), page, "GET", WebRequestFacts::Kind::image},
        {QUrl(QStringLiteral("https://site.test/clip.mp4")), page, "GET", WebRequestFacts::Kind::media},
    };
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rules.decide(requests.at(next)));
        next = (next + 1) % requests.size();
    }
}
BENCHMARK(decideARequest)->ComputeStatistics("p50", [](const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
})->Repetitions(9);

} // namespace

BENCHMARK_MAIN();
