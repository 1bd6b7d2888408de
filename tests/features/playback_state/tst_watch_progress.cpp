/*
 * Checks which playback positions are kept as resume points, how they are stored and read, and
 * when they expire. Saving decides between keeping an entry, ignoring a position and marking the
 * download watched through a callback. Reading removes an entry it cannot use, while keys that
 * name no download wait for the prune. Entries of an earlier form can be read as they are, but
 * must be upgraded before pruning to gain a time of saving. The tests share a fixture type with a
 * clock moved by hand, so ages are exact.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Being 64-bit matters for the products below: 31 days are 2,678,400,000 ms, more than a 32-bit
// int holds.
constexpr qint64 dayMs = 24LL * 3600 * 1000;

// The service over preferences in memory and a clock the test moves, with
// the downloads it marked watched.
struct ProgressFixture {
    // The service is built from the members above it, and its callback appends to the list, so it
    // has to stay last.
    MemoryStore preferences;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QList<qint64> watched;
    WatchProgressService service;

    // Without entries the store starts empty. The callback holds this, so a fixture has to stay
    // where it was built.
    explicit ProgressFixture(PreferenceEntries entries = {})
        : preferences(makeMemoryStore(std::move(entries)))
        , service(preferences.store, clock, [this](qint64 id) { watched.append(id); })
    {
    }
    // Milliseconds since the epoch, the unit of updatedAt in the stored text.
    qint64 nowMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock->now().time_since_epoch()).count();
    }
    // The raw text, so that tests can check the written form and not just what is read back. An
    // absent entry gives an empty text.
    QString stored(qint64 id) const
    {
        return preferences.store->getString(QStringLiteral("watch_progress_%1").arg(id)).value_or(QString());
    }
    bool has(const QString& key) const { return preferences.store->containsKey(key); }
};

// Builds the text with its fields in the order in which the service writes them, as some checks
// compare it whole.
PreferenceValue entry(qint64 position, qint64 duration, qint64 updatedAt)
{
    return PreferenceValue(QStringLiteral(R"({"positionMs":%1,"durationMs":%2,"updatedAt":%3})")
                               .arg(position)
                               .arg(duration)
                               .arg(updatedAt));
}

} // namespace

class WatchProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedPositionsFollowTheRules_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        // An empty resume means that no entry may exist after the save, be it too early, finished
        // or without a duration.
        QTest::addColumn<std::optional<qint64>>("resume");
        QTest::addColumn<bool>("watched");
        QTest::newRow("half a second") << qint64(500) << qint64(60000) << std::optional<qint64>() << false;
        // The limit itself does not count: 500 is dropped and 501 is kept.
        QTest::newRow("just past half a second") << qint64(501) << qint64(60000) << std::optional<qint64>(501) << false;
        QTest::newRow("60 s video before 90 %") << qint64(53900) << qint64(60000) << std::optional<qint64>(53900)
                                                << false;
        // 54000 of 60000 is exactly 0.9, and reaching the share is enough to be watched.
        QTest::newRow("60 s video at 90 %") << qint64(54000) << qint64(60000) << std::optional<qint64>() << true;
        QTest::newRow("20 s clip before 80 %") << qint64(15999) << qint64(20000) << std::optional<qint64>(15999)
                                               << false;
        // Short clips are done sooner: 16000 of 20000 is 0.8.
        QTest::newRow("20 s clip at 80 %") << qint64(16000) << qint64(20000) << std::optional<qint64>() << true;
        // A clip of exactly 30 s already follows the 90 % rule: 26999 is far past 80 % and is
        // still kept, and 27000 ends it.
        QTest::newRow("30 s clip before 90 %") << qint64(26999) << qint64(30000) << std::optional<qint64>(26999)
                                               << false;
        QTest::newRow("30 s clip at 90 %") << qint64(27000) << qint64(30000) << std::optional<qint64>() << true;
        // With a duration of 0 there is no share to work out, so the position is neither stored
        // nor taken as watched.
        QTest::newRow("duration not known yet") << qint64(5000) << qint64(0) << std::optional<qint64>() << false;
    }
    void savedPositionsFollowTheRules()
    {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(std::optional<qint64>, resume);
        QFETCH(bool, watched);
        ProgressFixture f;
        f.service.savePosition(4, positionMs, durationMs);
        const std::optional<WatchProgress> progress = f.service.getProgress(4);
        QCOMPARE(progress ? std::optional(progress->positionMs) : std::nullopt, resume);
        QCOMPARE(f.service.downloadIdsWithProgress().contains(4), resume.has_value());
        // The callback runs from the save itself, without a call to onPlaybackEnd.
        QCOMPARE(f.watched.contains(4), watched);
        if (resume) {
            // Includes the time of saving, which must be the clock's present one for pruning to
            // work.
            QCOMPARE(f.stored(4), QStringLiteral(R"({"positionMs":%1,"durationMs":%2,"updatedAt":%3})")
                                      .arg(positionMs)
                                      .arg(durationMs)
                                      .arg(f.nowMs()));
            QCOMPARE(*f.service.getWatchFraction(4), double(*resume) / double(durationMs));
        }
    }

    // An entry stays when a later save is too early to count.
    void anEarlySaveLeavesTheEntryAndTheEndClearsIt()
    {
        ProgressFixture f;
        f.service.savePosition(4, 60000, 120000);
        // At 400 ms the player has hardly started, and storing or clearing here would lose the
        // real position of 60000.
        f.service.savePosition(4, 400, 120000);
        QCOMPARE(f.service.getProgress(4), (std::optional<WatchProgress>({60000, 120000})));
        // Needs no position: the last one saved was halfway, so the watched mark comes from this
        // call.
        f.service.onPlaybackEnd(4);
        QVERIFY(!f.has(QStringLiteral("watch_progress_4")));
        QCOMPARE(f.watched, QList<qint64>{4});
    }

    // What cannot be read goes on the first read; keys that name no download
    // are left to the prune. The earlier form is read as it stands.
    void unreadableEntriesAreRemovedOnRead_data()
    {
        QTest::addColumn<PreferenceValue>("value");
        QTest::addColumn<bool>("readable");
        QTest::newRow("not JSON") << text("not json") << false;
        QTest::newRow("not an object") << text("[1,2,3]") << false;
        // The value is a stored number rather than a text, so there is nothing to parse.
        QTest::newRow("not text") << whole(9000) << false;
        QTest::newRow("reals") << text(R"({"positionMs":9000.5,"durationMs":60000,"updatedAt":1})") << false;
        QTest::newRow("texts") << text(R"({"positionMs":"9000","durationMs":60000,"updatedAt":1})") << false;
        // The current form needs its time of saving, unlike the earlier form further down.
        QTest::newRow("no time of saving") << text(R"({"positionMs":9000,"durationMs":60000})") << false;
        // Roughly 10^20, while a signed 64-bit integer ends near 9.2 x 10^18. It has to be
        // refused, not cut to fit.
        QTest::newRow("beyond 64 bits")
            << text(R"({"positionMs":99999999999999999999,"durationMs":60000,"updatedAt":1})") << false;
        // The type is checked but not the range, so a negative position is still read.
        QTest::newRow("negative") << text(R"({"positionMs":-5,"durationMs":60000,"updatedAt":1})") << true;
        QTest::newRow("earlier form") << text(R"({"position_ms":9000,"duration_ms":60000})") << true;
        // The earlier form may have a duration of 0, though the current service would not save
        // one.
        QTest::newRow("earlier form without duration") << text(R"({"position_ms":9000,"duration_ms":0})") << true;
        QTest::newRow("earlier form of reals") << text(R"({"position_ms":9000.5,"duration_ms":60000})") << false;
    }
    void unreadableEntriesAreRemovedOnRead()
    {
        QFETCH(PreferenceValue, value);
        QFETCH(bool, readable);
        ProgressFixture f({{QStringLiteral("watch_progress_5"), value}});
        // This is the first read, and it already removes a bad entry, as the next check on the key
        // shows.
        QCOMPARE(f.service.downloadIdsWithProgress().contains(5), readable);
        QCOMPARE(f.has(QStringLiteral("watch_progress_5")), readable);
        QCOMPARE(f.service.getProgress(5).has_value(), readable);
        // One-sided on purpose: a readable entry with a duration of 0 has no fraction either.
        QVERIFY(!f.service.getWatchFraction(5) || readable);
    }

    void keysWithoutADownloadIdAreIgnoredUntilPruned()
    {
        // Zero is a number but not a download id, so it is treated like abc.
        ProgressFixture f({{QStringLiteral("watch_progress_abc"), text("junk")},
                           {QStringLiteral("watch_progress_0"), text("junk")},
                           {QStringLiteral("watch_progress_3"), entry(9000, 60000, 0)}});
        // The third entry was saved at time 0, so with the clock there it has no age and the prune
        // spares it.
        f.clock->set(Instant(std::chrono::milliseconds(0)));
        // Listing passes over the two odd keys without removing them, although their text is junk.
        QCOMPARE(f.service.downloadIdsWithProgress(), QSet<qint64>{3});
        QVERIFY(f.has(QStringLiteral("watch_progress_abc")));
        QVERIFY(f.has(QStringLiteral("watch_progress_0")));
        QCOMPARE(*f.service.getWatchFraction(3), 0.15);
        // The result is the number of entries removed, here the two that name no download.
        QCOMPARE(f.service.pruneOldEntries(), 2);
        QVERIFY(!f.has(QStringLiteral("watch_progress_abc")));
        QVERIFY(!f.has(QStringLiteral("watch_progress_0")));
        QVERIFY(f.has(QStringLiteral("watch_progress_3")));
    }

    void pruningKeepsThirtyOneDays()
    {
        // Has to equal the time at which the manual clock starts, since the ages below are worked
        // out from it. The comparison after the fixture makes a mismatch visible at once.
        const qint64 now = 1'700'000'000'000;
        const qint64 hourMs = 3600 * 1000;
        // The first is 30 days and 23 hours old and stays. The second is exactly 31 days old and
        // goes, so the limit itself is already too old. The third has no time of saving and goes
        // too.
        ProgressFixture f({{QStringLiteral("watch_progress_1"), entry(9000, 60000, now - 30 * dayMs - 23 * hourMs)},
                           {QStringLiteral("watch_progress_2"), entry(9000, 60000, now - 31 * dayMs)},
                           {QStringLiteral("watch_progress_3"), text(R"({"positionMs":9000,"durationMs":60000})")}});
        QCOMPARE(f.nowMs(), now);
        QCOMPARE(f.service.pruneOldEntries(), 2);
        QVERIFY(f.has(QStringLiteral("watch_progress_1")));
        QVERIFY(!f.has(QStringLiteral("watch_progress_2")));
        QVERIFY(!f.has(QStringLiteral("watch_progress_3")));
    }

    // Entries of the earlier form resume, are rewritten once as saved at the
    // upgrade, and so survive the prune that follows.
    void earlierEntriesResumeAndSurviveTheUpgradeAndPrune()
    {
        ProgressFixture f({{QStringLiteral("watch_progress_1"), text(R"({"position_ms":40000,"duration_ms":120000})")},
                           {QStringLiteral("watch_progress_2"), text(R"({"position_ms":3000,"duration_ms":0})")},
                           {QStringLiteral("watch_progress_3"), entry(9000, 60000, 1'700'000'000'000 - dayMs)}});
        // Read before the upgrade, to show that resuming does not depend on it. The read does not
        // rewrite the entry, as the upgrade still counts two.
        QCOMPARE(f.service.getProgress(1), (std::optional<WatchProgress>({40000, 120000})));
        QCOMPARE(f.service.upgradeLegacyEntries(), 2);
        // A second run finds the current form and leaves it, so it can be repeated at each start.
        QCOMPARE(f.service.upgradeLegacyEntries(), 0);
        QCOMPARE(f.stored(1), QStringLiteral(R"({"positionMs":40000,"durationMs":120000,"updatedAt":%1})").arg(f.nowMs()));
        // An entry already in the current form keeps its own time, a day before the clock's, and
        // does not gain a fresh one.
        QCOMPARE(f.stored(3), QStringLiteral(R"({"positionMs":9000,"durationMs":60000,"updatedAt":%1})")
                                  .arg(1'700'000'000'000 - dayMs));
        // The third entry is then 30 days old and the upgraded two are 29, so all are inside the
        // limit.
        f.clock->advance(std::chrono::hours(24 * 29));
        QCOMPARE(f.service.pruneOldEntries(), 0);
        QCOMPARE(f.service.downloadIdsWithProgress(), (QSet<qint64>{1, 2, 3}));
        QCOMPARE(*f.service.getWatchFraction(1), 40000.0 / 120000.0);
        // Its duration of 0 allows no division, yet the entry still resumes and is listed above.
        QVERIFY(!f.service.getWatchFraction(2));
    }
};

KORVEL_TEST_CLASS(WatchProgressTest);
#include "tst_watch_progress.moc"
