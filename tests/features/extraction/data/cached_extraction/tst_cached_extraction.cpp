/*
 * Checks that an extraction remembered through CachedExtraction is found again through it and also
 * lands in the ExtractionCache it was given and in that cache's store. The manual clock stands
 * still, so the entry cannot age while the test polls.
 */
#include "../../../ytdlp/data/extraction_cache/extraction_cache_fixtures.h"
#include "features/extraction/data/cached_extraction/cached_extraction.h"
#include "features/ytdlp/data/extraction_cache/extraction_cache.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using korvel::test::ManualClock;
using korvel::test::waitTask;

class CachedExtractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the road remembers is what it finds on its next look, in the
    // store of recent extractions, and only for that URL.
    void remembersIntoTheStoreOfRecentExtractions() {
        const auto store = std::make_shared<test::MemoryExtractionCacheStore>();
        const auto cache = std::make_shared<ExtractionCache>(store, std::make_shared<ManualClock>());
        waitTask(cache->initialize());
        CachedExtraction extraction(nullptr, cache);
        const QString url = QStringLiteral("https://vimeo.com/1");
        // Nothing is there beforehand, so the later hit must come from remember().
        QVERIFY(!extraction.cached(url));

        extraction.remember(url, test::extractedClip(url));

        // remember() gives nothing to wait on, so the test polls. The store is polled separately
        // at the end, since its text may arrive later than the entry in memory.
        QTRY_VERIFY(extraction.cached(url).has_value());
        QCOMPARE(extraction.cached(url)->title, QStringLiteral("Clip"));
        QVERIFY(cache->getEntry(url));
        QVERIFY(!extraction.cached(QStringLiteral("https://vimeo.com/2")));
        QTRY_VERIFY(store->text.has_value());
    }
};

KORVEL_TEST_CLASS(CachedExtractionTest);
#include "tst_cached_extraction.moc"
