#include "core/storage/preferences/memory_store_fixture.h"
#include "features/player/data/watch_progress_service.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The service over preferences in memory, with the downloads it marked watched.
struct ProgressFixture {
    MemoryStore preferences;
    QList<qint64> watched;
    WatchProgressService service;

    explicit ProgressFixture(PreferenceEntries entries = {})
        : preferences(makeMemoryStore(std::move(entries)))
        , service(preferences.store, [this](qint64 id) -> QCoro::Task<> {
            watched.append(id);
            co_return;
        }) {}
};

} // namespace

class WatchProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedPositionsFollowTheRules_data() {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<std::optional<qint64>>("resume");
        QTest::addColumn<bool>("watched");
        const qint64 hour = 3600000;
        QTest::newRow("middle of a film") << hour / 2 << hour << std::optional<qint64>(hour / 2) << false;
        QTest::newRow("just started") << qint64(4999) << hour << std::optional<qint64>() << false;
        QTest::newRow("five seconds in") << qint64(5000) << hour << std::optional<qint64>(5000) << false;
        QTest::newRow("short clip past its first 5 %")
            << qint64(400) << qint64(6000) << std::optional<qint64>(400) << false;
        QTest::newRow("short clip at its start")
            << qint64(200) << qint64(6000) << std::optional<qint64>() << false;
        QTest::newRow("credits") << qint64(0.95 * hour) << hour << std::optional<qint64>() << true;
        QTest::newRow("past the end") << hour + 10 << hour << std::optional<qint64>() << true;
        QTest::newRow("no duration") << qint64(5000) << qint64(0) << std::optional<qint64>() << false;
    }
    void savedPositionsFollowTheRules() {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(std::optional<qint64>, resume);
        QFETCH(bool, watched);
        ProgressFixture f;
        waitTask(f.service.savePosition(4, positionMs, durationMs));
        QCOMPARE(f.service.resumePositionMs(4), resume);
        QCOMPARE(f.service.downloadIdsWithProgress().contains(4), resume.has_value());
        QCOMPARE(f.watched.contains(4), watched);
        if (resume)
            QCOMPARE(*f.service.getWatchFraction(4), double(*resume) / double(durationMs));
    }

    // An earlier entry goes when the position starts over or the end is reached.
    void theEndClearsTheEntryAndMarksWatched() {
        ProgressFixture f;
        waitTask(f.service.savePosition(4, 60000, 120000));
        QVERIFY(f.preferences.store->containsKey(QStringLiteral("watch_progress_4")));
        waitTask(f.service.savePosition(4, 1000, 120000));
        QVERIFY(!f.service.resumePositionMs(4));
        waitTask(f.service.savePosition(4, 60000, 120000));
        waitTask(f.service.onPlaybackEnd(4));
        QVERIFY(!f.preferences.store->containsKey(QStringLiteral("watch_progress_4")));
        QCOMPARE(f.watched, QList<qint64>{4});
    }

    // Only readable entries under a real download id count; the set follows saves.
    void theSetHoldsReadableEntriesOnly() {
        ProgressFixture f(
            {{QStringLiteral("watch_progress_3"), text(R"({"position_ms":9000,"duration_ms":60000})")},
             {QStringLiteral("watch_progress_0"), text(R"({"position_ms":9000,"duration_ms":60000})")},
             {QStringLiteral("watch_progress_5"), text("not json")},
             {QStringLiteral("watch_progress_6"), text(R"({"position_ms":70000,"duration_ms":60000})")},
             {QStringLiteral("watch_progress_x"), text(R"({"position_ms":9000,"duration_ms":60000})")},
             {QStringLiteral("watch_progress_7"), whole(9000)}});
        QCOMPARE(f.service.downloadIdsWithProgress(), QSet<qint64>{3});
        QCOMPARE(*f.service.getWatchFraction(3), 0.15);
        QVERIFY(!f.service.getWatchFraction(5));
        waitTask(f.service.savePosition(8, 30000, 60000));
        QCOMPARE(f.service.downloadIdsWithProgress(), (QSet<qint64>{3, 8}));
    }
};

KORVEL_TEST_CLASS(WatchProgressTest);
#include "tst_watch_progress.moc"
