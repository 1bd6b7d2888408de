/*
 * Checks the extraction history and the port through which records reach it, using in-memory
 * storage. The first tests read the port from a provider container, record through it and compare
 * the URLs listed by the history the container holds at that moment; invalidating the history
 * provider in between shows what an old port does once its history has been replaced. The
 * remaining tests build the notifier directly, to leave out one collaborator or the disk cache.
 */
#include "../extraction_cache/extraction_cache_fixtures.h"
#include "core/providers/provider_container.h"
#include "extraction_history_test_ports.h"
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "features/extraction/domain/history/extraction_history.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/extraction/wiring/extraction_history_port_provider.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::ManualClock;
using korvel::test::waitTask;

namespace {

// Keeps the order of the state and takes the URL from each entry's video, so comparing the whole
// list also catches extra or misplaced entries.
QStringList urlsOf(const ExtractionHistoryNotifier& history) {
    QStringList urls;
    for (const CacheEntry& entry : history.state().entries)
        urls << entry.videoInfo.url;
    return urls;
}

// A container whose history is a fresh one over a memory store at every
// build, as a rebuild of the yt-dlp engine gives.
struct Rig {
    // The folder and the clock are declared before the container because the override below reads
    // them through this, and they must outlive everything the container holds.
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Runs at each build of the provider. The memory store is made inside, so a rebuilt history
    // starts with an empty list, while the disk cache's folder is the same one for every build of
    // this rig.
    ProviderContainer container{{extractionHistoryProvider.overrideWith([this](ProviderRef&) {
        auto disk = std::make_shared<ExtractionCacheService>(
            folder.filePath(QStringLiteral("disk")), ExtractionCacheService::defaultMaxAge,
            ExtractionCacheService::defaultMaxSizeBytes, clock, RuntimeLog{});
        return std::make_shared<ExtractionHistoryNotifier>(
            std::make_shared<ExtractionCache>(std::make_shared<test::MemoryExtractionCacheStore>(), clock),
            std::make_shared<test::ScriptedParity>(), std::make_shared<test::FixedDiskCache>(disk),
            std::make_shared<test::CollectingHistoryLog>());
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
        // The port is kept in a local across the invalidation on purpose: it is the stale port
        // used at the end.
        const auto first = rig.container.readShared(extractionHistoryPortProvider);
        waitTask(first->add(QStringLiteral("https://vimeo.com/1"), test::extractedClip(QStringLiteral("https://vimeo.com/1"))));
        // The history is read only as a temporary. Keeping it in a local would hold the first
        // history alive past the invalidation, and the last step would no longer meet a port whose
        // history is gone.
        QCOMPARE(urlsOf(*rig.container.readShared(extractionHistoryProvider)),
                 QStringList{QStringLiteral("https://vimeo.com/1")});

        rig.container.invalidate(extractionHistoryProvider);
        const auto second = rig.container.readShared(extractionHistoryPortProvider);
        // A new object shows that the port was rebuilt along with the history rather than served
        // again.
        QVERIFY(second != first);
        waitTask(second->add(QStringLiteral("https://vimeo.com/2"), test::extractedClip(QStringLiteral("https://vimeo.com/2"))));
        QCOMPARE(urlsOf(*rig.container.readShared(extractionHistoryProvider)),
                 QStringList{QStringLiteral("https://vimeo.com/2")});

        // The first history is gone: a record through its port ends and keeps nothing.
        waitTask(first->add(QStringLiteral("https://vimeo.com/3"), test::extractedClip(QStringLiteral("https://vimeo.com/3"))));
        // Still only the second link: the stale port neither threw nor passed its record on to the
        // new history.
        QCOMPARE(urlsOf(*rig.container.readShared(extractionHistoryProvider)),
                 QStringList{QStringLiteral("https://vimeo.com/2")});
    }

    // A copied link is listed through the port at once; a port whose
    // history is gone keeps nothing.
    void copiedLinksAreListedThroughThePort() {
        Rig rig;
        const auto port = rig.container.readShared(extractionHistoryPortProvider);
        // The blanks around the link are part of the test: it has to be listed trimmed.
        waitTask(port->rememberClipboardUrl(QStringLiteral(" https://vimeo.com/4 ")));
        QCOMPARE(urlsOf(*rig.container.readShared(extractionHistoryProvider)),
                 QStringList{QStringLiteral("https://vimeo.com/4")});
        rig.container.invalidate(extractionHistoryProvider);
        // Makes sure a new history exists before the old port is used, so the empty list below
        // means that the link went nowhere, not that there was no history yet to receive it.
        rig.container.readShared(extractionHistoryProvider);
        waitTask(port->rememberClipboardUrl(QStringLiteral("https://vimeo.com/5")));
        QVERIFY(urlsOf(*rig.container.readShared(extractionHistoryProvider)).isEmpty());
    }

    // Each text serves twice: it selects the collaborator to drop and is the name the error
    // message has to give. A changed name must be changed here and in the comparisons of the test.
    void aMissingCollaboratorIsNamed_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("cache") << "extraction cache";
        QTest::newRow("parity") << "YouTube parity check";
        QTest::newRow("disk") << "disk cache";
        QTest::newRow("log") << "history log";
    }
    void aMissingCollaboratorIsNamed() {
        QFETCH(QString, missing);
        const auto clock = std::make_shared<ManualClock>();
        // All four are declared by the type the constructor takes and left non-const, so any one
        // of them can be reset while the others stay valid.
        std::shared_ptr<ExtractionCache> cache =
            std::make_shared<ExtractionCache>(std::make_shared<test::MemoryExtractionCacheStore>(), clock);
        std::shared_ptr<YouTubeResultParity> parity = std::make_shared<test::ScriptedParity>();
        std::shared_ptr<ExtractionDiskCache> disk = std::make_shared<test::FixedDiskCache>();
        std::shared_ptr<ExtractionHistoryLog> log = std::make_shared<test::CollectingHistoryLog>();
        // The log is the fallback branch, so a new row without a branch of its own would silently
        // drop the log instead.
        if (missing == QLatin1String("extraction cache"))
            cache.reset();
        else if (missing == QLatin1String("YouTube parity check"))
            parity.reset();
        else if (missing == QLatin1String("disk cache"))
            disk.reset();
        else
            log.reset();
        const QString message =
            test::missingPortMessage([&] { ExtractionHistoryNotifier history(cache, parity, disk, log); });
        QVERIFY2(test::namesMissingPort(message, missing), qPrintable(message));
    }

    // Without a disk cache a miss in memory is a miss, and the history still works.
    void withoutADiskCacheAMissIsAMiss() {
        const auto clock = std::make_shared<ManualClock>();
        const auto log = std::make_shared<test::CollectingHistoryLog>();
        // FixedDiskCache made without a service answers open with a null pointer, which stands for
        // having no disk cache.
        const auto history = std::make_shared<ExtractionHistoryNotifier>(
            std::make_shared<ExtractionCache>(std::make_shared<test::MemoryExtractionCacheStore>(), clock),
            std::make_shared<test::ScriptedParity>(), std::make_shared<test::FixedDiskCache>(), log);
        const QString url = QStringLiteral("https://vimeo.com/1");
        // Nothing is in memory yet, so this lookup goes on to the absent disk cache and must come
        // back empty instead of failing.
        QVERIFY(!waitTask(history->getCachedAsync(url)));
        waitTask(history->addExtraction(url, test::extractedClip(url)));
        QVERIFY(waitTask(history->getCachedAsync(url)));
        // Having no disk cache is a normal state, so neither the miss nor the hit may write a log
        // line.
        QVERIFY(log->lines.isEmpty());
    }
};

KORVEL_TEST_CLASS(ExtractionHistoryPortTest);
#include "tst_extraction_history_port.moc"
