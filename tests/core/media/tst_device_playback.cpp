/*
 * Tests how hardware playback support is measured, cached, stored and switched off, without
 * needing a GPU. A shell script plays ffmpeg and logs its calls, so a test can tell from the
 * number of calls whether a measurement ran, was shared or was skipped. Preferences live in
 * memory, where tests plant a stored snapshot or read back what was saved. refresh() is a
 * coroutine, and the tests wait for its result before they check the state it leaves.
 */
#include "core/media/device_playback.h"
#include "core/media/playback_preferences.h"
#include "core/utils/json.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

using namespace korvel;

namespace {

// An absent key gives nullopt and not false, so the code under test can tell "never stored" from
// "stored as off". The map is public so that tests can fill and inspect it directly.
class MemoryPreferences final : public PlaybackPreferences {
public:
    std::optional<bool> getBool(const QString& key) const override {
        return values.contains(key) ? std::optional<bool>(values[key].toBool()) : std::nullopt;
    }
    std::optional<QString> getString(const QString& key) const override {
        return values.contains(key) ? std::optional<QString>(values[key].toString()) : std::nullopt;
    }
    bool setBool(const QString& key, bool value) override {
        values.insert(key, value);
        return true;
    }
    bool setString(const QString& key, const QString& value) override {
        values.insert(key, value);
        return true;
    }
    QHash<QString, QVariant> values;
};

// An ffmpeg stand-in: lists vaapi, decodes every codec but the one named in
// its "fail" file, and logs each call.
struct FakeFfmpeg {
    FakeFfmpeg() {
        path = dir.filePath(QStringLiteral("ffmpeg"));
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        // The script logs its arguments first, so failing calls are counted too. The -hwaccels
        // query is answered before the "fail" file matters. Without that file the pattern becomes
        // "-c:v" and two spaces, which a call naming a codec does not contain, so decoding
        // succeeds. The space after $fail keeps "av1" from matching a longer codec name.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$*\" >> '%1/log'\n"
                                    "case \"$*\" in *-hwaccels*) printf 'Hardware acceleration "
                                    "methods:\\nvaapi\\n\\n'; exit 0;; esac\n"
                                    "fail=$(cat '%1/fail' 2>/dev/null)\n"
                                    "case \"$*\" in *\"-c:v $fail \"*) exit 1;; esac\n"
                                    "exit 0\n")
                         .arg(dir.path())
                         .toUtf8());
        // The script must be flushed and closed before it is run, since the system can refuse to
        // execute a file that is still open for writing.
        script.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void failCodec(const QByteArray& codec) {
        QFile file(dir.filePath(QStringLiteral("fail")));
        file.open(QIODevice::WriteOnly);
        file.write(codec);
    }
    // One entry per run of the script. The log does not exist until the first run, so an empty
    // list means that ffmpeg was not started.
    QStringList calls() const {
        QFile log(dir.filePath(QStringLiteral("log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir dir;
    QString path;
};

DevicePlayback::Environment environment(std::shared_ptr<MemoryPreferences> preferences,
                                        bool hardware = true) {
    DevicePlayback::Environment env;
    env.preferences = std::move(preferences);
    env.machineDecoders = [hardware] {
        return hardware
                   ? QList<HardwareDecoder>{{QStringLiteral("vaapi"), QStringLiteral("/dev/dri/renderD128")}}
                   : QList<HardwareDecoder>{};
    };
    // The parameters are taken by value so that they live in the coroutine's own frame. The file
    // holds only dummy bytes, which is enough because the script never opens its input. It is
    // closed when the body ends, before the waiting code goes on.
    env.provideSample = [](QString, QString name, QString folder) -> QCoro::Task<QString> {
        const QString target = QDir(folder).filePath(name);
        QFile file(target);
        file.open(QIODevice::WriteOnly);
        file.write("clip");
        co_return target;
    };
    env.systemVersion = QStringLiteral("Test OS 1");
    return env;
}

// Looks in the system's shared temporary folder, where other runs may have left something. Callers
// therefore compare the count before and after instead of expecting zero.
int probeFoldersLeft() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("dunvale-decode-probe-*")}, QDir::Dirs).size();
}

} // namespace

class DevicePlaybackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchOnGivesAllFalseWithoutRunning() {
        FakeFfmpeg ffmpeg;
        auto preferences = std::make_shared<MemoryPreferences>();
        // With the switch on, the hardware and the valid path must not matter: no process starts,
        // and the result does not count as measured.
        preferences->values.insert(DevicePlayback::kSwitchKey, true);
        DevicePlayback playback(environment(preferences));
        QCOMPARE(test::waitTask(playback.refresh(ffmpeg.path)), DevicePlaybackSupport{});
        QVERIFY(!playback.measured());
        QVERIFY(ffmpeg.calls().isEmpty());
    }

    void measuresOncePerFfmpegPath() {
        FakeFfmpeg ffmpeg;
        ffmpeg.failCodec("av1");
        auto preferences = std::make_shared<MemoryPreferences>();
        DevicePlayback playback(environment(preferences));
        const int foldersBefore = probeFoldersLeft();
        // The values follow the field order seen in textForm(). Failing av1 clears only the last
        // one, av1Gpu8k; av1Player stays true because it does not depend on that decode run.
        const DevicePlaybackSupport expected{true, true, true, true, false};
        QCOMPARE(test::waitTask(playback.refresh(ffmpeg.path)), expected);
        QVERIFY(playback.measured());
        QVERIFY(playback.probeMilliseconds().has_value());
        QCOMPARE(probeFoldersLeft(), foldersBefore);
        const QStringList calls = ffmpeg.calls();
        // One call lists the decoders and two try to decode, one per codec.
        QCOMPARE(calls.size(), 3);
        QVERIFY(calls[1].contains(QStringLiteral("-hwaccel vaapi -hwaccel_device /dev/dri/renderD128")));
        QVERIFY(calls[1].endsWith(QStringLiteral("vp9_2160.mp4 -vf hwdownload,format=nv12 -f null -")));
        // The dumped text is compared, so the order of the keys counts as well as their values.
        QCOMPARE(
            Json::parse(preferences->values[DevicePlayback::kLastKey].toString().toStdString()).dump(),
            std::string(
                R"({"os":"Test OS 1","mf":true,"vp9_player":true,"av1_player":true,"vp9_gpu":true,"av1_gpu_8k":false})"));

        QCOMPARE(test::waitTask(playback.refresh(ffmpeg.path)), expected);
        QCOMPARE(ffmpeg.calls().size(), 4); // the decoders are listed again, the GPU is not probed again
    }

    // Both refreshes start before either is awaited. A second one after the first had finished
    // would list the decoders again and make four calls, as in the test above, so three calls show
    // that it joined the running measurement.
    void concurrentRefreshesShareOneMeasurement() {
        FakeFfmpeg ffmpeg;
        DevicePlayback playback(environment(std::make_shared<MemoryPreferences>()));
        auto first = playback.refresh(ffmpeg.path);
        auto second = playback.refresh(ffmpeg.path);
        QCOMPARE(test::waitTask(std::move(first)), test::waitTask(std::move(second)));
        QCOMPARE(ffmpeg.calls().size(), 3);
    }

    void withoutPathNothingIsMeasured() {
        DevicePlayback playback(environment(std::make_shared<MemoryPreferences>()));
        QCOMPARE(test::waitTask(playback.refresh(std::nullopt)), DevicePlaybackSupport{});
        QVERIFY(!playback.measured());
    }

    // Finding no decoder is a result in itself: measured() is true although ffmpeg was never
    // started, unlike the cases with the switch on or without a path.
    void withoutHardwareAllFalse() {
        FakeFfmpeg ffmpeg;
        DevicePlayback playback(environment(std::make_shared<MemoryPreferences>(), false));
        QCOMPARE(test::waitTask(playback.refresh(ffmpeg.path)), DevicePlaybackSupport{});
        QVERIFY(playback.measured());
        QVERIFY(ffmpeg.calls().isEmpty());
    }

    // Uses the real decoder lookup and the real ffmpeg, so it can only expect all false on a
    // machine without a hardware decoder and skips elsewhere.
    void realFfmpegOnThisMachine() {
        if (!DevicePlayback::presentHardwareDecoders().isEmpty())
            QSKIP("this machine has a hardware decoder");
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("no ffmpeg");
        DevicePlayback::Environment env;
        env.preferences = std::make_shared<MemoryPreferences>();
        DevicePlayback playback(env);
        QCOMPARE(test::waitTask(playback.refresh(ffmpeg)), DevicePlaybackSupport{});
    }

    // A snapshot counts only if its "os" equals the current system version. In the first row
    // av1_gpu_8k is the number 1, not a boolean, and is read as false. Broken JSON or a non-object
    // gives the defaults instead of an error.
    void restoresLastSnapshot_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("restored");
        QTest::newRow("same system")
            << R"({"os":"Test OS 1","mf":true,"vp9_player":true,"av1_player":false,"vp9_gpu":true,"av1_gpu_8k":1})"
            << true;
        QTest::newRow("other system")
            << R"({"os":"Test OS 2","mf":true,"vp9_player":true,"vp9_gpu":true})" << false;
        QTest::newRow("bad JSON") << "{not json" << false;
        QTest::newRow("not an object") << "[true]" << false;
    }

    void restoresLastSnapshot() {
        QFETCH(QString, stored);
        QFETCH(bool, restored);
        auto preferences = std::make_shared<MemoryPreferences>();
        preferences->values.insert(DevicePlayback::kLastKey, stored);
        DevicePlayback playback(environment(preferences));
        const DevicePlaybackSupport expected =
            restored ? DevicePlaybackSupport{true, true, false, true, false} : DevicePlaybackSupport{};
        QCOMPARE(test::waitTask(playback.refresh(std::nullopt)), expected);
        // Restored values are shown but do not count as measured, so a later refresh with a path
        // is still due.
        QVERIFY(!playback.measured());
    }

    void switchIsStoredAndClearsTheSnapshot() {
        FakeFfmpeg ffmpeg;
        auto preferences = std::make_shared<MemoryPreferences>();
        DevicePlayback playback(environment(preferences));
        // Measures first, so that applySwitch(true) has a real result to clear. It must do so at
        // once, without another refresh. After the switch goes off again, a refresh has to bring
        // vp9GpuUhd back.
        test::waitTask(playback.refresh(ffmpeg.path));
        playback.applySwitch(true);
        QCOMPARE(playback.current(), DevicePlaybackSupport{});
        QVERIFY(!playback.measured());
        QCOMPARE(preferences->values[DevicePlayback::kSwitchKey].toBool(), true);
        QCOMPARE(test::waitTask(playback.refresh(ffmpeg.path)), DevicePlaybackSupport{});
        playback.applySwitch(false);
        QCOMPARE(preferences->values[DevicePlayback::kSwitchKey].toBool(), false);
        QVERIFY(test::waitTask(playback.refresh(ffmpeg.path)).vp9GpuUhd);
    }

    void textForm() {
        QCOMPARE(
            DevicePlaybackSupport({true, false, true, false, true}).toString(),
            QStringLiteral("DevicePlaybackSupport(mediaFoundation: true, vp9Player: false, av1Player: true, "
                           "vp9GpuUhd: false, av1Gpu8k: true)"));
        QVERIFY(DevicePlaybackSupport{}.hash() != DevicePlaybackSupport({true}).hash());
    }
};

namespace QTest {
// QCOMPARE uses this to print both values when they differ. Qt Test frees the returned text with
// delete[], which is why it is allocated with qstrdup().
template <> char* toString(const DevicePlaybackSupport& value) {
    return qstrdup(value.toString().toUtf8().constData());
}
} // namespace QTest

KORVEL_TEST_CLASS(DevicePlaybackTest);
#include "tst_device_playback.moc"
