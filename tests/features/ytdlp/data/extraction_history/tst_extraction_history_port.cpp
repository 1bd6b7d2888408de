#include "../extraction_cache/extraction_cache_fixtures.h"
#include "core/providers/provider_container.h"
#include "features/ytdlp/data/extraction_cache/extraction_cache.h"
#include "features/ytdlp/data/extraction_history/extraction_history.h"
#include "features/ytdlp/data/extraction_history/extraction_history_notifier.h"
#include "features/ytdlp/data/extraction_history/extraction_history_providers.h"
#include "features/ytdlp/data/recovery/extraction_cache_service.h"
#include "features/ytdlp/data/extraction_history/extraction_history_port_provider.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::ManualClock;
using korvel::test::waitTask;

namespace {

QStringList urlsOf(const ExtractionHistoryNotifier& history) {
    QStringList urls;
    for (const CacheEntry& entry : history.state().entries)
        urls << entry.videoInfo.url;
    return urls;
}

// A container whose history is a fresh one over a memory store at every
// build, as a rebuild of the yt-dlp engine gives.
struct Rig {
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ProviderContainer container{{extractionHistoryProvider.overrideWith([this](ProviderRef&) {
        auto disk = std::make_shared<ExtractionCacheService>(folder.filePath(QStringLiteral("disk")),
                                                             ExtractionCacheService::defaultMaxAge,
                                                             ExtractionCacheService::defaultMaxSizeBytes, clock,
                                                             RuntimeLog{});
        auto matches = [](VideoInfo) -> QCoro::Task<bool> { co_return true; };
        return std::make_shared<ExtractionHistoryNotifier>(
            std::make_shared<ExtractionCache>(std::make_shared<test::MemoryExtractionCacheStore>(), clock), matches,
            [disk] { return disk; });
    })}};
};

} // namespace

class ExtractionHistoryPortTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Records reach the history the container holds now: after a rebuild
    // the port read anew writes into the new history, and one kept from
    // before only into the history it was made for, while that lives.
    void recordsFollowTheHistoryAcrossItsRebuilds() {
        Rig rig;
        const auto first = rig.container.readShared(extractionHistoryPortProvider);
        waitTask(first->add(QStringLiteral("https://vimeo.com/1"), test::extractedClip(QStringLiteral("https://vimeo.com/1"))));
        QCOMPARE(urlsOf(*rig.container.readShared(extractionHistoryProvider)),
                 QStringList{QStringLiteral("https://vimeo.com/1")});

        rig.container.invalidate(extractionHistoryProvider);
        const auto second = rig.container.readShared(extractionHistoryPortProvider);
        QVERIFY(second != first);
        waitTask(second->add(QStringLiteral("https://vimeo.com/2"), test::extractedClip(QStringLiteral("https://vimeo.com/2"))));
        QCOMPARE(urlsOf(*rig.container.readShared(extractionHistoryProvider)),
                 QStringList{QStringLiteral("https://vimeo.com/2")});

        // The first history is gone: a record through its port ends and keeps nothing.
        waitTask(first->add(QStringLiteral("https://vimeo.com/3"), test::extractedClip(QStringLiteral("https://vimeo.com/3"))));
        QCOMPARE(urlsOf(*rig.container.readShared(extractionHistoryProvider)),
                 QStringList{QStringLiteral("https://vimeo.com/2")});
    }
};

KORVEL_TEST_CLASS(ExtractionHistoryPortTest);
#include "tst_extraction_history_port.moc"
