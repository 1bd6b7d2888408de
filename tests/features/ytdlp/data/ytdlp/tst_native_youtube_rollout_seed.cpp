/*
 * Checks how the rollout seed is picked against a preference store held in memory. A stored seed
 * of 16 characters comes back unchanged, while an absent one or one of 15 gives way to a newly
 * generated seed, which must also be written back. Each row then asks again on the same store, as
 * a later start would.
 */
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/ytdlp/data/ytdlp/native_youtube_rollout_seed.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The rollout seed is made once per installation and replaced only when too short.
class NativeYouTubeRolloutSeedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aShortSeedIsReplaced_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("15 characters") << QString(15, QLatin1Char('s')) << false;
        QTest::newRow("16 characters") << QString(16, QLatin1Char('s')) << true;
    }
    void aShortSeedIsReplaced() {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        const auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        // The empty row means that no preference is set at all, not that an empty string is
        // stored.
        if (!stored.isEmpty())
            QVERIFY(waitTask(preferences->setString(kNativeYouTubeRolloutSeedKey, stored)));
        const QString fresh = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        // The generator is passed in, so a replaced seed has a known value to compare with.
        const QString seed = waitTask(ensureNativeYouTubeRolloutSeed(preferences, [fresh] { return fresh; }));
        QCOMPARE(seed, kept ? stored : fresh);
        QCOMPARE(preferences->getString(kNativeYouTubeRolloutSeedKey), std::optional(seed));
        // A second start keeps it.
        QCOMPARE(waitTask(ensureNativeYouTubeRolloutSeed(preferences)), seed);
    }
};

KORVEL_TEST_CLASS(NativeYouTubeRolloutSeedTest);
#include "tst_native_youtube_rollout_seed.moc"
