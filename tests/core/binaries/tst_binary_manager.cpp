/*
 * Runs BinaryManager end to end against a local catalog server, with fake tools written as files
 * into a temporary folder. Before each test, init builds a fresh bed and publishes a default
 * catalog. The tests then create managers over the same support folder, so a second manager sees
 * what the first one installed, as after a restart. Progress callbacks are gathered into vectors
 * and telemetry into one shared list, and the tests compare both with the files on disk. Time
 * moves only when a test advances the manual clock, which is how refresh and repair waits are
 * crossed.
 */
#include "core/binaries/binary_downloader.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/managed_tools_manifest.h"
#include "core/binaries/tool_digest_check.h"
#include "core/binaries/tool_path_waiter.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_process_runner.h"
#include "core/binaries/tools_folder.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

} // namespace

class BinaryManagerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ToolTestBed> m_bed;
    // Borrowed from m_bed, so it is valid only between init and cleanup.
    CatalogServer* m_server = nullptr;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<MemoryToolPreferences> m_preferences;
    // Tests index this list by position: 0 is yt-dlp, 1 is ffmpeg, 2 is gallery-dl. Keep that
    // order when changing publish.
    std::vector<CatalogTool> m_tools;
    // Collects telemetry from every manager that manager() creates, so events of several managers
    // in one test end up in one sequence.
    QList<QPair<QString, QVariantMap>> m_events;

    // The manager is given the parent folder "support", while the tools and the saved catalog copy
    // live in its "bin" folder. The two paths must stay in step.
    QString binDir() const { return m_bed->dir->filePath(QStringLiteral("support/bin")); }
    QString live(BinaryType type) const { return ToolFiles::program(binDir(), type); }

    // Each call returns an independent manager over the same folder, preferences and clock, with
    // nothing remembered in memory from earlier ones. A test that needs startup work to run again
    // therefore asks for a new manager. The hook captures this test object, so a manager must not
    // outlive it.
    std::unique_ptr<BinaryManager> manager(std::optional<QUrl> base = std::nullopt,
                                           std::chrono::milliseconds probeLimit = std::chrono::seconds(5))
    {
        auto created = m_bed->manager(m_bed->dir->filePath(QStringLiteral("support")), m_bed->catalog(true, binDir(), base), {},
                                      probeLimit);
        created->setTelemetryHook([this](const QString& name, const QVariantMap& properties) { m_events.append({name, properties}); });
        return created;
    }

    // Publishes yt-dlp, ffmpeg and gallery-dl but leaves out deno, which the setup test needs to
    // see an optional tool skipped. Calling it again replaces m_tools and the server's catalog,
    // but a manager that already holds a catalog notices only after its refresh time.
    void publish(const QString& ytDlpVersion, const QString& ytDlpBody = {})
    {
        // The version text carries a URL tail, while the setup test expects getVersion to answer
        // plain "7.1", so the tail must not reach callers.
        const QByteArray ffmpeg = fakeToolFor(BinaryType::ffmpeg, QStringLiteral("ffmpeg version 7.1-https://example.org"));
        // ffprobe has no catalog entry of its own. It travels inside the ffmpeg archive and has
        // its own minimum size, from which this length is derived.
        const QByteArray ffprobe = fakeTool(QStringLiteral("ffprobe version 7.1"), ffprobeMinimumBytes() + 1);
        m_tools = {{QStringLiteral("yt-dlp"), ytDlpVersion, QStringLiteral("yt-dlp"),
                    fakeToolFor(BinaryType::ytDlp, ytDlpVersion, ytDlpBody)},
                   {QStringLiteral("ffmpeg"), QStringLiteral("7.1"), QStringLiteral("ffmpeg-linux-x64.tar.xz"),
                    makeArchive({{QStringLiteral("ffmpeg-7.1/bin/ffmpeg"), ffmpeg}, {QStringLiteral("ffmpeg-7.1/bin/ffprobe"), ffprobe}})},
                   {QStringLiteral("gallery-dl"), QStringLiteral("1.25"), QStringLiteral("gallery-dl"),
                    fakeToolFor(BinaryType::galleryDl, QStringLiteral("1.25"))}};
        publishCatalog(*m_server, m_tools);
    }

    // The callback writes into a local vector by reference. That holds because waitFor spins the
    // event loop until the run has finished, so no event can arrive after the return.
    std::vector<BinaryManagerProgress> setupRun(BinaryManager& tools)
    {
        std::vector<BinaryManagerProgress> events;
        QCoro::waitFor(tools.downloadAllMissing([&events](const BinaryManagerProgress& event) { events.push_back(event); }));
        return events;
    }

    // updateBinarySafely takes no tool argument; the tests that use it watch yt-dlp.
    std::vector<BinaryDownloadProgress> update(BinaryManager& tools)
    {
        std::vector<BinaryDownloadProgress> events;
        QCoro::waitFor(tools.updateBinarySafely([&events](const BinaryDownloadProgress& event) { events.push_back(event); }));
        return events;
    }

private Q_SLOTS:
    void init()
    {
        m_bed = std::make_unique<ToolTestBed>();
        m_server = m_bed->server.get();
        m_clock = m_bed->clock;
        m_preferences = m_bed->preferences;
        // The test object lives on across test functions, so events of the previous one must be
        // dropped here.
        m_events.clear();
        publish(QStringLiteral("2026.11.23"));
    }

    // Destroys the bed with its folder and server. Managers are locals of the tests, so they are
    // gone by this point.
    void cleanup() { m_bed.reset(); }

    void setupRunInstallsVerifiesAndRecordsEveryTool()
    {
        auto tools = manager();
        // On an empty folder all four tools are missing, and the list has a fixed order that this
        // comparison pins.
        QCOMPARE(QCoro::waitFor(tools->getMissingBinaries()),
                 (QList<BinaryType>{BinaryType::ytDlp, BinaryType::ffmpeg, BinaryType::galleryDl, BinaryType::deno}));
        const auto events = setupRun(*tools);
        const BinaryManagerProgress& last = events.back();
        QVERIFY2(last.status == BinaryManagerStatus::completed, qPrintable(last.error.value_or(QString())));
        // deno has no catalog entry here: it is skipped, the required tools are installed.
        QCOMPARE(last.skippedOptional, QList<BinaryType>{BinaryType::deno});
        // Both counts are 3, not 4: a skipped optional tool leaves the total as well, so the run
        // can still end as completed.
        QCOMPARE(last.completedCount, 3);
        QCOMPARE(last.totalCount, 3);

        QCOMPARE(readFile(live(BinaryType::ytDlp)), m_tools[0].content);
        QCOMPARE(QCoro::waitFor(tools->getBinaryPath(BinaryType::ytDlp)).value_or(QString()), live(BinaryType::ytDlp));
        QCOMPARE(QCoro::waitFor(tools->getVersion(BinaryType::ytDlp)).value_or(QString()), QStringLiteral("2026.11.23"));
        QCOMPARE(QCoro::waitFor(tools->getVersion(BinaryType::ffmpeg)).value_or(QString()), QStringLiteral("7.1"));
        QVERIFY(QFileInfo::exists(QDir(binDir()).filePath(QStringLiteral("ffprobe"))));
        // The version file ends with a newline, so a reader has to trim it.
        QCOMPARE(readFile(ToolFiles::managedVersion(binDir(), BinaryType::ytDlp)), QByteArray("2026.11.23\n"));
        QVERIFY(readRecordedDigest(live(BinaryType::ytDlp)).has_value());
        // deno is still not on disk, yet the list is empty: a skipped optional tool no longer
        // counts as missing. The preference checked next is what carries the skip over to a later
        // start.
        QVERIFY(QCoro::waitFor(tools->getMissingBinaries()).isEmpty());
        QVERIFY(m_preferences->text(QStringLiteral("binary_optional_skipped_deno")).has_value());

        // A second manager (the next start) resolves the installed tools at once.
        auto next = manager();
        QVERIFY(QCoro::waitFor(next->allBinariesAvailable()));
        const auto again = setupRun(*next);
        // With nothing to install the run reports a single event, and its count of 4 includes the
        // skipped deno, unlike the 3 of the first run.
        QCOMPARE(again.size(), size_t(1));
        QCOMPARE(again.front().completedCount, 4);

        // A deleted tool is noticed by the next query.
        QFile::remove(live(BinaryType::galleryDl));
        // This manager has already seen the tool as available, so the empty answer shows that the
        // file is checked again and not taken from memory.
        QVERIFY(!QCoro::waitFor(next->getBinaryPath(BinaryType::galleryDl)));
        QVERIFY(std::any_of(m_events.begin(), m_events.end(), [](const auto& e) { return e.first == QLatin1String("binary_missing_detected"); }));
    }

    void installsThePackagedToolsFromAFolderCatalog()
    {
        // KORVEL_SOURCE_DIR must be set in the environment. When it is empty the path starts at
        // the file system root and the script is not found.
        const QString script = qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/scripts/make-tool-catalog");
        const QString folder = m_bed->dir->filePath(QStringLiteral("catalog"));
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"), {script, folder});
        QVERIFY(make.waitForFinished(120'000));
        QCOMPARE(make.exitCode(), 0);

        // A file URL as the base makes the manager install from the folder the script has just
        // filled, without the test server.
        auto tools = manager(QUrl::fromLocalFile(folder));
        const auto events = setupRun(*tools);
        QVERIFY2(events.back().status == BinaryManagerStatus::completed, qPrintable(events.back().error.value_or(QString())));
        QVERIFY(QCoro::waitFor(tools->isAvailable(BinaryType::ytDlp)));
        QVERIFY(QCoro::waitFor(tools->isAvailable(BinaryType::ffmpeg)));
        QVERIFY(QCoro::waitFor(tools->isAvailable(BinaryType::galleryDl)));
        // Runs the installed program directly, so the version the manager reports is compared with
        // what the tool itself prints.
        QProcess ytDlp;
        ytDlp.start(live(BinaryType::ytDlp), {QStringLiteral("--version")});
        QVERIFY(ytDlp.waitForFinished(60'000));
        QCOMPARE(QString::fromUtf8(ytDlp.readAllStandardOutput()).trimmed(),
                 QCoro::waitFor(tools->getVersion(BinaryType::ytDlp)).value_or(QString()));
        QVERIFY(QCoro::waitFor(tools->getVersion(BinaryType::ffmpeg)).has_value());
    }

    void requiredToolFailureEndsTheRun()
    {
        // Only the body changes; the catalog still lists the old size and digest. The eight bytes
        // differ in both, and the expected message shows that the size is compared first.
        m_server->put(catalogToolPath(m_tools[0]), QByteArray("tampered"));
        auto tools = manager();
        const auto events = setupRun(*tools);
        QCOMPARE(int(events.back().status), int(BinaryManagerStatus::error));
        QVERIFY(events.back().error->startsWith(QStringLiteral("Size verification failed for yt-dlp.")));
        QVERIFY(!QFileInfo::exists(live(BinaryType::ytDlp)));
        // ffmpeg comes after yt-dlp in the run and its download is intact, so its absence shows
        // that the run stopped at the first required tool that failed.
        QVERIFY(!QFileInfo::exists(live(BinaryType::ffmpeg)));
    }

    // A volume without room for the tool stops its install before a byte is
    // fetched; room for exactly its size is enough.
    void aToolTheVolumeCannotHoldIsNotFetched()
    {
        const qint64 size = m_tools[0].content.size();
        // One byte short of the tool's size, the largest value that must still be refused.
        m_bed->freeSpace->bytes = size - 1;
        auto tools = manager();
        std::vector<BinaryDownloadProgress> events;
        QCoro::waitFor(tools->downloadBinary(BinaryType::ytDlp, [&events](const BinaryDownloadProgress& e) { events.push_back(e); }));
        QCOMPARE(int(events.back().status), int(BinaryDownloadStatus::error));
        QCOMPARE(events.back().message.value_or(QString()),
                 QStringLiteral("Not enough disk space for %1 (required=%2, available=%3). No space left on device.")
                     .arg(displayName(BinaryType::ytDlp))
                     .arg(size)
                     .arg(size - 1));
        // Zero requests for the tool's path show that the space check comes before the download,
        // not after a failed write.
        QCOMPARE(m_server->requestCount(catalogToolPath(m_tools[0])), 0);

        // The same manager succeeds now, so free space is read anew for each download and the
        // earlier refusal is not remembered.
        m_bed->freeSpace->bytes = size;
        QCoro::waitFor(tools->downloadBinary(BinaryType::ytDlp, [](const BinaryDownloadProgress&) {}));
        QCOMPARE(readFile(live(BinaryType::ytDlp)), m_tools[0].content);
    }

    void startupSweepsPartialsAndHousekeeps()
    {
        // Twelve lower-case hex digits before ".download" mark a partial that can be resumed. The
        // plain "yt-dlp.download" written next has no such part and is swept.
        writeExecutable(QDir(binDir()).filePath(QStringLiteral("yt-dlp.0123456789ab.download")), "keep");
        writeExecutable(QDir(binDir()).filePath(QStringLiteral("yt-dlp.download")), "drop");
        writeExecutable(live(BinaryType::ytDlp) + QStringLiteral(".retired-1"), "old");
        // One byte below the minimum size: the file exists, but it must not count as an installed
        // tool.
        writeExecutable(live(BinaryType::ytDlp), QByteArray(minimumBytes(BinaryType::ytDlp) - 1, '#'));
        auto tools = manager();
        QVERIFY(!QCoro::waitFor(tools->isAvailable(BinaryType::ytDlp)));
        QVERIFY(QFileInfo::exists(QDir(binDir()).filePath(QStringLiteral("yt-dlp.0123456789ab.download"))));
        QVERIFY(!QFileInfo::exists(QDir(binDir()).filePath(QStringLiteral("yt-dlp.download"))));

        // The limit is seven days: 7 * 24 * 3600 = 604,800 seconds. An age of 604,799 is kept and
        // 604,800 is already too old.
        QVERIFY(BinaryManager::keepsResumablePartial(QStringLiteral("a.0123456789ab.download"), std::chrono::seconds(604'799)));
        QVERIFY(!BinaryManager::keepsResumablePartial(QStringLiteral("a.0123456789ab.download"), std::chrono::seconds(604'800)));
        // The same name with upper-case hex is turned down even at an age of one second, so the
        // name rule is case-sensitive.
        QVERIFY(!BinaryManager::keepsResumablePartial(QStringLiteral("a.0123456789AB.download"), std::chrono::seconds(1)));
        // A negative age, as from a file time ahead of the clock, counts as fresh.
        QVERIFY(BinaryManager::keepsResumablePartial(QStringLiteral("a.0123456789ab.download"), std::chrono::seconds(-5)));
    }

    void backupIsAdoptedOnlyWithItsRecordedDigest()
    {
        const QByteArray tool = fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"));
        writeExecutable(live(BinaryType::ytDlp), tool);
        QVERIFY(QCoro::waitFor(recordInstalledDigest(live(BinaryType::ytDlp))));
        // Only the program is renamed. Its digest record stays beside the live name, and that is
        // what the next manager compares the backup with.
        QFile::rename(live(BinaryType::ytDlp), ToolFiles::backup(live(BinaryType::ytDlp)));
        QVERIFY(QCoro::waitFor(manager()->isAvailable(BinaryType::ytDlp)));
        QCOMPARE(readFile(live(BinaryType::ytDlp)), tool);

        QFile::rename(live(BinaryType::ytDlp), ToolFiles::backup(live(BinaryType::ytDlp)));
        // The record still holds the digest of the first build, so this backup no longer matches
        // it and must not be moved back to the live name.
        writeExecutable(ToolFiles::backup(live(BinaryType::ytDlp)), fakeToolFor(BinaryType::ytDlp, QStringLiteral("evil")));
        QVERIFY(!QCoro::waitFor(manager()->isAvailable(BinaryType::ytDlp)));
        QVERIFY(!QFileInfo::exists(live(BinaryType::ytDlp)));
    }

    void stagedBuildGoesLiveOnlyWithAMatchingDigest()
    {
        const QString staged = ToolFiles::stagedUpdates(binDir());
        const QByteArray good = fakeToolFor(BinaryType::ytDlp, QStringLiteral("12"));
        // Build 5 has no digest file beside it, and "x99" below is not a number. Only build 12 has
        // both a numeric folder and a matching digest, so it is the one expected to go live.
        writeExecutable(staged + QStringLiteral("/5/yt-dlp"), fakeToolFor(BinaryType::ytDlp, QStringLiteral("5")));
        writeExecutable(staged + QStringLiteral("/12/yt-dlp"), good);
        writeExecutable(staged + QStringLiteral("/12/yt-dlp.sha256"), sha256Of(good).toLatin1());
        writeExecutable(staged + QStringLiteral("/x99/yt-dlp"), "no");
        QVERIFY(QCoro::waitFor(manager()->isAvailable(BinaryType::ytDlp)));
        QCOMPARE(readFile(live(BinaryType::ytDlp)), good);
        // The whole staging folder is removed after the decision. The second half shows that this
        // also happens when no build was accepted.
        QVERIFY(!QFileInfo::exists(staged));

        writeExecutable(staged + QStringLiteral("/13/yt-dlp"), fakeToolFor(BinaryType::ytDlp, QStringLiteral("13")));
        // This is the digest of different bytes, so build 13 is refused although its number is
        // higher, and the build already live stays in place.
        writeExecutable(staged + QStringLiteral("/13/yt-dlp.sha256"), sha256Of("other").toLatin1());
        QVERIFY(QCoro::waitFor(manager()->isAvailable(BinaryType::ytDlp)));
        QCOMPARE(readFile(live(BinaryType::ytDlp)), good);
        QVERIFY(!QFileInfo::exists(staged));
    }

    void safeUpdateReplacesOrRollsBack()
    {
        auto tools = manager();
        setupRun(*tools);
        const QByteArray installed = readFile(live(BinaryType::ytDlp));
        // Right after setup the installed version equals the catalog's, so no update is offered.
        QVERIFY(!QCoro::waitFor(tools->hasManagedWindowsUpdate(false)));

        // A newer build that fails its run check: the update rolls back.
        m_tools[0].version = QStringLiteral("2026.12.01");
        // The script exits with code 3, and the padding is only a shell comment. It is published
        // with its true size and digest, so the download passes and the run check is what fails.
        m_tools[0].content = QByteArray("#!/bin/sh\nexit 3\n") + QByteArray(200, '#');
        publishCatalog(*m_server, m_tools);
        // One hour is past the catalog's half-hour lifetime, so the manager fetches the new
        // catalog instead of answering from the one it holds.
        m_clock->advance(std::chrono::hours(1));
        QVERIFY(QCoro::waitFor(tools->hasManagedWindowsUpdate(true)));
        auto events = update(*tools);
        QVERIFY2(events.back().message.value_or(QString()).startsWith(
                     QStringLiteral("Update failed, rolled back to previous version: yt-dlp failed to run (exit code 3).")),
                 qPrintable(events.back().message.value_or(QString())));
        QCOMPARE(readFile(live(BinaryType::ytDlp)), installed);
        QCOMPARE(QCoro::waitFor(tools->getBinaryPath(BinaryType::ytDlp)).value_or(QString()), live(BinaryType::ytDlp));
        // A file set aside under a ".retired-" name is still there after the rollback, so the
        // folder may hold more than the live tools.
        QVERIFY(!QDir(binDir()).entryList({QStringLiteral("yt-dlp.retired-*")}).isEmpty());

        // A working newer build replaces it.
        publish(QStringLiteral("2026.12.02"));
        m_clock->advance(std::chrono::hours(1));
        events = update(*tools);
        QCOMPARE(toString(events.back().status), QStringLiteral("completed"));
        QCOMPARE(readFile(live(BinaryType::ytDlp)), m_tools[0].content);
        QCOMPARE(QCoro::waitFor(tools->getVersion(BinaryType::ytDlp)).value_or(QString()), QStringLiteral("2026.12.02"));
        QVERIFY(!QCoro::waitFor(tools->hasManagedWindowsUpdate(false)));
    }

    void repairReinstallsBrokenToolsAndGivesUpAfterThreeFailures()
    {
        auto tools = manager();
        setupRun(*tools);
        // Reads the shared event list anew on each call, so outcomes add up until m_events is
        // cleared. The later mid(2) skips the two outcomes already checked.
        auto outcomes = [this] {
            QStringList seen;
            for (const auto& event : m_events) {
                if (event.first == QLatin1String("binary_repair_outcome"))
                    seen << event.second.value(QStringLiteral("outcome")).toString();
            }
            return seen;
        };
        // A healthy tool makes the repair succeed without a reinstall, reported as
        // "already_healthy".
        QVERIFY(QCoro::waitFor(tools->triggerRepair(BinaryType::galleryDl)));

        // Content that no longer matches its install record is reinstalled.
        writeExecutable(live(BinaryType::galleryDl), fakeToolFor(BinaryType::galleryDl, QStringLiteral("tampered")));
        QVERIFY(QCoro::waitFor(tools->triggerRepair(BinaryType::galleryDl)));
        QCOMPARE(readFile(live(BinaryType::galleryDl)), m_tools[2].content);
        QCOMPARE(outcomes(), (QStringList{QStringLiteral("already_healthy"), QStringLiteral("repaired")}));

        // No install record: the check cannot decide, so the repair holds off for ten minutes.
        QFile::remove(live(BinaryType::galleryDl) + QStringLiteral(".sha256"));
        QVERIFY(!QCoro::waitFor(tools->triggerRepair(BinaryType::galleryDl)));
        // The second call falls within the hold and is refused silently: the comparison below
        // finds one "check_inconclusive", not two.
        QVERIFY(!QCoro::waitFor(tools->triggerRepair(BinaryType::galleryDl)));
        QCOMPARE(outcomes().mid(2), QStringList{QStringLiteral("check_inconclusive")});

        m_events.clear();
        QFile::remove(live(BinaryType::ytDlp));
        // The catalog still lists the real size and digest, so every reinstall from this body
        // fails. The loop gets three failures, and its fourth call is refused as "exhausted".
        m_server->put(catalogToolPath(m_tools[0]), QByteArray("gone"));
        for (int attempt = 0; attempt < 4; ++attempt)
            QVERIFY(!QCoro::waitFor(tools->triggerRepair(BinaryType::ytDlp)));
        QCOMPARE(outcomes(), (QStringList{QStringLiteral("failed"), QStringLiteral("failed"), QStringLiteral("failed"),
                                          QStringLiteral("exhausted")}));
        // Five minutes are enough to lift the exhausted state. The good body is restored before
        // the next call, so that this attempt can succeed.
        m_clock->advance(std::chrono::seconds(300));
        m_server->put(catalogToolPath(m_tools[0]), m_tools[0].content);
        QVERIFY(QCoro::waitFor(tools->triggerRepair(BinaryType::ytDlp)));
    }

    void pathPollingStopsWhenTheToolAppears()
    {
        auto tools = manager();
        // Shared with the poll, so the test can set it from outside and end a later poll early.
        auto cancelled = std::make_shared<bool>(false);
        BinaryManager* installer = nullptr;
        // Each pause moves the clock; the tool is installed during the third one.
        struct AdvancingTimers final : TimerSource {
            std::shared_ptr<ManualClock> clock;
            std::function<void(int)> onPause;
            int pauses = 0;
            // Moves the clock at once, but hands the callback to a zero timer, so the waiting
            // coroutine resumes from the event loop and not from inside this call. The null handle
            // means that such a pause cannot be cancelled.
            std::unique_ptr<Handle> singleShot(Microseconds delay, Callback callback) override
            {
                clock->advance(delay);
                onPause(++pauses);
                QTimer::singleShot(0, std::move(callback));
                return nullptr;
            }
            std::unique_ptr<Handle> periodic(Microseconds, Callback) override { return nullptr; }
        };
        auto timers = std::make_shared<AdvancingTimers>();
        timers->clock = m_clock;
        // While installer is null the tool never appears. In the second poll the nested waitFor
        // completes the whole install within pause 3, so the check that follows finds the file.
        timers->onPause = [&](int pause) {
            if (pause == 3 && installer)
                QCoro::waitFor(installer->downloadBinary(BinaryType::ytDlp, [](const BinaryDownloadProgress&) {}));
        };
        const auto path = QCoro::waitFor(pollForBinaryPath(*tools, timers, m_clock, cancelled));
        QVERIFY(!path);
        // 300 pauses is where the poll gives up on a tool that does not appear.
        QCOMPARE(timers->pauses, 300);

        auto next = manager();
        installer = next.get();
        timers->pauses = 0;
        const auto found = QCoro::waitFor(pollForBinaryPath(*next, timers, m_clock, cancelled));
        QCOMPARE(found.value_or(QString()), live(BinaryType::ytDlp));
        QCOMPARE(timers->pauses, 3);

        QCOMPARE(QCoro::waitFor(installedYtdlpVersion(*next, m_bed->timers)).value_or(QString()), QStringLiteral("2026.11.23"));
        *cancelled = true;
        QFile::remove(live(BinaryType::ytDlp));
        QVERIFY(!QCoro::waitFor(pollForBinaryPath(*next, timers, m_clock, cancelled)));
    }

    void hangingOrFloodingToolsAreBounded()
    {
        auto tools = manager();
        // A tool that never answers is given up on after the limit, and again after the retry's.
        auto hurried = manager(std::nullopt, std::chrono::milliseconds(200));
        writeExecutable(m_bed->dir->filePath(QStringLiteral("hang")), QByteArray("#!/bin/sh\nsleep 30\n"));
        // The probe returns a problem text or nothing. Nothing becomes an empty string here, so a
        // tool wrongly taken as working would fail the comparison.
        QString problem = QCoro::waitFor(hurried->probeBinaryExecution(BinaryType::ytDlp, m_bed->dir->filePath(QStringLiteral("hang")),
                                                                    QStringLiteral("yt-dlp")))
                              .value_or(QString());
        QCOMPARE(problem, QStringLiteral("yt-dlp timed out during verification. The system may still be scanning or blocking it."));
        QCOMPARE(m_events.back().first, QStringLiteral("media_tool_run_check_slow"));
        QCOMPARE(m_events.back().second.value(QStringLiteral("outcome")).toString(), QStringLiteral("timed_out"));

        // The script writes 40,000,000 bytes and would itself exit with 0. The expected -1 and
        // empty output show that the runner cut it off and discarded what it had read, while the
        // outcome is still "finished" and not a timeout.
        writeExecutable(m_bed->dir->filePath(QStringLiteral("flood")), QByteArray("#!/bin/sh\nhead -c 40000000 /dev/zero\nexit 0\n"));
        QProcessToolRunner runner;
        const ToolRunResult flooded = QCoro::waitFor(
            runner.run(m_bed->dir->filePath(QStringLiteral("flood")), {}, std::chrono::seconds(20)));
        QCOMPARE(flooded.outcome, ToolRunResult::Outcome::finished);
        QCOMPARE(flooded.exitCode, -1);
        QVERIFY(flooded.standardOutput.isEmpty());

        // The script runs and exits with 1; its error text is what turns the failure into the "is
        // blocked" message.
        writeExecutable(m_bed->dir->filePath(QStringLiteral("denied")), QByteArray("#!/bin/sh\necho 'Access is denied' >&2\nexit 1\n"));
        problem = QCoro::waitFor(tools->probeBinaryExecution(BinaryType::galleryDl, m_bed->dir->filePath(QStringLiteral("denied")),
                                                             QStringLiteral("gallery-dl")))
                      .value_or(QString());
        QVERIFY(problem.startsWith(QStringLiteral("gallery-dl is blocked")));
        // No file named "none" was written, so this probes a program that cannot be started at
        // all, which must be reported differently from a blocked one.
        problem = QCoro::waitFor(tools->probeBinaryExecution(BinaryType::galleryDl, m_bed->dir->filePath(QStringLiteral("none")),
                                                             QStringLiteral("gallery-dl")))
                      .value_or(QString());
        QVERIFY(problem.startsWith(QStringLiteral("gallery-dl c")));
    }

    void versionOutputFormatting_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("version");
        QTest::newRow("ffmpeg with url tail") << int(BinaryType::ffmpeg)
                                              << QByteArray("ffmpeg version n7.1-12-gabc-https://www.gyan.dev Copyright\nx")
                                              << "n7.1-12-gabc";
        // Seventy characters in, fifty out: long version lines are cut to 50.
        QTest::newRow("long line") << int(BinaryType::galleryDl) << QByteArray(70, 'v') << QString(50, QLatin1Char('v'));
        QTest::newRow("empty") << int(BinaryType::ytDlp) << QByteArray("  \n") << QString();
    }

    void versionOutputFormatting()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, output);
        QFETCH(QString, version);
        // value_or treats "no version" and an empty version alike, so the row with blank output
        // accepts either.
        QCOMPARE(BinaryManager::formatVersionOutput(BinaryType(type), output).value_or(QString()), version);
    }
};

KORVEL_TEST_CLASS(BinaryManagerTest);
#include "tst_binary_manager.moc"
