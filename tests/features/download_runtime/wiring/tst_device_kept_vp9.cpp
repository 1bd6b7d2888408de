/*
 * Drives the VP9 probe over a real DevicePlayback whose environment is pinned: preferences that
 * hold one stored snapshot, no hardware decoders, a made-up system name and a temporary scratch
 * folder. Each data row gives the snapshot as JSON with a placeholder for the system name and the
 * expected answer. The test fills in the placeholder, hands the text to the preferences, builds
 * the probe and waits for keepsVp9().
 */
#include "../run_port_fakes.h"
#include "core/media/device_playback.h"
#include "core/media/playback_preferences.h"
#include "core/platform/timer_source.h"
#include "features/download_runtime/data/run_sources/device_kept_vp9.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

const QString kSystem = QStringLiteral("Test OS 1");

// The playback probe's preferences, holding the snapshot a test stored.
class StoredSnapshot final : public PlaybackPreferences {
public:
    std::optional<QString> last;

    std::optional<bool> getBool(const QString&) const override { return std::nullopt; }
    std::optional<QString> getString(const QString& key) const override {
        return key == DevicePlayback::kLastKey ? last : std::nullopt;
    }
    // Writes report success but store nothing, so whatever the probe saves cannot replace the
    // snapshot a row set up.
    bool setBool(const QString&, bool) override { return true; }
    bool setString(const QString&, const QString&) override { return true; }
};

} // namespace

class DeviceKeptVp9Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without an ffmpeg to measure with, the snapshot the device last stored
    // answers: VP9 is kept only with both a VP9 player and UHD decoding on the
    // graphics card.
    void keepsVp9WithAPlayerAndUhdDecoding_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("player and UHD decoding")
            << QStringLiteral(R"({"os":"%1","mf":true,"vp9_player":true,"vp9_gpu":true})") << true;
        QTest::newRow("player only") << QStringLiteral(R"({"os":"%1","mf":true,"vp9_player":true})") << false;
        QTest::newRow("UHD decoding only") << QStringLiteral(R"({"os":"%1","vp9_gpu":true})") << false;
        // The placeholder turns this into "Other Test OS 1", which is not kSystem, so the snapshot
        // is refused although both VP9 flags are true.
        QTest::newRow("another system's snapshot")
            << QStringLiteral(R"({"os":"Other %1","vp9_player":true,"vp9_gpu":true})") << false;
        QTest::newRow("nothing stored") << QString() << false;
    }
    void keepsVp9WithAPlayerAndUhdDecoding() {
        QFETCH(QString, stored);
        QFETCH(bool, keeps);
        QTemporaryDir scratch;
        auto preferences = std::make_shared<StoredSnapshot>();
        if (!stored.isEmpty()) {
            // Puts kSystem in place of %1, giving "os":"Test OS 1". For the empty row `last` stays
            // unset and getString() answers nullopt, as on a device that never stored a snapshot.
            preferences->last = stored.arg(kSystem);
        }
        DevicePlayback::Environment environment;
        environment.preferences = preferences;
        // An empty list keeps the graphics card of the machine running the test out of the result.
        environment.machineDecoders = [] { return QList<HardwareDecoder>{}; };
        environment.systemVersion = kSystem;
        environment.scratchRoot = scratch.path();
        DeviceKeptVp9 probe(std::make_shared<DevicePlayback>(std::move(environment)),
                            std::make_shared<test::FixedFfmpegLocation>(), std::make_shared<QtTimerSource>());
        QCOMPARE(test::waitTask(probe.keepsVp9()), keeps);
    }
};

KORVEL_TEST_CLASS(DeviceKeptVp9Test);
#include "tst_device_kept_vp9.moc"
