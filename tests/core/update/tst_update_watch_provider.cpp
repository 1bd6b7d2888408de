/*
 * Drives the yt-dlp update watch and the tool probes against a test bed with a local server and
 * temporary folders. init() publishes one yt-dlp version, plants a legacy gallery-dl and downloads
 * yt-dlp, so a test starts with one managed tool, one legacy tool and the others missing. The
 * watch tests then place that manager, a recording event sink and, in one case, a switchable
 * download flag into a ProviderContainer and read the watch from it. What the watch did is judged
 * from outside, by the recorded events and by how often the download flag was read.
 */
#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_providers.h"
#include "core/binaries/tools_folder.h"
#include "core/providers/provider_container.h"
#include "core/update/ytdlp_update_watch_provider.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Downloads that run while `downloading` holds, counting the questions.
class CountedDownloads final : public ActiveDownloads {
public:
    bool any() const override {
        // Counting inside a const method is why `reads` is mutable.
        ++reads;
        return downloading;
    }

    bool downloading = true;
    mutable int reads = 0;
};

// The user turned yt-dlp's own updates off.
class AutoUpdateOff final : public YtdlpAutoUpdateSetting {
public:
    bool enabled() const override { return false; }
};

// The tools' usage events, each handed to the test.
class RecordedToolEvents final : public UsageEvents {
public:
    // The callback runs inside track(), so whatever it captures by reference must outlive the
    // environment that holds this object.
    explicit RecordedToolEvents(std::function<void(const QString&, const QVariantMap&)> record)
        : m_record(std::move(record)) {}
    void track(const QString& name, const QVariantMap& properties) override { m_record(name, properties); }

private:
    std::function<void(const QString&, const QVariantMap&)> m_record;
};

} // namespace

// QtTest runs init() before and cleanup() after each test slot, so the tests share no bed or
// manager. A test may replace m_manager with its own, as the last one does.
class UpdateWatchProviderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ToolTestBed> m_bed;
    std::shared_ptr<BinaryManager> m_manager;

    QString supportFolder() const { return m_bed->dir->filePath(QStringLiteral("support")); }
    QString legacyFolder() const { return m_bed->dir->filePath(QStringLiteral("legacy")); }

private Q_SLOTS:
    void init()
    {
        m_bed = std::make_unique<ToolTestBed>();
        publishYtDlpOnly(*m_bed->server, QStringLiteral("2026.11.23"));
        // This tool is put only in the legacy folder and never downloaded, which is what makes its
        // probe answer "legacy".
        writeExecutable(QDir(legacyFolder()).filePath(QStringLiteral("gallery-dl")),
                  fakeToolFor(BinaryType::galleryDl, QStringLiteral("1.25")));
        m_manager = m_bed->manager(supportFolder(), m_bed->catalog(true, supportFolder() + QStringLiteral("/bin")),
                                   legacyFolder());
        const auto none = [](const BinaryDownloadProgress&) {};
        // The download has to finish here, since the tests expect yt-dlp to be managed from their
        // first line.
        waitTask(m_manager->downloadBinary(BinaryType::ytDlp, none));
    }

    void cleanup()
    {
        // The manager goes first because it was built from the bed's parts and folders.
        m_manager.reset();
        m_bed.reset();
    }

    void probesTellWhereEachToolLives()
    {
        const ToolProbe managed = waitTask(probeManagedTool(*m_manager, BinaryType::ytDlp));
        QCOMPARE(toString(managed.location), QStringLiteral("managed"));
        QCOMPARE(managed.version.value_or(QString()), QStringLiteral("2026.11.23"));
        QCOMPARE(toString(waitTask(probeManagedTool(*m_manager, BinaryType::galleryDl)).location), QStringLiteral("legacy"));
        // Nothing published or planted deno, so the probe succeeds with a location of "missing"
        // and an empty version instead of failing.
        const ToolProbe missing = waitTask(probeManagedTool(*m_manager, BinaryType::deno));
        QCOMPARE(toString(missing.location), QStringLiteral("missing"));
        QVERIFY(!missing.version);
    }

    void theWatchReportsVersionsAndSkipsPeriodicRunsWhileDownloading()
    {
        // Declared before the container, so it outlives the watch and the recorder that appends to
        // it by reference.
        QList<QPair<QString, QVariantMap>> events;
        ToolsEnvironment environment;
        environment.clock = m_bed->clock;
        environment.timers = m_bed->timers;
        environment.preferences = m_bed->preferences;
        environment.autoUpdate = std::make_shared<AutoUpdateOff>();
        environment.events = std::make_shared<RecordedToolEvents>([&events](const QString& name, const QVariantMap& properties) {
            events.append({name, properties});
        });
        // The container gets this same object, so flipping `downloading` below changes what the
        // watch sees on its next question.
        const auto activity = std::make_shared<CountedDownloads>();
        bool& downloading = activity->downloading;
        const int& activityReads = activity->reads;
        // Overriding the manager with the one from init() lets the report find the yt-dlp already
        // downloaded there.
        ProviderContainer container({toolsEnvironmentProvider.overrideWithValue(environment),
                                     binaryManagerProvider.overrideWithShared(m_manager),
                                     activeDownloadsProvider.overrideWithShared(activity)});

        YtdlpUpdateWatch& watch = container.read(ytdlpUpdateWatchProvider);
        waitTask(watch.reportVersions());
        // One report makes one event that carries the facts of all tools together, not one event
        // per tool.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].first, QStringLiteral("binary_versions"));
        const QVariantMap& facts = events[0].second;
        QCOMPARE(facts.value(QStringLiteral("auto_update")), QVariant(false));
        QCOMPARE(facts.value(QStringLiteral("yt_dlp")).toString(), QStringLiteral("2026.11.23"));
        QCOMPARE(facts.value(QStringLiteral("yt_dlp_location")).toString(), QStringLiteral("managed"));
        // A missing tool still gets a version entry, with the text "unknown", next to its location
        // "missing".
        QCOMPARE(facts.value(QStringLiteral("ffmpeg")).toString(), QStringLiteral("unknown"));
        QCOMPARE(facts.value(QStringLiteral("ffmpeg_location")).toString(), QStringLiteral("missing"));
        QCOMPARE(facts.value(QStringLiteral("deno_location")).toString(), QStringLiteral("missing"));

        waitTask(watch.periodic());
        // The count started at 0, so 1 shows both that this periodic run asked about downloads and
        // that reportVersions() did not.
        QCOMPARE(activityReads, 1);
        // The coordinator skips the run (auto-update is off): nothing new is recorded or tracked.
        downloading = false;
        waitTask(watch.periodic());
        QCOMPARE(events.size(), 1);
    }

    // Invalidating the tools while the report waits on a tool's version drops
    // the watch; the report must end without touching it again.
    void aReportOutlivingItsWatchEndsQuietly()
    {
        QList<QString> events;
        ToolsEnvironment environment;
        environment.clock = m_bed->clock;
        environment.timers = m_bed->timers;
        environment.preferences = m_bed->preferences;
        environment.events =
            std::make_shared<RecordedToolEvents>([&events](const QString& name, const QVariantMap&) { events.append(name); });
        // A legacy ffmpeg with no version note: its version comes from running it.
        const QDir legacy(legacyFolder());
        // The full text printed by the fake is "ffmpeg version 6.1"; the probe at the end of the
        // test expects just "6.1" out of it.
        writeExecutable(legacy.filePath(executableName(BinaryType::ffmpeg)),
                        fakeToolFor(BinaryType::ffmpeg, QStringLiteral("ffmpeg version 6.1")));
        writeExecutable(legacy.filePath(ffprobeExecutableName()),
                        fakeTool(QStringLiteral("ffprobe version 6.1"), ffprobeMinimumBytes()));
        // Takes the place of the manager from init(), now that the legacy folder holds ffmpeg and
        // ffprobe.
        m_manager = m_bed->manager(supportFolder(), m_bed->catalog(true, supportFolder() + QStringLiteral("/bin")),
                                   legacyFolder());
        // Held by pointer so that the test can destroy the container, and the watch with it, at a
        // chosen moment.
        auto container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{toolsEnvironmentProvider.overrideWithValue(environment),
                                          binaryManagerProvider.overrideWithShared(m_manager)});

        auto report = container->read(ytdlpUpdateWatchProvider).reportVersions();
        // The report must still be waiting here; had it finished already, dropping the container
        // would prove nothing.
        QVERIFY(!report.isReady());
        container.reset();
        waitTask(std::move(report));
        // The report ended without an error, since waitTask returned, and it sent no event either.
        QVERIFY(events.isEmpty());
        // The manager outlives the container through m_manager, and ffmpeg does have a version to
        // find, so the missing event is not due to a broken tool.
        QCOMPARE(waitTask(probeManagedTool(*m_manager, BinaryType::ffmpeg)).version.value_or(QString()),
                 QStringLiteral("6.1"));
    }
};

KORVEL_TEST_CLASS(UpdateWatchProviderTest);
#include "tst_update_watch_provider.moc"
