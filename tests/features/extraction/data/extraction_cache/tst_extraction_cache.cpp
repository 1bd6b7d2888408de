/*
 * Checks a cache that keeps extraction results by URL and writes them as JSON text to a store: how
 * long an entry is fresh, which one gives way when it is full, and what a failed write or damaged
 * text does. getEntry() serves fresh entries only, while getHistory() also lists expired ones, so
 * the two together tell an expired entry from a removed one. Time moves only when a test advances
 * the manual clock. A restart is played by opening a second cache on the same store and clock.
 */
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "extraction_cache_fixtures.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::ManualClock;
using korvel::test::waitTask;

namespace {

using MemoryStore = korvel::test::MemoryExtractionCacheStore;

// The restart test compares this whole value after it has been through JSON, so it sets fields of
// many kinds: a fractional frame rate, a duration, a date with a time and nested lists.
VideoInfo info(const QString& title)
{
    VideoInfo v;
    v.url = QStringLiteral("https://vimeo.com/1");
    v.title = title;
    v.downloadMethod = QStringLiteral("ytdlp");
    v.extractor = QStringLiteral("vimeo");
    v.platform = QStringLiteral("vimeo");
    Quality q;
    q.qualityText = QStringLiteral("1080p");
    q.encryptedUrl = QStringLiteral("ytdlp:1080p");
    q.fps = 59.94;
    q.filesizeBytes = 123;
    v.availableQualities = {q};
    v.duration = std::chrono::seconds(61);
    v.uploadDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    v.availableAutoSubtitles = {{"de", "German", true}};
    v.galleryItems = QList<GalleryItem>{};
    return v;
}

QString url(int n) { return QStringLiteral("https://vimeo.com/%1").arg(n); }

// Members are initialised in the order they are declared, so the clock and the store have to stand
// before the cache that is built from them.
struct Rig {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<ExtractionCache> cache = std::make_shared<ExtractionCache>(store, clock);
    std::shared_ptr<ExtractionCache> reopened() const
    {
        auto again = std::make_shared<ExtractionCache>(store, clock);
        // Waiting here makes sure the stored text has been read before a test looks at the result.
        waitTask(again->initialize());
        return again;
    }
};

} // namespace

class ExtractionCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesServeForAnHourAndSurviveRestarts()
    {
        Rig rig;
        QVERIFY(!rig.cache->getEntry(url(1)));
        QVERIFY(waitTask(rig.cache->set(url(1), info("One"))));
        // An entry exactly 3600 seconds old is still fresh. One second more, below, and it is no
        // longer served, though it stays in the history.
        rig.clock->advance(3600s);
        QVERIFY(rig.cache->getEntry(url(1)));
        const auto restored = rig.reopened()->getHistory();
        QCOMPARE(restored.size(), 1);
        QCOMPARE(restored.first().videoInfo, info("One"));
        rig.clock->advance(1s);
        QVERIFY(!rig.cache->getEntry(url(1)));
        QCOMPARE(rig.cache->getHistory().size(), 1);
    }

    // As the store of recent extractions: what is remembered is written in
    // the background and served fresh for its hour, for its URL only.
    void remembersAsTheStoreOfRecentExtractions()
    {
        Rig rig;
        waitTask(rig.cache->initialize());
        RecentExtractions& recent = *rig.cache;
        QVERIFY(!recent.fresh(url(1)));

        recent.remember(url(1), info("One"));

        QTRY_VERIFY(recent.fresh(url(1)).has_value());
        QCOMPARE(*recent.fresh(url(1)), info("One"));
        QVERIFY(!recent.fresh(url(2)));
        QCOMPARE(rig.reopened()->getHistory().size(), 1);
        rig.clock->advance(3601s);
        QVERIFY(!recent.fresh(url(1)));
    }

    void equivalentUrlsShareAnEntry()
    {
        Rig rig;
        // The two addresses differ in the case of the host and in a utm_source parameter, and
        // neither makes a separate entry.
        QVERIFY(waitTask(rig.cache->set(QStringLiteral("https://WWW.Example.com/watch?v=1&utm_source=x"), info("A"))));
        QVERIFY(rig.cache->getEntry(QStringLiteral("https://www.example.com/watch?v=1")));
    }

    void theLeastRecentlyUsedEntryMakesRoom()
    {
        Rig rig;
        for (int i = 0; i < ExtractionCache::kMaxEntries; ++i) {
            QVERIFY(waitTask(rig.cache->set(url(i), info("x"))));
            // Gives each entry a time of use of its own; on a clock that stands still they would
            // all tie, and none would be the oldest.
            rig.clock->advance(1s);
        }
        // Reading counts as use, so this makes entry 1 the one that was unused for longest.
        QVERIFY(rig.cache->getEntry(url(0)));
        // Entry 50 already exists, so it is replaced in place and nothing has to go.
        QVERIFY(waitTask(rig.cache->set(url(50), info("again"))));
        QCOMPARE(rig.cache->getHistory().size(), 100);
        // This is a 101st URL, so one entry must go: 1 is dropped and 0 was saved by the read
        // above. All are under two minutes old, so a miss means removed and not expired.
        QVERIFY(waitTask(rig.cache->set(url(1000), info("new"))));
        QCOMPARE(rig.cache->getHistory().size(), 100);
        QVERIFY(rig.cache->getEntry(url(0)));
        QVERIFY(!rig.cache->getEntry(url(1)));
    }

    void clipboardEntriesAndKeepMarks()
    {
        Rig rig;
        QVERIFY(waitTask(rig.cache->rememberClipboardUrl(url(1), info("placeholder"))));
        // A URL from the clipboard shows in the history but is never served as an extraction.
        QVERIFY(!rig.cache->getEntry(url(1)));
        QCOMPARE(rig.cache->getHistory().first().videoInfo.title, QStringLiteral("placeholder"));

        QVERIFY(waitTask(rig.cache->set(url(2), info("real"))));
        rig.clock->advance(1s);
        // A preview does not overwrite a real result that is still fresh. Two hours later that
        // result has expired, and the same call replaces it.
        QVERIFY(waitTask(rig.cache->rememberClipboardPreview(url(2), info("preview"))));
        QCOMPARE(rig.cache->getEntry(url(2))->videoInfo.title, QStringLiteral("real"));
        rig.clock->advance(2h);
        QVERIFY(waitTask(rig.cache->rememberClipboardPreview(url(2), info("preview"))));
        QCOMPARE(rig.cache->getHistory().first().videoInfo.title, QStringLiteral("preview"));

        QVERIFY(waitTask(rig.cache->setKeepAfterDownload(url(2))));
        // New video info replaces the old, but the keep mark set just before has to survive it.
        QVERIFY(waitTask(rig.cache->set(url(2), info("fresh"))));
        QVERIFY(rig.cache->getEntry(url(2))->keepAfterDownload);
        const int writes = rig.store->writes;
        // Marking a URL that has no entry counts as success and writes nothing.
        QVERIFY(waitTask(rig.cache->setKeepAfterDownload(url(99))));
        QCOMPARE(rig.store->writes, writes);

        // Nothing was ever stored for url(3); a missing entry does not make the removal fail.
        QVERIFY(waitTask(rig.cache->removeAll({url(1), url(2), url(3)})));
        QVERIFY(rig.cache->getHistory().isEmpty());
    }

    void aRefusedWriteRollsBack()
    {
        Rig rig;
        QVERIFY(waitTask(rig.cache->set(url(1), info("kept"))));
        rig.store->refuse = true;
        // The new entry is already refused by the store, so it must not stay in memory either. The
        // removal below is undone in the same way, which keeps memory and store in agreement.
        QVERIFY(!waitTask(rig.cache->set(url(2), info("lost"))));
        QVERIFY(!waitTask(rig.cache->removeAll({url(1)})));
        QCOMPARE(rig.cache->getHistory().size(), 1);
        QCOMPARE(rig.cache->getHistory().first().videoInfo.title, QStringLiteral("kept"));
    }

    void staleAndBrokenStoredEntriesAreDropped()
    {
        Rig rig;
        QVERIFY(waitTask(rig.cache->set(url(1), info("good"))));
        // The good entry serves as the pattern: the copies below are spoiled in different ways and
        // added beside it under keys of their own.
        Json stored = Json::parse(rig.store->text->toStdString());
        Json cover = stored.begin().value();
        cover["videoInfo"]["thumbnail"] = "https://www.tikwm.com/video/cover/abc.webp";
        Json legacy = stored.begin().value();
        legacy["videoInfo"]["metadataSchemaVersion"] = 3;
        legacy["videoInfo"]["extractor"] = "generic";
        Json wrongType = stored.begin().value();
        wrongType["videoInfo"]["qualities"] = "none";
        stored["cover"] = cover;
        stored["legacy"] = legacy;
        stored["wrong"] = wrongType;
        // This value is not even an object; it must be passed over without losing the rest.
        stored["scalar"] = 5;
        rig.store->text = QString::fromStdString(stored.dump());
        // Of the five stored values only the good one is left.
        QCOMPARE(rig.reopened()->getHistory().size(), 1);

        // Text that is not JSON, and below it an empty text, open as an empty cache and not as an
        // error.
        rig.store->text = QStringLiteral("[not an object");
        QCOMPARE(rig.reopened()->getHistory().size(), 0);
        rig.store->text = QString();
        QCOMPARE(rig.reopened()->getHistory().size(), 0);
    }

    void entryTimesKeepMicroseconds()
    {
        // The fraction is 123'456 microseconds. A time kept in milliseconds, as in QDateTime,
        // would come back as .123 and fail the comparison.
        const Instant at = Instant(std::chrono::microseconds(1'700'000'000'123'456));
        CacheEntry entry{info("t"), at, at, at, true};
        QVERIFY(formatCacheTime(at).endsWith(".123456"));
        const CacheEntry back = CacheEntry::fromJson(entry.toJson());
        QCOMPARE(back.extractedAt, at);
        QVERIFY(back.keepAfterDownload);
    }

    void theFileStoreWritesItsOwnPrivateFile()
    {
        QTemporaryDir dir;
        // The cache folder does not exist yet in the new directory, so reading must cope with a
        // missing file and writing has to create the folder.
        FileExtractionCacheStore store(dir.filePath("cache/extraction_cache.json"));
        QCOMPARE(waitTask(store.read()), std::nullopt);
        QVERIFY(waitTask(store.write(QStringLiteral("{\"a\":1}"))));
        QCOMPARE(waitTask(store.read()), std::optional<QString>("{\"a\":1}"));
        // Only its user may read or write it.
        QCOMPARE(int(QFile(dir.filePath("cache/extraction_cache.json")).permissions()) & 0x0FFF, 0x600);
    }
};

KORVEL_TEST_CLASS(ExtractionCacheTest);
#include "tst_extraction_cache.moc"
