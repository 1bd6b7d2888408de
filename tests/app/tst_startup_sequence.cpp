/*
 * Runs StartupSequence whole, inside the test process, and judges it by its marks, log lines,
 * files and window. Each test takes options(), changes what it needs, runs run() to its end with
 * QCoro::waitFor and uses the QTRY macros for work that goes on after run() returns. The tests
 * share one temporary directory, so files made by one are still there for the next. Qt Test runs
 * slots in declaration order, which is why the test that needs the engine library absent stands
 * before those that create it.
 */
#include "app/app_entry_gate.h"
#include "app/startup_sequence.h"
#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_service_provider.h"
#include "core/logging/app_logger.h"
#include "core/providers/app/app_providers.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/diagnostics/engine_panic_recovery.h"
#include "features/settings/domain/settings_texts.h"
#include "features/settings/presentation/settings_providers.h"
#include "scripted_engine_starter.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// A child window entry that keeps the path it was opened for.
class RecordingChildWindow final : public ChildWindowEntry {
public:
    // Stays empty until open() runs, so childWindowRunsItsEntry also fails when the entry was
    // never called.
    QString path;
    QCoro::Task<> open(Json arguments) override
    {
        path = jsonString(arguments["path"]);
        co_return;
    }
};

// Copies the names in the order the profiler lists them, which
// missingEngineShowsBridgeFailureAndGoesOn compares by index. It is a snapshot: marks set later
// show only in a new call.
QStringList markNames(StartupSequence& s)
{
    QStringList names;
    for (const auto& m : s.profiler().marks())
        names << m.name;
    return names;
}

// The start-up's step lines of this run: each done, or named as absent.
QStringList stepLines(const QStringList& steps)
{
    QStringList lines;
    // A leading '-' marks a step expected to be absent: "-error_hooks" gives "[Boot] error_hooks:
    // not present in this build", while "preferences" gives "[Boot] preferences done in ", cut
    // before the time because that differs from run to run.
    for (const QString& step : steps)
        lines << (step.startsWith(QLatin1Char('-')) ? QStringLiteral("[Boot] ") + step.mid(1) + QStringLiteral(": not present in this build")
                                                     : QStringLiteral("[Boot] ") + step + QStringLiteral(" done in "));
    return lines;
}

// Whether the lines come in this order from `from` on in the log text.
bool inOrder(const QString& text, qsizetype from, const QStringList& lines)
{
    for (const QString& line : lines) {
        // The search goes on from the start of the last match and lets other lines stand in
        // between. A miss has to return at once, because indexOf would take -1 as a start counted
        // from the end of the text.
        from = text.indexOf(line, from);
        if (from < 0)
            return false;
    }
    return true;
}

// Reads the file anew on each call, so a retrying check sees lines written since the last try. A
// file that cannot be opened gives an empty text, which the callers then report as missing lines.
QString logText()
{
    QFile file(appLogger().currentFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Works out the directory from the running container's support directory and the brand id, to
// compare with the one sent to the engine. The container is dereferenced, so run() must have made
// it first.
QString engineStartPanicDir(StartupSequence& s)
{
    return EnginePanicRecoveryService::resolvePanicDirectory(s.container()->read(pathServiceProvider).applicationSupportDirectory(),
                                                             BrandConfig::current().id());
}

} // namespace

class StartupSequenceTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Sets no engine starter and no child window entries; a test that needs them adds them before
    // it hands the options over.
    ProcessEntryOptions options(QStringList arguments)
    {
        ProcessEntryOptions o;
        o.arguments = std::move(arguments);
        // The directory is not created here. Until a test makes bin/libkorvel_native.so, start-up
        // finds no library beside the executable.
        o.executableDir = m_dir.filePath(QStringLiteral("bin"));
        o.clock = std::make_shared<SystemClock>();
        o.timers = std::make_shared<QtTimerSource>();
        o.backend.origin = QStringLiteral("https://127.0.0.1:9"); // nothing answers there
        const QString base = m_dir.path();
        // Captures the path by value, since the function lives on in the returned options after
        // `base` is gone. Every id other than roaming app data leads to /cache, so no lookup made
        // through it comes back empty or leaves the temporary directory.
        o.knownFolders = [base](const QString& id) -> std::optional<QString> {
            return base + (id == QLatin1String(KnownFolder::roamingAppData) ? "/data" : "/cache");
        };
        o.readSystemJournal = false;
        return o;
    }

    // Saves what the window shows for a look by hand when KORVEL_SCREENSHOT_DIR is set.
    void saveScreenshot(QQuickWindow* window, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            window->grabWindow().save(dir + "/" + name + ".png");
    }

private Q_SLOTS:
    void missingEngineShowsBridgeFailureAndGoesOn()
    {
        // No arguments means the main window. The missing library must not end the start: run()
        // still has to leave a container, an entry gate and a window behind, with the failure kept
        // as text.
        StartupSequence startup(options({}));
        QCoro::waitFor(startup.run());
        QVERIFY(startup.bridgeFailure()->contains(QStringLiteral("libkorvel_native.so is missing beside the executable")));
        QVERIFY(startup.container());
        QCOMPARE(startup.container()->read(nativeBridgeFailureProvider)->message, *startup.bridgeFailure());
        // The container's one translation service answers every text lookup.
        QVERIFY(AppLocalizations::service());
        QCOMPARE(AppLocalizations::service(), startup.container()->readShared(translationServiceProvider));
        QVERIFY(AppLocalizations::service()->loadError().isEmpty());
        QCOMPARE(settingsText(QStringLiteral("common.close")), AppLocalizations::tr(QStringLiteral("common.close")));
        // The comparison above would also hold if both sides merely gave the key back. This one
        // shows that a text was really found, since an unknown key answers with itself, as the
        // next line checks.
        QVERIFY(settingsText(QStringLiteral("common.close")) != QStringLiteral("common.close"));
        QCOMPARE(settingsText(QStringLiteral("common.noSuchText")), QStringLiteral("common.noSuchText"));
        QCOMPARE(startup.entryGate()->screen(), AppEntryGate::Screen::BridgeFailure);
        // run() returns before the background work is over, so the marks are copied only after
        // this wait; a copy made earlier could lack the later ones.
        QTRY_VERIFY(startup.backgroundDone());
        const QStringList marks = markNames(startup);
        const QStringList expected{"binding_ready",
                                   "brand_ready",
                                   "app_constants_ready",
                                   "bootstrap_io_ready",
                                   "v2_format_preset_migration_done",
                                   "v2_savedpref_import_done",
                                   "player_library_ready:libmpv",
                                   "critical_boot_ready",
                                   "error_reporter_ready",
                                   "desktop_shell_ready",
                                   "run_app_dispatched",
                                   "first_frame_presented"};
        // The first twelve marks must match by position. The later ones are checked for presence
        // only, so their order among themselves may change without failing here.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(marks.at(i), expected.at(i));
        QVERIFY(marks.contains(QStringLiteral("user_files_checked")));
        for (const char* mark : {"extraction_cache_kicked", "clipboard_radar_kicked", "launch_uri_checked",
                                 "desktop_integrations_ready"})
            QVERIFY2(marks.contains(QLatin1String(mark)), mark);

        // Every step is logged by name with its time, in the start-up's order;
        // the ones whose service this build lacks say so in their place.
        const QString text = logText();
        // The log may also hold earlier runs. The last line of the first step tells where this run
        // begins, and every search starts there so that older lines cannot satisfy it.
        const qsizetype run = text.lastIndexOf(QStringLiteral("[Boot] app_constants done in "));
        QVERIFY2(run >= 0, qPrintable(text));
        const QStringList mainWindow{"app_constants", "session_marker", "preferences", "telemetry_consents",
                                     "crash_outbox", "-error_hooks", "start_log", "localization", "migrations",
                                     "player_library", "engine_bridge", "provider_container", "error_reporter",
                                     "browser_secret_purge", "saved_proxy", "root_view", "uri_scheme"};
        QVERIFY2(inOrder(text, run, stepLines(mainWindow)), qPrintable(text.mid(run)));
        const QStringList postFrame{"previous_sessions", "extraction_cache", "clipboard_radar", "launch_uri",
                                    "phased_background", "desktop_integrations", "floating_capture"};
        QVERIFY2(inOrder(text, run, stepLines(postFrame)), qPrintable(text.mid(run)));
        // Each of the three lists is searched from `run` again, so order counts within a list
        // while lines of different lists may mix.
        const QStringList background{"backend_phase", "temp_sweeps", "stale_inbox_cleanup", "watch_progress_prune",
                                     "library_recovery"};
        QVERIFY2(inOrder(text, run, stepLines(background)), qPrintable(text.mid(run)));
        // These two steps may be logged after backgroundDone() turns true, so the file is read
        // again on each try.
        QTRY_VERIFY2(inOrder(logText(), run, stepLines({"startup_service", "vault_maintenance"})),
                     qPrintable(logText().mid(run)));
        // The known folder function sends roaming app data to "/data" under the temporary
        // directory, so finding the marker here shows that start-up took its data root from the
        // options.
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("data/Korvel/Korvel Desktop/.data-root"))));
        auto* window = qobject_cast<QQuickWindow*>(startup.engine()->rootObjects().first());
        QVERIFY(window->findChild<QQuickItem*>(QStringLiteral("native-bridge-failure-screen")));
        saveScreenshot(window, QStringLiteral("bridge-failure"));
    }

    // Requests and answers the companion left long ago go at start-up; a
    // request written minutes ago stays for its link.
    void startUpSweepsTheCompanionInbox()
    {
        const QString inbox = m_dir.filePath(QStringLiteral("data/Korvel/Korvel Desktop/inbox"));
        QVERIFY(QDir().mkpath(inbox));
        QVERIFY(QFile::setPermissions(inbox, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString old = inbox + QStringLiteral("/handoff_old1.ack.json");
        const QString fresh = inbox + QStringLiteral("/handoff_new1.json");
        // Each QFile closes as its round ends, so both files are written out before the ageing
        // below and before start-up looks at them.
        for (const QString& path : {old, fresh}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}");
        }
        QFile aged(old);
        QVERIFY(aged.open(QIODevice::ReadWrite));
        // setFileTime needs an open file, and ReadWrite opens it without emptying it. 20 * 60 is
        // 1200 seconds, so the answer looks twenty minutes old while the request keeps the time it
        // was just written. The ageing comes after the write, which would have set a new time.
        QVERIFY(aged.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-20 * 60), QFileDevice::FileModificationTime));
        aged.close();
        StartupSequence startup(options({}));
        QCoro::waitFor(startup.run());
        QTRY_VERIFY(startup.backgroundDone());
        // The inbox cleanup is one of the background steps, so this holds only after the wait
        // above.
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(fresh));
    }

    // Qt Test calls this once before the first test, wherever it is declared, so even the tests
    // further up run with the variable set. It stays set for the rest of the process.
    void initTestCase()
    {
        // Tools come from an empty local catalog: nothing leaves the machine.
        QVERIFY(QDir().mkpath(m_dir.filePath("catalog")));
        qputenv("KORVEL_TOOLS_CATALOG", m_dir.filePath("catalog").toUtf8());
    }

    void startedEngineWithoutToolsOpensToolSetup()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("bin")));
        // An empty file is enough: start-up finds it by its path, and the scripted starter takes
        // the place of loading it.
        QFile library(m_dir.filePath("bin/libkorvel_native.so"));
        QVERIFY(library.open(QIODevice::WriteOnly));
        library.close();
        auto o = options({});
        // The test keeps its own shared pointer, because the options are moved into the sequence
        // and what the starter recorded is read afterwards.
        const auto engine = std::make_shared<ScriptedEngineStarter>();
        o.engine = engine;
        StartupSequence startup(std::move(o));
        QCoro::waitFor(startup.run());
        QVERIFY(!startup.bridgeFailure());
        QCOMPARE(engine->started.size(), 1);
        QCOMPARE(engine->started.first().libraryPath, m_dir.filePath("bin/libkorvel_native.so"));
        QVERIFY(markNames(startup).contains(QStringLiteral("engine_ready:korvel_native")));
        auto* window = qobject_cast<QQuickWindow*>(startup.engine()->rootObjects().first());
        // The gate may still show an earlier screen when run() returns, so this polls for the
        // change.
        QTRY_COMPARE(startup.entryGate()->screen(), AppEntryGate::Screen::ToolSetup);
        QVERIFY(startup.entryGate()->ownsWindowClose());
        QVERIFY(window->isVisible());
        QCOMPARE(window->title(), BrandConfig::current().displayName());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The setup screen is read from its file as the gate turns to it.
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("binary-setup-screen")));
        saveScreenshot(window, QStringLiteral("tool-setup"));
    }

    // Turning crash reports off or on sets the engine's panic capture up
    // again with the new switch and deletes the panic reports left waiting.
    void crashReportSwitchReconfiguresTheEngine()
    {
        // mkpath also succeeds when the directory is already there, so the test works alone as
        // well as after the others.
        QVERIFY(QDir().mkpath(m_dir.filePath("bin")));
        // The temporary QFile creates the empty library file and closes it as the statement ends.
        QFile(m_dir.filePath("bin/libkorvel_native.so")).open(QIODevice::WriteOnly);
        auto o = options({});
        const auto engine = std::make_shared<ScriptedEngineStarter>();
        o.engine = engine;
        // Points into the starter that `engine` keeps alive, so it shows requests made at any
        // later time.
        QList<EngineStartRequest>* configured = &engine->configured;
        StartupSequence startup(std::move(o));
        QCoro::waitFor(startup.run());
        QVERIFY(!startup.bridgeFailure());
        auto policy = startup.container()->readShared(telemetryPolicyProvider);
        const bool initially = policy->crashReportsEnabled();

        // Flips the usage switch alone; nullopt passes no new value for crash reports. No request
        // to the engine may follow, and the list must be empty here for the waits below to mean
        // anything.
        policy->set(std::nullopt, !policy->usageEnabled());
        QVERIFY(configured->isEmpty());

        // Takes the opposite value first, so both rounds are real changes, and ends on the value
        // it began with: a policy that starts on goes off, then on.
        for (const bool enabled : {!initially, initially}) {
            // Made again in each round, so it does not matter whether the cleanup of the round
            // before took the directory away.
            QVERIFY(QDir().mkpath(engineStartPanicDir(startup)));
            const QString waiting = QDir(engineStartPanicDir(startup)).filePath(QStringLiteral("engine-panic-1.json"));
            QFile report(waiting);
            QVERIFY(report.open(QIODevice::WriteOnly));
            report.write("{}");
            report.close();
            policy->set(enabled, std::nullopt);
            QTRY_VERIFY(!configured->isEmpty());
            // Takes the request out of the list, so the next round waits for its own instead of
            // passing on this one.
            const EngineStartRequest request = configured->takeLast();
            QCOMPARE(request.crashReportsEnabled, enabled);
            QCOMPARE(request.panicDir, engineStartPanicDir(startup));
            // Only the brand id and the '@' are fixed here; what follows may change from build to
            // build.
            QVERIFY(request.release.startsWith(BrandConfig::current().id() + QLatin1Char('@')));
            // Checked without a wait, so the old reports must be gone by the time the new request
            // can be seen.
            QVERIFY(!QFile::exists(waiting));
        }
    }

    void engineThatFailsToStartIsABridgeFailure()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("bin")));
        QFile(m_dir.filePath("bin/libkorvel_native.so")).open(QIODevice::WriteOnly);
        // With this argument the window is created but kept hidden, and a failed engine start must
        // not bring it up.
        auto o = options({"--background-live-watch"});
        const auto engine = std::make_shared<ScriptedEngineStarter>();
        engine->failure = QStringLiteral("engine ABI does not match this build");
        o.engine = engine;
        StartupSequence startup(std::move(o));
        QCoro::waitFor(startup.run());
        // The starter's text has to arrive word for word, since nothing is added to it on the way.
        QCOMPARE(*startup.bridgeFailure(), QStringLiteral("engine ABI does not match this build"));
        auto* window = qobject_cast<QQuickWindow*>(startup.engine()->rootObjects().first());
        QVERIFY(!window->isVisible());
        // The background work must come to its end despite the failure, and does so here before
        // `startup` is destroyed.
        QTRY_VERIFY(startup.backgroundDone());
    }

    // Each row is the third argument of a child start: no text, JSON that is not an object, a type
    // nobody knows, and a type with no entry in the options' childWindows. All must end alike,
    // with nothing started.
    void childWindowsThatSelectNothingDoNotStartTheMainWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("array") << "[1]";
        QTest::newRow("unknown type") << "{\"windowType\":\"settings\"}";
        QTest::newRow("known type without its entry") << "{\"windowType\":\"floating_capture\"}";
    }
    void childWindowsThatSelectNothingDoNotStartTheMainWindow()
    {
        QFETCH(QString, text);
        StartupSequence startup(options({"multi_window", "1", text}));
        QCoro::waitFor(startup.run());
        QVERIFY(!startup.container());
        QVERIFY(!startup.engine());
        // The label tells that the child path was taken, so the missing container above is not
        // just a main start that broke off.
        QCOMPARE(startup.profiler().label(), QStringLiteral("child_engine"));
    }

    void childWindowRunsItsEntry()
    {
        auto o = options({"multi_window", "2", "{\"windowType\":\"picture_in_picture\",\"path\":\"/x.mp4\"}"});
        const auto entry = std::make_shared<RecordingChildWindow>();
        // The key must equal the windowType in the JSON, as that is how the entry is found.
        o.childWindows[QStringLiteral("picture_in_picture")] = entry;
        StartupSequence startup(std::move(o));
        QCoro::waitFor(startup.run());
        QCOMPARE(entry->path, QStringLiteral("/x.mp4"));
    }

    // A child start needs the third argument. With two, "multi_window" alone does not count and
    // the main window starts.
    void twoArgumentsStartTheMainWindow()
    {
        StartupSequence startup(options({"multi_window", "1"}));
        QCoro::waitFor(startup.run());
        QVERIFY(startup.container());
        QCOMPARE(startup.profiler().label(), QStringLiteral("cold_start"));
    }
};

// Q_OBJECT in a .cpp file needs its .moc included after the class, as below.
KORVEL_TEST_CLASS(StartupSequenceTest);
#include "tst_startup_sequence.moc"
