/*
 * Tests the services behind the tool updates without a container, each built by hand from the
 * ports it needs. The table-driven tests fix how error texts and version strings are read; the
 * others follow history, check times and setup telemetry over a manual clock. The coordinator
 * tests join the real manager, schedule and history over one set of preferences, with a test
 * server publishing the releases. A single listener stands in for three of the coordinator's ports
 * and records what it reports.
 */
#include "core/binaries/binary_downloader.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_setup_telemetry.h"
#include "core/binaries/binary_update_error_code.h"
#include "core/binaries/binary_update_history.h"
#include "core/binaries/managed_tools_manifest.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_process_runner.h"
#include "core/binaries/update_schedule_service.h"
#include "core/binaries/ytdlp_update_coordinator.h"
#include "core/binaries/ytdlp_js_runtime.h"
#include "core/binaries/ytdlp_version_service.h"
#include "core/services/analytics/usage_events.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

using namespace korvel;
using namespace korvel::test;

namespace {
// What the update coordinator reports, recorded; auto-update stays on.
struct CoordinatorListener final : YtdlpAutoUpdateSetting, UsageEvents, YtdlpUpdateListener {
    QList<QPair<QString, QVariantMap>> events;
    QStringList notices;
    int progressEvents = 0;
    // Starts with a value on purpose: finding it empty later proves that the coordinator sent an
    // empty progress.
    std::optional<BinaryDownloadProgress> lastProgress = BinaryDownloadProgress::starting();

    bool enabled() const override { return true; }
    void track(const QString& name, const QVariantMap& properties) override { events.append({name, properties}); }
    void progressChanged(const std::optional<BinaryDownloadProgress>& progress) override
    {
        ++progressEvents;
        lastProgress = progress;
    }
    void versionChanged() override {}
    // Keeps the kind only; the two other texts are not checked by these tests.
    void notice(const QString& kind, const QString&, const QString&) override { notices << kind; }
};
} // namespace

class ToolServicesTest : public QObject {
    Q_OBJECT

    static std::shared_ptr<BinaryManager> managerOf(const QTemporaryDir& dir, CatalogServer& server,
                                                    std::shared_ptr<ManualClock> clock,
                                                    std::shared_ptr<TimerSource> timers,
                                                    std::shared_ptr<ToolPreferences> preferences)
    {
        // The catalog, the downloader and the manager share one timer source, and the catalog and
        // manager one clock, so a test moves time for all of them together.
        auto catalog = std::make_shared<ManagedToolsManifest>(ManagedToolsManifest::Options{
            server.http(), QUrl(server.baseUrl()), true, std::nullopt, std::nullopt, clock, timers});
        // The runner starts real processes, so a published fake tool has to be something the
        // system can execute. Free space is a fixed value and does not depend on the machine's
        // disk.
        return std::make_shared<BinaryManager>(BinaryManager::Options{
            dir.filePath(QStringLiteral("support")), {}, preferences, catalog,
            std::make_shared<BinaryDownloader>(BinaryDownloader::Options{server.http(), timers}),
            std::make_shared<QProcessToolRunner>(), clock, timers, std::make_shared<FixedFolderFreeSpace>()});
    }

private Q_SLOTS:
    // Qt Test calls classify() once per row. Several rows share words with another row but expect
    // a different code, so they also fix which pattern wins.
    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("size") << "Size verification failed for FFmpeg. Manifest expected 1 bytes" << "verificationFailed";
        QTest::newRow("errno 112") << "write failed, errno = 112" << "diskFull";
        // Guards against matching by prefix: 1123 begins with 112 but is a different error number.
        QTest::newRow("errno 1123") << "write failed, errno = 1123" << "unknown";
        QTest::newRow("os error 39") << "engine: (os error 39)" << "diskFull";
        QTest::newRow("timed out") << "Download timed out for yt-dlp. Server may be slow — try again." << "networkTimeout";
        QTest::newRow("network") << "Network error downloading Deno. Check your internet connection." << "networkOffline";
        // Contains "verification failed" like the size row, yet the certificate wording has to win
        // and give the TLS code.
        QTest::newRow("tls") << "SSL certificate verification failed for gallery-dl." << "tlsIntercepted";
        // Names both a socket and a handshake error; the handshake decides, so this is not
        // reported as being offline.
        QTest::newRow("tls in socket") << "SocketException: HandshakeException" << "tlsIntercepted";
        QTest::newRow("not in archive") << "Exception: Binary not found in archive: ffmpeg" << "extractionFailed";
        QTest::newRow("format") << "Unsupported operation: Unable to detect archive format" << "archiveCorrupt";
        // "timed out" alone is not enough to call it a network problem: during verification it is
        // the tool's own run that took too long.
        QTest::newRow("run check") << "yt-dlp timed out during verification." << "runCheckTimedOut";
        QTest::newRow("request timeout") << "Request failed for yt-dlp: timeout." << "networkTimeout";
        QTest::newRow("request 503") << "Request failed for yt-dlp: HTTP 503." << "httpError";
        QTest::newRow("backup") << "Backup failed: cannot copy" << "backupFailed";
        QTest::newRow("digest record") << "Signature verification failed: yt-dlp does not match" << "verificationFailed";
        QTest::newRow("empty") << "" << "unknown";
    }

    void classify()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(toString(BinaryUpdateErrorCodeX::classify(text)), code);
        // Goes the other way, from the code's name back to the enum, and requires a hint for every
        // code in the table, "unknown" included.
        QVERIFY(!BinaryUpdateErrorCodeX::hint(binaryUpdateErrorCodeFromString(code)).isEmpty());
    }

    void historyKeepsTwentyNewestFirstAndDropsUnreadableValues()
    {
        auto preferences = std::make_shared<MemoryToolPreferences>();
        BinaryUpdateHistoryService history(preferences);
        QVERIFY(history.getHistory().isEmpty());
        // Adds two more than the history keeps: ids 0 to 21 go in, 0 and 1 fall out, and 2 to 21
        // remain.
        for (int i = 0; i < 22; ++i) {
            BinaryUpdateRecord record;
            record.id = QString::number(i);
            record.binaryType = i % 2 ? BinaryType::ffmpeg : BinaryType::ytDlp;
            // The minute grows with the id, so the order of adding and the order of time agree and
            // 21 is the newest either way.
            record.timestamp = QDateTime(QDate(2026, 1, 1), QTime(10, i));
            record.success = i % 3 == 0;
            record.errorCode = BinaryUpdateErrorCode::diskFull;
            history.addRecord(record);
        }
        const auto records = history.getHistory();
        QCOMPARE(records.size(), 20);
        QCOMPARE(records.front().id, QStringLiteral("21"));
        QVERIFY(records.front().errorCode == BinaryUpdateErrorCode::diskFull);
        // Even ids are yt-dlp. Of the kept 2 to 21 those are 2, 4 and so on up to 20, which makes
        // ten.
        QCOMPARE(history.getHistoryForType(BinaryType::ytDlp).size(), 10);

        // Valid JSON, but the entry lacks the fields of a record and its id is a number. It is
        // left out without an error reaching the caller.
        preferences->setText(QStringLiteral("binary_update_history"), QStringLiteral("[{\"id\":1}]"));
        QVERIFY(history.getHistory().isEmpty());
        BinaryUpdateRecord fresh;
        fresh.id = QStringLiteral("new");
        fresh.timestamp = QDateTime::currentDateTime();
        // Adding on top of the unreadable value must work and leave just the new record.
        history.addRecord(fresh);
        QCOMPARE(history.getHistory().size(), 1);
    }

    void updateChecksAreSpacedTwoHours()
    {
        auto preferences = std::make_shared<MemoryToolPreferences>();
        auto clock = std::make_shared<ManualClock>();
        UpdateScheduleService schedule(preferences, clock);
        // Nothing has been recorded yet, which counts as due.
        QVERIFY(schedule.shouldCheckForUpdate());
        // A stored time that cannot be parsed counts as due as well, so a damaged value cannot
        // block checks for good.
        preferences->setText(QStringLiteral("last_ytdlp_update_check"), QStringLiteral("yesterday"));
        QVERIFY(schedule.shouldCheckForUpdate());
        schedule.recordCheckTime();
        clock->advance(std::chrono::minutes(1));
        QVERIFY(!schedule.shouldCheckForUpdate());
        // 1 + 119 minutes is exactly two hours after the recorded check, so the limit itself
        // already counts as due.
        clock->advance(std::chrono::minutes(119));
        QVERIFY(schedule.shouldCheckForUpdate());
    }

    void newerVersions_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("newer");
        // A fourth number makes a version newer than the same date without one.
        QTest::newRow("timestamped") << "2026.11.23.231915" << "2026.11.23" << true;
        // A missing part compares as zero, so these two are equal and neither is newer.
        QTest::newRow("trailing zero") << "2026.11.23.0" << "2026.11.23" << false;
        QTest::newRow("older") << "2025.12.31" << "2026.11.23" << false;
        // December is later than November, but two parts are not accepted as a version, so the
        // answer stays false.
        QTest::newRow("two parts") << "2026.12" << "2026.11.23" << false;
        // Here the reference is the unreadable side; the comparison gives false instead of
        // treating the candidate as newer.
        QTest::newRow("word") << "2026.12.01" << "yt-dlp 2026.11.23" << false;
        QTest::newRow("dev suffix") << "2026.12.01-dev" << "2026.11.23" << false;
    }

    void newerVersions()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, reference);
        QFETCH(bool, newer);
        // False covers older, equal and unreadable alike, so callers cannot tell these apart from
        // this result.
        QCOMPARE(YtDlpVersionService::isNewerVersion(candidate, reference), newer);
    }

    void jsRuntimeOnlyForAYtdlpThatTakesIt_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("takes");
        QTest::newRow("Debian 12") << "2023.03.04" << false;
        // Together with the next row this pins the limit: 2025.10.22 is still refused and
        // 2025.11.12 is already accepted.
        QTest::newRow("last one before") << "2025.10.22" << false;
        QTest::newRow("first one") << "2025.11.12" << true;
        QTest::newRow("first one, second build") << "2025.11.12.1" << true;
        QTest::newRow("next year") << "2026.01.02" << true;
        QTest::newRow("nightly") << "2025.11.13.232425" << true;
        // A version that cannot be read is treated like an old one, so no runtime is offered.
        QTest::newRow("garbage") << "yt-dlp nightly" << false;
        QTest::newRow("empty") << "" << false;
    }

    void jsRuntimeOnlyForAYtdlpThatTakesIt()
    {
        QFETCH(QString, version);
        QFETCH(bool, takes);
        QCOMPARE(ytdlpTakesJsRuntimes(version), takes);
        const QString deno = QStringLiteral("/opt/tools/deno");
        // The path comes back unchanged when the version qualifies, and there is no value
        // otherwise.
        QCOMPARE(jsRuntimeForYtdlp(deno, version), takes ? std::optional<QString>(deno) : std::nullopt);
        QCOMPARE(jsRuntimeForYtdlp(std::nullopt, version), std::nullopt);
        // An unknown yt-dlp version gives no runtime even though deno is there.
        QCOMPARE(jsRuntimeForYtdlp(deno, std::nullopt), std::nullopt);
    }

    void setupTelemetryCountsAttemptsAndPhases()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ImmediateTimerSource>();
        // The events and the flush counter are declared before the telemetry because its callbacks
        // hold references to them; locals are destroyed in reverse order, so they outlive it.
        QList<QPair<QString, QVariantMap>> events;
        int flushes = 0;
        BinarySetupTelemetry telemetry(
            [&events](const QString& name, const QVariantMap& properties) { events.append({name, properties}); },
            [&flushes]() -> QCoro::Task<void> {
                ++flushes;
                co_return;
            },
            clock, timers);
        // Closing or finishing before any attempt has started must not send an event.
        QCoro::waitFor(telemetry.closed());
        telemetry.attemptFinished(std::nullopt, QStringLiteral("ok"));
        QVERIFY(events.isEmpty());

        // Listed as yt-dlp, deno but reported as "deno,yt-dlp": the names are sorted before they
        // are joined.
        telemetry.attemptStarted({QStringLiteral("yt-dlp"), QStringLiteral("deno")});
        clock->advance(std::chrono::seconds(2));
        telemetry.attemptFinished(QStringLiteral("httpError"), QStringLiteral("failed"));
        // A second attempt counts up the attempt number but sends no second "shown" event.
        telemetry.attemptStarted({QStringLiteral("yt-dlp")});
        clock->advance(std::chrono::seconds(1));
        telemetry.attemptFinished(std::nullopt, QStringLiteral("optional_missing"), {QStringLiteral("deno")});
        QCoro::waitFor(telemetry.closed());

        // One shown event, one for each of the two finished attempts and one for closing.
        QCOMPARE(events.size(), 4);
        QCOMPARE(events[0].first, QStringLiteral("binary_setup_shown"));
        QCOMPARE(events[0].second.value(QStringLiteral("missing")).toString(), QStringLiteral("deno,yt-dlp"));
        QCOMPARE(events[1].second.value(QStringLiteral("error")).toString(), QStringLiteral("httpError"));
        QCOMPARE(events[2].second.value(QStringLiteral("attempt")).toInt(), 2);
        // Measured from the first attempt's start: 2 s + 1 s = 3000 ms. The duration below covers
        // the second attempt alone, 1000 ms.
        QCOMPARE(events[2].second.value(QStringLiteral("since_shown_ms")).toLongLong(), 3000);
        QCOMPARE(events[2].second.value(QStringLiteral("duration_ms")).toLongLong(), 1000);
        QCOMPARE(events[3].first, QStringLiteral("binary_setup_closed"));
        // The last attempt ended with only an optional tool missing, which leaves the setup in the
        // "limited" phase.
        QCOMPARE(events[3].second.value(QStringLiteral("phase")).toString(), QStringLiteral("limited"));
        // Counts from the start of the test, so the early calls that sent no event are included.
        QCOMPARE(flushes, 2);
    }

    void coordinatorNamesMissingPort_data()
    {
        QTest::addColumn<QString>("port");
        // Each name serves three times: as the row's title, as the key into the map of resets and
        // as the text expected in the exception.
        for (const char* port : {"BinaryManager", "UpdateScheduleService", "BinaryUpdateHistoryService", "Clock",
                                 "YtdlpAutoUpdateSetting", "UsageEvents", "YtdlpUpdateListener"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    void coordinatorNamesMissingPort()
    {
        QFETCH(QString, port);
        QTemporaryDir dir;
        CatalogServer server(dir.path());
        auto clock = std::make_shared<ManualClock>();
        auto preferences = std::make_shared<MemoryToolPreferences>();
        const auto seen = std::make_shared<CoordinatorListener>();
        // Starts out complete, so that the one port removed below is the only possible reason for
        // the refusal.
        YtdlpUpdateCoordinator::Options options{managerOf(dir, server, clock, std::make_shared<ImmediateTimerSource>(), preferences),
                                                std::make_shared<UpdateScheduleService>(preferences, clock),
                                                std::make_shared<BinaryUpdateHistoryService>(preferences),
                                                clock, seen, seen, seen};
        // The lambdas refer to options and do not copy it, so the chosen one has to run before
        // options is moved into the coordinator.
        const std::map<QString, std::function<void()>> drop{
            {"BinaryManager", [&] { options.manager.reset(); }},
            {"UpdateScheduleService", [&] { options.schedule.reset(); }},
            {"BinaryUpdateHistoryService", [&] { options.history.reset(); }},
            {"Clock", [&] { options.clock.reset(); }},
            {"YtdlpAutoUpdateSetting", [&] { options.autoUpdate.reset(); }},
            {"UsageEvents", [&] { options.events.reset(); }},
            {"YtdlpUpdateListener", [&] { options.listener.reset(); }},
        };
        drop.at(port)();
        try {
            // The constructor itself must throw; a port that is found missing only at the first
            // run would fail this test.
            YtdlpUpdateCoordinator coordinator(std::move(options));
            QFAIL("the coordinator was built without its port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(port), error.what());
        }
    }

    void coordinatorUpdatesRecordsAndJoins()
    {
        QTemporaryDir dir;
        CatalogServer server(dir.path());
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ImmediateTimerSource>();
        auto preferences = std::make_shared<MemoryToolPreferences>();
        // Kept changeable because the same entry is edited and published again for the failing
        // update.
        std::vector<CatalogTool> tools{{QStringLiteral("yt-dlp"), QStringLiteral("2026.11.23"), QStringLiteral("yt-dlp"),
                                        fakeToolFor(BinaryType::ytDlp, QStringLiteral("2026.11.23"))}};
        publishCatalog(server, tools);
        auto manager = managerOf(dir, server, clock, timers, preferences);
        auto history = std::make_shared<BinaryUpdateHistoryService>(preferences);
        const auto seen = std::make_shared<CoordinatorListener>();
        // These are references into the listener, so they show its current state after each run
        // without being fetched again.
        QList<QPair<QString, QVariantMap>>& events = seen->events;
        QStringList& notices = seen->notices;
        const int& progressEvents = seen->progressEvents;
        const std::optional<BinaryDownloadProgress>& lastProgress = seen->lastProgress;
        YtdlpUpdateCoordinator coordinator({manager, std::make_shared<UpdateScheduleService>(preferences, clock), history,
                                            clock, seen, seen, seen});
        // Both runs are started before either is awaited. The second finds the first still under
        // way and joins it, so one notice, one history record and one event come out of two calls.
        auto first = coordinator.run(false);
        auto joined = coordinator.run(true);
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(joined));
        QCOMPARE(notices, QStringList{QStringLiteral("ytdlpUpdateCompleted")});
        QCOMPARE(history->getHistory().size(), 1);
        QCOMPARE(history->getHistory().front().newVersion.value_or(QString()), QStringLiteral("2026.11.23"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].second.value(QStringLiteral("outcome")).toString(), QStringLiteral("updated"));
        // More than one progress report arrived, and the last of them was the empty one that ends
        // the display.
        QVERIFY(progressEvents > 1);
        QVERIFY(!lastProgress.has_value());

        // Within two hours a launch check is skipped; an urgent one runs and finds nothing due.
        QCoro::waitFor(coordinator.run(false));
        QCoro::waitFor(coordinator.run(true));
        // Neither call added a record: a skipped check and a check that finds nothing new both
        // leave the history alone.
        QCOMPARE(history->getHistory().size(), 1);

        // A failing update is recorded with its code.
        tools[0].version = QStringLiteral("2026.12.01");
        // The script exits with 3, so the download succeeds but the tool fails when it is run. The
        // added # signs form a shell comment that only makes the file larger.
        tools[0].content = QByteArray("#!/bin/sh\nexit 3\n") + QByteArray(200, '#');
        publishCatalog(server, tools);
        // Three hours is past the two-hour spacing, so even the launch check, which is not urgent,
        // is due.
        clock->advance(std::chrono::hours(3));
        QCoro::waitFor(coordinator.run(false));
        QCOMPARE(history->getHistory().size(), 2);
        // The newest record comes first, so the front one is the failed update and the earlier
        // success lies behind it.
        QVERIFY(!history->getHistory().front().success);
        QCOMPARE(notices.last(), QStringLiteral("ytdlpUpdateFailed"));
        QCOMPARE(events.last().second.value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
    }
};

KORVEL_TEST_CLASS(ToolServicesTest);
#include "tst_tool_services.moc"
