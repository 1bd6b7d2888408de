#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "../run_port_fakes.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_steps.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/media_output/domain/media_output_progress.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The services a yt-dlp run is given, as the process binds them for each run.
const Provider<YtDlpRunServices> boundRunServicesProvider(QStringLiteral("boundRunServicesProvider"),
                                                          [](ProviderRef& ref) {
                                                              auto run = std::make_shared<YtDlpRunServices>();
                                                              bindRunServices(ref, *run);
                                                              return run;
                                                          });

// An ffmpeg whose every probe succeeds, so each hardware encoder counts as working.
QString writeWorkingFfmpeg(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("ffmpeg"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A process with its own hardware encoder, which keeps no switch in the
// preferences, and failure reports that stay in the test.
struct EncodeProcess {
    std::shared_ptr<H264HardwareEncoder> encoder = std::make_shared<H264HardwareEncoder>();
    std::shared_ptr<RecordedLiveStarts> liveStarts = std::make_shared<RecordedLiveStarts>();
    MemoryStore preferences = makeMemoryStore();
    ProviderContainer container{
        {h264HardwareEncoderProvider.overrideWithShared(encoder),
         liveStartRecordsProvider.overrideWithShared(liveStarts),
         sharedPreferencesProvider.overrideWithShared(preferences.store),
         downloadErrorReportsProvider.overrideWithShared(std::make_shared<RecordedErrorReports>())}};
    std::shared_ptr<YtDlpRunServices> run = container.readShared(boundRunServicesProvider);
};

} // namespace

class RunEncodeBindingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A run reads the encode report the process keeps for its download.
    void aRunReadsTheProcesssEncodeReports() {
        EncodeProcess process;
        const auto& run = process.run;
        QVERIFY(run->encodeReports);
        QVERIFY(!run->encodeReports->of(7));

        process.container.readShared(mediaOutputProgressProvider)
            ->report(7, Microseconds(2'000'000), QStringLiteral("h264_nvenc"), 0.5);
        const std::optional<MediaOutputProgressEntry> entry = run->encodeReports->of(7);
        QVERIFY(entry);
        QCOMPARE(entry->encoder, std::optional<QString>(QStringLiteral("h264_nvenc")));
        QCOMPARE(entry->fraction, 0.5);
    }

    // The encoder a stalled run's download was reported on is no longer
    // offered to any later encode; a download without a report retires none.
    void aRunRetiresAStalledHardwareEncoder() {
        QTemporaryDir dir;
        const QString ffmpeg = writeWorkingFfmpeg(dir);
        QVERIFY(!ffmpeg.isEmpty());
        EncodeProcess process;
        const auto& encoder = process.encoder;
        const auto& run = process.run;
        QCOMPARE(waitTask(encoder->resolve(ffmpeg)), std::optional<QString>(QStringLiteral("h264_nvenc")));

        retireStalledEncoder(*run, 7);
        QCOMPARE(waitTask(encoder->resolve(ffmpeg)), std::optional<QString>(QStringLiteral("h264_nvenc")));

        process.container.readShared(mediaOutputProgressProvider)
            ->report(7, Microseconds(2'000'000), QStringLiteral("h264_nvenc"), 0.5);
        retireStalledEncoder(*run, 7);
        QCOMPARE(waitTask(encoder->resolve(ffmpeg)), std::optional<QString>(QStringLiteral("h264_qsv")));
    }
};

KORVEL_TEST_CLASS(RunEncodeBindingsTest);
#include "tst_run_encode_bindings.moc"
