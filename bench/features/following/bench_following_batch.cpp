// A batch of 50 uploads handed to an intake that answers at once, each one
// claimed and settled in the database as the feed's download button does,
// then marked seen: the app's own work for each upload.
#include "following_container.h"

#include "support/task_wait.h"

#include <benchmark/benchmark.h>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr int kBatch = 50;

QCoro::Task<> admitBatch(ChannelSubscriptionNotifier& notifier, QList<SubscriptionDiscoveredItem> items,
                         FollowingDownloadStarter starter)
{
    QList<qint64> admitted;
    for (const SubscriptionDiscoveredItem& item : items) {
        const bool handedOver = co_await notifier.admitDiscoveredItem(item, starter);
        if (handedOver)
            admitted.append(item.id);
    }
    co_await notifier.markItemsSeen(admitted);
}

void batchOfFifty(benchmark::State& state)
{
    FollowingContainer c;
    c.f.follow(QStringLiteral("UC1"), QStringLiteral("v0"));
    QList<qint64> ids;
    for (int i = 0; i < kBatch; ++i)
        ids.append(c.discover(QStringLiteral("UC1"), QStringLiteral("m%1").arg(i)));
    const qint64 download = c.insertDownload(QStringLiteral("https://v/m0"));
    const FollowingDownloadStarter starter = [download](QString) -> QCoro::Task<std::optional<qint64>> {
        co_return download;
    };
    for (auto _ : state) {
        state.PauseTiming();
        c.f.exec(QStringLiteral("UPDATE subscription_discovered_items SET admission_state = 'notRequested', download_id = NULL, read_state = 'unread'"));
        QList<SubscriptionDiscoveredItem> items;
        for (const qint64 id : ids)
            items.append(c.item(id));
        state.ResumeTiming();
        waitTask(admitBatch(c.notifier(), items, starter));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

} // namespace

BENCHMARK(batchOfFifty)->Unit(benchmark::kMillisecond);
