/*
 * Checks the small helpers around a conversion: progress and step records, diagnostics drawn from
 * tool output, chapter files, and the choices about hardware encoding and playback. The record and
 * text tests call one object or function directly and compare exact values. The two provider tests
 * hand a real preference store to a container, tear the container down, and then read the
 * preferences file, so they cover both the saved value and the release of the store. The encoder
 * test replaces ffmpeg with a script that logs its calls, which lets it count the test encodes.
 */
#include "features/media_output/data/chapter_metadata.h"
#include "core/media/device_playback.h"
#include "core/errors/conversion_disk_full.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/media_output/data/tool_run_failure.h"
#include "media_clips.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

// There are no data members: each test builds its own objects and temporary directories, so the
// tests can run in any order.
class TestMediaOutputRegistries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressReports_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("stored");
        QTest::addColumn<qint64>("remainingSeconds");
        // In the last column -1 stands for "no estimate". Fractions above 1 are stored as 1 and a
        // NaN as 0, and neither yields a remaining time. A fraction of 0.005 is stored unchanged
        // but gives no estimate either.
        QTest::newRow("over") << 1.2 << 1.0 << qint64(-1);
        QTest::newRow("tiny") << 0.005 << 0.005 << qint64(-1);
        QTest::newRow("not a number") << std::nan("") << 0.0 << qint64(-1);
        // A quarter done after 30 s leaves three quarters to go: 30 * 0.75 / 0.25 = 90 s.
        QTest::newRow("quarter") << 0.25 << 0.25 << qint64(90);
    }

    void progressReports() {
        QFETCH(double, fraction);
        QFETCH(double, stored);
        QFETCH(qint64, remainingSeconds);
        MediaOutputProgress progress(std::make_shared<ManualClock>());
        progress.report(1, 30s, QStringLiteral("h264_nvenc"), fraction);
        const auto entry = progress.of(1);
        QVERIFY(entry);
        QCOMPARE(entry->fraction, stored);
        QCOMPARE(entry->remaining
                     ? std::chrono::duration_cast<std::chrono::seconds>(*entry->remaining).count()
                     : -1,
                 remainingSeconds);
        // The counter rises with each report, and clearing an id removes its entry.
        QCOMPARE(progress.reports(), 1);
        progress.clear(1);
        QVERIFY(!progress.of(1));
    }

    void progressKeepsTheYoungest64() {
        MediaOutputProgress progress(std::make_shared<ManualClock>());
        for (qint64 id = 0; id < 64; ++id)
            progress.report(id, 1s, std::nullopt, 0.5);
        // Updating an id that is already present evicts nothing and does not make the entry
        // younger. Id 0 is thus still the oldest when id 64 arrives, and it is the one dropped.
        progress.report(0, 1s, std::nullopt, 0.6);
        QVERIFY(progress.of(0));
        progress.report(64, 1s, std::nullopt, 0.5);
        QVERIFY(!progress.of(0));
        QVERIFY(progress.of(1) && progress.of(64));
        // The count covers reports, not entries kept: 64 first reports, one update and one for id
        // 64 make 66.
        QCOMPARE(progress.reports(), 66);
    }

    void stepStatistics() {
        EngineStepStats stats;
        // Each kind of record combines repeated calls for one id in its own way: the first
        // delivery stays, decodes add up, and output objects are merged.
        stats.recordDelivery(1, QStringLiteral("link"));
        stats.recordDelivery(1, QStringLiteral("clone"));
        stats.addFrameDecodes(1);
        stats.addFrameDecodes(1);
        stats.recordKeptRead(1, QStringLiteral("used"));
        stats.recordKeptRead(1, QStringLiteral("fresh"));
        stats.recordOutput(1, Json::parse(R"({"encoder_used":"libx264"})"));
        stats.recordOutput(1, Json::parse(R"({"encode_seconds":3})"));
        const EngineStepRecord record = stats.take(1);
        QCOMPARE(record.delivery.value_or(QString()), QStringLiteral("link"));
        QCOMPARE(record.frameGuardDecodes, 2);
        // The second call passed "fresh", yet the result ends in "link", so the combined value is
        // not simply the two arguments joined together.
        QCOMPARE(record.keptRead.value_or(QString()), QStringLiteral("used_then_link"));
        // Comparing the dumped text also fixes the key order: encoder_used was recorded first and
        // stays first, although it sorts after encode_seconds.
        QCOMPARE(record.output.dump(), std::string(R"({"encoder_used":"libx264","encode_seconds":3})"));
        // take() hands the record over and removes it, so a second call for the same id returns an
        // empty one.
        const EngineStepRecord again = stats.take(1);
        QVERIFY(!again.delivery && !again.keptRead && again.frameGuardDecodes == 0 && again.output.empty());

        // Ids 0 to 512 are 513 records, one more than are kept, so the oldest, id 0, is gone while
        // id 1 survives.
        for (qint64 id = 0; id < 513; ++id)
            stats.recordOutput(id, Json::parse(R"({"a":1})"));
        QVERIFY(stats.take(0).output.empty());
        QVERIFY(!stats.take(1).output.empty());
    }

    void stderrTails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tail");
        // The tail is made of the last two lines that are not blank, joined by a bar.
        QTest::newRow("three lines") << QStringLiteral("a\nb\nc") << QStringLiteral("b | c");
        QTest::newRow("crlf and blanks") << QStringLiteral("a\r\n\r\nb\r\nc\r\n") << QStringLiteral("b | c");
        QTest::newRow("blank") << QStringLiteral(" \n\t\n") << QString();
        // The limit is 240 characters including the ellipsis, so 300 characters shrink to the
        // ellipsis plus 239 of them.
        QTest::newRow("long") << QString(300, QLatin1Char('x'))
                              << QStringLiteral("…") + QString(239, QLatin1Char('x'));
    }

    void stderrTails() {
        QFETCH(QString, text);
        QFETCH(QString, tail);
        // A tail that is absent and one that is empty both compare as an empty string here.
        QCOMPARE(ToolRunFailure::stderrTail(text).value_or(QString()), tail);
    }

    void diskFullDiagnostics_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("full");
        QTest::newRow("ffmpeg") << QStringLiteral(
                                       "[out#0/mp4 @ 0x55] Error writing trailer: No space left on device")
                                << true;
        QTest::newRow("interleave") << QStringLiteral("av_interleaved_write_frame(): No space left on device")
                                    << true;
        // The phrase "No space left on device" alone is not enough: it counts within ffmpeg's
        // messages above, but not in this OSError line.
        QTest::newRow("os error") << QStringLiteral("OSError: [Errno 28] No space left on device") << false;
        QTest::newRow("plain") << QStringLiteral("ENOSPC") << true;
        QTest::newRow("disk full sentence") << QStringLiteral("The disk is full.") << true;
        QTest::newRow("other") << QStringLiteral("Invalid data found when processing input") << false;
        QTest::newRow("mention") << QStringLiteral("nothing about no space left here") << false;
    }

    void diskFullDiagnostics() {
        QFETCH(QString, text);
        QFETCH(bool, full);
        QCOMPARE(ConversionDiskFull::matches(text), full);
    }

    void chapterFiles() {
        // Times in seconds are written as microseconds to fit the time base, so 1.5 becomes
        // 1500000. In the title a backslash goes before =, ;, #, a backslash and a line feed,
        // since these have a meaning in the format. The chapter without a title gets no title
        // line, and the overlap between 1.0 and 1.5 is written as given.
        const QByteArray text =
            chapterMetadata({{0.0, 1.5, QStringLiteral("A=B;C#D\\E\nx")}, {1.0, 2.0, std::nullopt}});
        QCOMPARE(text, QByteArray(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000000\nSTART=0\nEND=1500000\n"
                                  "title=A\\=B\\;C\\#D\\\\E\\\nx\n[CHAPTER]\nTIMEBASE=1/"
                                  "1000000\nSTART=1000000\nEND=2000000\n"));
        // A chapter that ends before it starts is rejected with an exception.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, chapterMetadata({{5.0, 4.0, std::nullopt}}));
    }

    // The kill switch is written through the store's own queue, so disposing
    // the providers finishes the write and nothing keeps the store after it.
    void theEncoderSwitchLandsBeforeTheStoreGoes() {
        QTemporaryDir dir;
        std::shared_ptr<PreferenceStore> preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
        // The weak pointer observes the store without keeping it alive. Moving the shared pointer
        // into the override gives up the test's own reference, so the store can expire together
        // with the container.
        const std::weak_ptr<PreferenceStore> store = preferences;
        std::vector<ProviderOverride> overrides;
        overrides.push_back(sharedPreferencesProvider.overrideWithShared(std::move(preferences)));
        auto container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(h264HardwareEncoderProvider).applySwitch(true);
        // The file is read only after the container is gone and the store has expired, so what it
        // holds is the finished write.
        container->dispose();
        container.reset();
        QVERIFY(store.expired());
        QFile file(QDir(dir.path()).filePath(QStringLiteral("preferences.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(H264HardwareEncoder::kSwitchKey.toUtf8()));
    }

    // The shared device probe reads the snapshot an earlier run kept in the
    // preference store, and what it measures lands there before the store goes.
    void theDeviceProbeKeepsItsSnapshotInTheStore() {
        QTemporaryDir dir;
        std::shared_ptr<PreferenceStore> preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
        // The snapshot carries the current system version and has no AV1 entry, which is why
        // av1Player is expected to be false after the restore.
        const QString earlier = QStringLiteral(R"({"os":"%1","mf":true,"vp9_player":true})")
                                    .arg(DevicePlayback::currentSystemVersion());
        QVERIFY(waitTask(preferences->setString(DevicePlayback::kLastKey, earlier)));
        const std::weak_ptr<PreferenceStore> store = preferences;
        std::vector<ProviderOverride> overrides;
        overrides.push_back(sharedPreferencesProvider.overrideWithShared(std::move(preferences)));
        auto container = std::make_unique<ProviderContainer>(std::move(overrides));
        DevicePlayback& device = container->read(devicePlaybackProvider);
        // Without an ffmpeg path the probe only restores the stored snapshot, so it does not count
        // as measured.
        const DevicePlaybackSupport restored = waitTask(device.refresh(std::nullopt));
        QVERIFY(restored.mediaFoundation && restored.vp9Player && !restored.av1Player);
        QVERIFY(!device.measured());

        // An ffmpeg that lists no hardware decoders measures nothing decodable.
        waitTask(device.refresh(QStringLiteral("/nonexistent/ffmpeg")));
        QVERIFY(device.measured());
        QCOMPARE(device.current(), DevicePlaybackSupport{});
        container->dispose();
        container.reset();
        QVERIFY(store.expired());
        QFile file(QDir(dir.path()).filePath(QStringLiteral("preferences.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        QVERIFY(kept.contains(DevicePlayback::kLastKey.toUtf8()));
        // The snapshot is a JSON string inside the JSON preferences file, so its quotes appear
        // escaped. The value was true in the earlier snapshot, so finding false shows that the new
        // measurement replaced it.
        QVERIFY(kept.contains("vp9_player\\\":false"));
    }

    void hardwareEncoderChoice() {
        QTemporaryDir tools;
        const QString log = QDir(tools.path()).filePath(QStringLiteral("runs"));
        // nvenc fails its test encode, qsv passes.
        const QString ffmpeg = writeScript(
            tools.path(), QStringLiteral("ffmpeg"),
            QStringLiteral("echo \"$*\" >> '%1'\ncase \"$*\" in *h264_nvenc*) exit 1;; esac\nexit 0")
                .arg(log));
        H264HardwareEncoder::Environment environment;
        // Reports that no switch value has been stored, so the choice depends on the test encodes
        // alone.
        environment.loadSwitch = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        H264HardwareEncoder encoder(environment);
        QCOMPARE(waitTask(encoder.resolve(ffmpeg)).value_or(QString()), QStringLiteral("h264_qsv"));
        QCOMPARE(waitTask(encoder.resolve(ffmpeg)).value_or(QString()), QStringLiteral("h264_qsv"));
        QFile runs(log);
        QVERIFY(runs.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = runs.readAll().trimmed().split('\n');
        // Two lines for two resolve calls: the first call tried nvenc and then qsv, and the second
        // reused the answer without running ffmpeg again.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].contains("-level:0 41") && lines[1].endsWith("-f null -"));
        // One recorded failure leaves the encoder in use, while retiring it takes it out, and
        // resolve then returns nothing.
        encoder.recordFailure(QStringLiteral("h264_qsv"));
        QCOMPARE(waitTask(encoder.resolve(ffmpeg)).value_or(QString()), QStringLiteral("h264_qsv"));
        encoder.retire(QStringLiteral("h264_qsv"));
        QVERIFY(!waitTask(encoder.resolve(ffmpeg)));
        encoder.applySwitch(true);
        QVERIFY(!waitTask(encoder.resolve(ffmpeg)));
        // An ffmpeg path that does not exist gives an empty result instead of an exception.
        QVERIFY(
            !waitTask(H264HardwareEncoder().resolve(QDir(tools.path()).filePath(QStringLiteral("missing")))));
    }
};

KORVEL_TEST_CLASS(TestMediaOutputRegistries);
#include "tst_media_output_registries.moc"
