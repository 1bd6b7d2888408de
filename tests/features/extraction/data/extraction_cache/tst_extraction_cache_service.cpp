/*
 * Runs the metadata cache service over a temporary folder and a hand-moved clock, so a day's
 * expiry is checked without waiting. The tests that touch the disk build their own Cache, drive
 * the service's tasks to completion with waitTask, and then compare the answer, the files left in
 * the folder and the last log line. Entries age only when a test advances the clock, so the order
 * of puts and advances decides which entries are expired or oldest.
 */
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "../../../ytdlp/data/recovery/workspace_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::ManualClock;
using korvel::test::waitTask;
using korvel::test::writeBytes;

namespace {

// Declaration order matters: folder comes from root, and service is built last from folder and
// clock while its log callback writes into lines. Destruction runs the other way, so the service
// goes before anything it uses.
struct Cache {
    explicit Cache(qint64 maxSizeBytes = ExtractionCacheService::defaultMaxSizeBytes)
        : service(folder, ExtractionCacheService::defaultMaxAge, maxSizeBytes, clock,
                  [this](LogLevel, const QString& line) { lines << line; }) {}
    QTemporaryDir root;
    QString folder = ExtractionCacheService::folderIn(root.path());
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList lines;
    ExtractionCacheService service;

    // Asks the service for the file name, so the tests do not depend on how a URL is turned into
    // one.
    QString fileOf(const QString& url) const {
        return folder + "/" + ExtractionCacheService::entryFileName(url);
    }
};

// The url inside is the same for every entry. Tests tell entries apart by the URL given to put, so
// two puts of this video under /a and /b make two files.
VideoInfo video(const QString& title = "Clip") {
    VideoInfo info;
    info.url = "https://example.com/watch/1";
    info.title = title;
    info.platform = "unknown";
    return info;
}

} // namespace

class ExtractionCacheServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storesAndServesForADay() {
        Cache cache;
        // With nothing stored yet, the summary, the prune and the lookup have to answer zero or
        // nothing rather than fail.
        const ExtractionCacheService::Summary empty = waitTask(cache.service.getSummary());
        QCOMPARE(empty.entries, 0);
        QCOMPARE(empty.bytes, 0);
        QCOMPARE(waitTask(cache.service.pruneExpired()), 0);
        QCOMPARE(waitTask(cache.service.getEntry("https://example.com/watch/1")), std::nullopt);

        const Instant putAt = cache.clock->now();
        // Stored with a tracking parameter but looked up without it: both forms of the link must
        // lead to one file.
        waitTask(cache.service.put("https://example.com/watch/1?utm_source=feed", video()));
        QVERIFY(QFile::exists(cache.fileOf("https://example.com/watch/1")));
        QVERIFY(ExtractionCacheService::entryFileName("x").endsWith(".info.json"));
        // The suffix .info.json takes 10 characters, which leaves 64 for the rest of the name even
        // when the input is a single letter.
        QCOMPARE(ExtractionCacheService::entryFileName("x").size(), 64 + 10);

        cache.clock->advance(23h);
        auto hit = waitTask(cache.service.getEntry("https://example.com/watch/1"));
        QVERIFY(hit);
        QCOMPARE(hit->videoInfo.title, "Clip");
        // The time reported is that of the put, 23 hours back, not that of the lookup.
        QVERIFY(hit->extractedAt == putAt);
        QVERIFY(cache.lines.last().startsWith("✅ [MetadataCache] Hit: "));
        // The hit renewed the file for another day.
        cache.clock->advance(23h);
        // This is 46 hours after the put, so only the renewal by the first hit can explain an
        // answer.
        QVERIFY(waitTask(cache.service.getEntry("https://example.com/watch/1")));
        // The hit at 46 hours renewed the file again, so its age restarts there and is now one
        // second over a day. The lookup itself removes the expired file; no prune is needed.
        cache.clock->advance(24h + 1s);
        QCOMPARE(waitTask(cache.service.getEntry("https://example.com/watch/1")), std::nullopt);
        QVERIFY(!QFile::exists(cache.fileOf("https://example.com/watch/1")));
        QVERIFY(cache.lines.last().startsWith("🗑️ [MetadataCache] Expired: "));
    }

    void pruneCountsExpiredFiles() {
        Cache cache;
        waitTask(cache.service.put("https://example.com/a", video()));
        cache.clock->advance(24h);
        waitTask(cache.service.put("https://example.com/b", video()));
        cache.clock->advance(1s);
        // The first entry is 24 hours and 1 second old and the second 1 second, so exactly one
        // goes.
        QCOMPARE(waitTask(cache.service.pruneExpired()), 1);
        QCOMPARE(waitTask(cache.service.getSummary()).entries, 1);
        QCOMPARE(cache.lines.last(), "🗑️ [MetadataCache] Pruned 1 expired entries");
    }

    void unreadableFilesAreRemoved_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{broken");
        QTest::newRow("not an object") << QByteArray("[1,2]");
        // A well-formed JSON object that still cannot become an entry, because it has a time but
        // no video.
        QTest::newRow("refused entry") << QByteArray(R"({"extractedAt":"2025-01-01T00:00:00.000"})");
    }
    void unreadableFilesAreRemoved() {
        QFETCH(QByteArray, content);
        Cache cache;
        // A real entry is stored first, so the bad content replaces the very file the lookup will
        // open.
        waitTask(cache.service.put("https://example.com/a", video()));
        writeBytes(cache.fileOf("https://example.com/a"), content);
        QCOMPARE(waitTask(cache.service.getEntry("https://example.com/a")), std::nullopt);
        QVERIFY(cache.lines.last().startsWith("⚠️ [MetadataCache] Read error: "));
        QVERIFY(!QFile::exists(cache.fileOf("https://example.com/a")));
    }

    void trimsToTheSizeCapOldestFirst() {
        // Six entries, each with a 120-character title besides its other fields, do not fit into
        // 1000 bytes together, so puts have to evict.
        Cache cache(1000);
        QStringList urls;
        for (int i = 0; i < 6; ++i) {
            urls << QString("https://example.com/v/%1").arg(i);
            waitTask(cache.service.put(urls.last(), video(QString(120, QChar('x')))));
            // Without a step between puts the entries would share one time, and which of them is
            // oldest would be undefined.
            cache.clock->advance(1s);
        }
        const qint64 size = waitTask(cache.service.getSummary()).bytes;
        QVERIFY(size <= 1000);
        // Rules out a trim that meets the cap by emptying the folder.
        QVERIFY(size > 0);
        QVERIFY(QFile::exists(cache.fileOf(urls.last())));
        QVERIFY(!QFile::exists(cache.fileOf(urls.first())));
        QVERIFY(cache.lines.filter("LRU evicted").size() > 0);
    }

    void otherFilesAreNotTheCaches() {
        Cache cache;
        waitTask(cache.service.put("https://example.com/a", video()));
        writeBytes(cache.folder + "/notes.txt", "keep me");
        const ExtractionCacheService::Summary counted = waitTask(cache.service.getSummary());
        QCOMPARE(counted.entries, 1);
        // Equal to the entry's own file size, so the bytes of notes.txt are left out of the sum.
        QCOMPARE(counted.bytes, QFileInfo(cache.fileOf("https://example.com/a")).size());
        cache.clock->advance(48h);
        QCOMPARE(waitTask(cache.service.pruneExpired()), 1);
        // The prune has just removed the only entry; a new one gives clear something to delete.
        waitTask(cache.service.put("https://example.com/b", video()));
        waitTask(cache.service.clear());
        QCOMPARE(cache.lines.last(), "🗑️ [MetadataCache] Cleared all entries");
        QCOMPARE(waitTask(cache.service.getSummary()).entries, 0);
        QVERIFY(QFile::exists(cache.folder + "/notes.txt"));
    }

    void writeFailuresAreLogged() {
        Cache cache;
        // A plain file at the folder's path makes the write fail. The put must still finish
        // without throwing, leaving the log line as the only trace.
        writeBytes(cache.folder, "a file where the folder should be");
        waitTask(cache.service.put("https://example.com/a", video()));
        QVERIFY(cache.lines.last().startsWith("⚠️ [MetadataCache] Write error: "));
    }

    void sizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0LL << "0 B";
        QTest::newRow("1023") << 1023LL << "1023 B";
        QTest::newRow("1024") << 1024LL << "1.0 KB";
        QTest::newRow("1536") << 1536LL << "1.5 KB";
        // The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999,
        // which prints as 1024.0 but stays in KB. One byte more switches to MB, and the same
        // happens between MB and GB.
        QTest::newRow("1048575") << 1048575LL << "1024.0 KB";
        QTest::newRow("1048576") << 1048576LL << "1.0 MB";
        QTest::newRow("1073741823") << 1073741823LL << "1024.0 MB";
        QTest::newRow("1073741824") << 1073741824LL << "1.0 GB";
    }
    void sizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ExtractionCacheService::formatSize(bytes), text);
    }
};

// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file; without it
// the class has no meta-object code and does not link.
KORVEL_TEST_CLASS(ExtractionCacheServiceTest);
#include "tst_extraction_cache_service.moc"
