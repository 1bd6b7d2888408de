/*
 * Drives BinaryManager against a catalog that the tests fill themselves, then checks what is left
 * on disk: the program path that resolves, the build folders that remain and the content of the
 * pointer file. A test usually publishes a version, creates a manager and installs through it,
 * then creates another manager over the same folder to play the next start. Files, stored flags
 * and the clock belong to the bed and carry over between the managers of one test, while what a
 * manager holds in memory does not. Publishing has to come before the install or update meant to
 * find that version.
 */
#include "core/binaries/binary_manager.h"
#include "core/binaries/engine_kill_switches.h"
#include "core/binaries/managed_tools_manifest.h"
#include "core/binaries/tool_bundle.h"
#include "core/binaries/tool_digest_check.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tools_folder.h"
#include "core/binaries/windows_signature_check.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// yt-dlp as an unpacked one-dir build: install, resolution, fallback, update
// and the switches that allow it.
class YtDlpOneDirTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ToolTestBed> m_bed;
    // Borrowed from m_bed, which owns the server. init() sets it anew with each bed, so it is
    // usable only while that bed lives.
    CatalogServer* m_server = nullptr;
    // Telemetry from every manager made by manager(), in the order reported, so one list can span
    // several simulated starts.
    QList<QPair<QString, QVariantMap>> m_events;

    // The manager is handed the "support" folder and works in "bin" below it. This path has to
    // match, or the checks would look where nothing is written.
    QString binDir() const { return m_bed->dir->filePath(QStringLiteral("support/bin")); }
    QString single() const { return ToolFiles::program(binDir(), BinaryType::ytDlp); }
    QString bundles() const { return bundlesPath(binDir(), BinaryType::ytDlp); }
    // Gives folder names, not paths. A missing bundles folder lists as empty too, so
    // builds().isEmpty() does not prove that the folder exists.
    QStringList builds() const { return QDir(bundles()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // Each call stands for a new start of the app over the same files. It writes the opt-in flag
    // every time, before the manager exists, and so overwrites whatever an earlier manager or test
    // step stored under that key.
    std::unique_ptr<BinaryManager> manager(bool oneDirOn = true) {
        m_bed->preferences->setFlag(QLatin1String(BinaryManager::oneDirOptInKey), oneDirOn);
        auto created =
            m_bed->manager(m_bed->dir->filePath(QStringLiteral("support")), m_bed->catalog(true, binDir()));
        created->setTelemetryHook([this](const QString& name, const QVariantMap& properties) {
            m_events.append({name, properties});
        });
        return created;
    }

    // A catalog offering yt-dlp at `version` both as a single program and as `oneDir`.
    void publish(const QString& version, const QByteArray& oneDir) {
        // Both layouts carry the same version, so which one an install brings depends on the
        // manager's switches and not on which is newer.
        publishCatalog(*m_server, {{QStringLiteral("yt-dlp"), version, QStringLiteral("yt-dlp"),
                                    fakeToolFor(BinaryType::ytDlp, version)},
                                   oneDirTool(version, oneDir)});
    }

    // The callback writes into a local vector by reference. That holds only because waitTask runs
    // the task to its end before the vector is returned. A failed install shows up as the last
    // event, not as an exception.
    std::vector<BinaryDownloadProgress> install(BinaryManager& tools) {
        std::vector<BinaryDownloadProgress> events;
        waitTask(tools.downloadBinary(
            BinaryType::ytDlp, [&events](const BinaryDownloadProgress& event) { events.push_back(event); }));
        return events;
    }

    // Same pattern as install(), but for replacing a copy that is already live.
    std::vector<BinaryDownloadProgress> update(BinaryManager& tools) {
        std::vector<BinaryDownloadProgress> events;
        waitTask(tools.updateBinarySafely(
            [&events](const BinaryDownloadProgress& event) { events.push_back(event); }));
        return events;
    }

    // An unresolved program becomes an empty string, so a comparison with a real path fails
    // cleanly instead of reading an empty optional.
    QString path(BinaryManager& tools) {
        return waitTask(tools.getBinaryPath(BinaryType::ytDlp)).value_or(QString());
    }

    // A final event without a message yields its status name, so success reads "completed" while a
    // failure reads as its error text. With no events at all the result is empty and matches
    // neither.
    static QString lastMessage(const std::vector<BinaryDownloadProgress>& events) {
        return events.empty() ? QString() : events.back().message.value_or(toString(events.back().status));
    }

    // Finds the first event with that name, or nullptr. The pointer leads into m_events, so use it
    // before another event is recorded or the list is cleared.
    const QVariantMap* event(const QString& name) const {
        for (const auto& recorded : m_events) {
            if (recorded.first == name)
                return &recorded.second;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files, flags or events of the row before.
    void init() {
        m_bed = std::make_unique<ToolTestBed>();
        m_server = m_bed->server.get();
        m_events.clear();
    }

    // Runs after a failed test too. The managers are locals of the test bodies, so they are gone
    // before the bed they work on.
    void cleanup() { m_bed.reset(); }

    void installsAndResolvesTheOneDirBuild() {
        publish(QStringLiteral("2026.11.23"), makeOneDirBuild(QStringLiteral("2026.11.23")));
        // A single program from before stays live until the next start drops it.
        writeExecutable(single(), fakeToolFor(BinaryType::ytDlp, QStringLiteral("old")));
        auto tools = manager();
        const auto events = install(*tools);
        QCOMPARE(lastMessage(events), QStringLiteral("completed"));
        // "completed" alone would not tell the layouts apart, since a fallback to the single
        // program ends the same way. The extracting status shows that an archive was unpacked.
        QVERIFY(std::any_of(events.begin(), events.end(),
                            [](const auto& e) { return e.status == BinaryDownloadStatus::extracting; }));

        const QString program = path(*tools);
        QCOMPARE(builds().size(), 1);
        // front() relies on the size check just before it, because a failed QCOMPARE leaves the
        // test function.
        QCOMPARE(program, QDir(bundles()).filePath(builds().front() + QStringLiteral("/yt-dlp")));
        QVERIFY(QFileInfo(program).isExecutable());
        QCOMPARE(bundleProgramFromPointer(binDir(), BinaryType::ytDlp).value_or(QString()), program);
        QCOMPARE(waitTask(tools->getVersion(BinaryType::ytDlp)).value_or(QString()),
                 QStringLiteral("2026.11.23"));
        // The version record ends in a newline, which is part of the comparison.
        QCOMPARE(readFile(ToolFiles::managedVersion(binDir(), BinaryType::ytDlp)),
                 QByteArray("2026.11.23\n"));
        // Finished installs leave no partial downloads or pending files. The listing covers binDir
        // itself, not the folders below it.
        QVERIFY(
            QDir(binDir()).entryList({QStringLiteral("*.download"), QStringLiteral("*.pending")}).isEmpty());
        // A repair of an intact build has to report success as well.
        QVERIFY(waitTask(tools->triggerRepair(BinaryType::ytDlp)));

        // The next start resolves the build and drops what it replaced.
        writeExecutable(QDir(bundles()).filePath(QStringLiteral("1/yt-dlp")), "older build");
        // Three leftovers now exist: build folder "1", the old single program and this backup.
        // Once the next manager has resolved the path, only the build named by the pointer may
        // remain.
        writeExecutable(ToolFiles::backup(single()), "old backup");
        auto next = manager();
        QCOMPARE(path(*next), program);
        QCOMPARE(builds().size(), 1);
        QVERIFY(!QFileInfo::exists(single()));
        QVERIFY(!QFileInfo::exists(ToolFiles::backup(single())));
    }

    void aTamperedSharedObjectFailsTheRepairCheck() {
        publish(QStringLiteral("2026.11.23"), makeOneDirBuild(QStringLiteral("2026.11.23")));
        auto tools = manager();
        install(*tools);
        const QString program = path(*tools);
        // Proves the digests match before the change, so the invalid verdict below can only come
        // from the patched file.
        QCOMPARE(waitTask(checkBundleDigests(program)).kind, DigestVerdict::Kind::valid);
        const QString library = QFileInfo(program).dir().filePath(
            QStringLiteral("_internal/lib-dynload/_ssl.cpython-311-x86_64-linux-gnu.so"));
        // yt-dlp itself stays untouched. The check has to cover the files beside the program, not
        // just the program.
        writeExecutable(library, "patched");
        const DigestVerdict verdict = waitTask(checkBundleDigests(program));
        QCOMPARE(verdict.kind, DigestVerdict::Kind::invalid);
        // The message names the file by its path inside the build folder, with forward slashes.
        QVERIFY2(verdict.message->endsWith(
                     QStringLiteral("(_internal/lib-dynload/_ssl.cpython-311-x86_64-linux-gnu.so).")),
                 qPrintable(*verdict.message));
        // The repair reinstalls it into a new folder.
        QVERIFY(waitTask(tools->triggerRepair(BinaryType::ytDlp)));
        // The path is asked for again because the repaired build lives elsewhere; the earlier
        // value still names the tampered one.
        QVERIFY(path(*tools) != program);
        QCOMPARE(waitTask(checkBundleDigests(path(*tools))).kind, DigestVerdict::Kind::valid);
    }

    void aBrokenRuntimeFallsBackOrDownloadsAgain() {
        publish(QStringLiteral("2026.11.23"), makeOneDirBuild(QStringLiteral("2026.11.23")));
        auto tools = manager();
        install(*tools);
        const QString program = path(*tools);
        QVERIFY(
            QFile::remove(QFileInfo(program).dir().filePath(QStringLiteral("_internal/base_library.zip"))));
        // This manager resolved the path a moment ago and yt-dlp is still on disk, yet it must now
        // answer no. Availability depends on the runtime files too, not on the program alone.
        QVERIFY(!waitTask(tools->isAvailable(BinaryType::ytDlp)));

        // Without a single program the next start finds nothing and the install downloads the build again.
        auto next = manager();
        QVERIFY(!waitTask(next->isAvailable(BinaryType::ytDlp)));
        QCOMPARE(lastMessage(install(*next)), QStringLiteral("completed"));
        // The new download goes into another folder instead of filling the gap in the broken one.
        QVERIFY(path(*next) != program);
        QVERIFY(bundleRuntimeIntact(path(*next)));

        // With a healthy single program and a broken build, the single program serves and the builds go.
        QVERIFY(QFile::remove(
            QFileInfo(path(*next)).dir().filePath(QStringLiteral("_internal/base_library.zip"))));
        writeExecutable(single(), fakeToolFor(BinaryType::ytDlp, QStringLiteral("single")));
        auto third = manager();
        // The single program was written before this manager was created, so it is there to fall
        // back on. Without it the same damage led to a fresh download above.
        QCOMPARE(path(*third), single());
        QVERIFY(!QFileInfo::exists(bundles()));
        // The pointer has to go along with the builds, as it would otherwise name a folder that no
        // longer exists.
        QVERIFY(!QFileInfo::exists(bundlePointerPath(binDir(), BinaryType::ytDlp)));
    }

    void aBadPointerIsIgnored_data() {
        // The folder must be a JSON string that is one plain name. ".." would climb out of the
        // bundles folder, "a/b" would reach a nested one, and 5 is a number, not a string.
        QTest::addColumn<QByteArray>("pointer");
        QTest::newRow("dot folder") << QByteArray(R"({"folder":"..","executable":"yt-dlp"})");
        QTest::newRow("slash") << QByteArray(R"({"folder":"a/b","executable":"yt-dlp"})");
        QTest::newRow("space") << QByteArray(R"({"folder":"a b","executable":"yt-dlp"})");
        QTest::newRow("number") << QByteArray(R"({"folder":5,"executable":"yt-dlp"})");
        QTest::newRow("no json") << QByteArray("folder=1");
    }

    void aBadPointerIsIgnored() {
        QFETCH(QByteArray, pointer);
        writeExecutable(bundlePointerPath(binDir(), BinaryType::ytDlp), pointer);
        QVERIFY(!bundleProgramFromPointer(binDir(), BinaryType::ytDlp));
        // Folder "17" is never created, yet its path comes back. Reading the pointer checks its
        // form only, so a returned path does not prove that the program is there.
        writeExecutable(bundlePointerPath(binDir(), BinaryType::ytDlp), R"({"folder":"17","executable":"yt-dlp"})");
        QCOMPARE(bundleProgramFromPointer(binDir(), BinaryType::ytDlp).value_or(QString()),
                 QDir(bundles()).filePath(QStringLiteral("17/yt-dlp")));
    }

    void aFailedOneDirInstallFallsBackToTheSingleProgram() {
        // The build is complete apart from one extra file next to yt-dlp, which is enough to have
        // the whole archive refused.
        const QByteArray misshapen =
            makeOneDirBuild(QStringLiteral("2026.11.23"), {{QStringLiteral("README.txt"), "hi"}});
        publish(QStringLiteral("2026.11.23"), misshapen);
        auto tools = manager();
        // The same install call goes on to the single program after the refusal, so its last event
        // still reports success.
        QCOMPARE(lastMessage(install(*tools)), QStringLiteral("completed"));
        QCOMPARE(path(*tools), single());
        QVERIFY(builds().isEmpty());
        const QVariantMap* failed = event(QStringLiteral("ytdlp_onedir_install_failed"));
        QVERIFY(failed);
        // Nothing was installed when the one-dir attempt failed, hence "false".
        QCOMPARE(failed->value(QStringLiteral("had_live_copy")).toString(), QStringLiteral("false"));

        // With a live copy the refusal is the answer and the copy stays.
        auto next = manager();
        // The new manager knows nothing of the earlier failure and tries the one-dir build again.
        // This time a working copy exists, so the error is reported instead of being covered by a
        // fallback.
        QCOMPARE(lastMessage(install(*next)),
                 QStringLiteral("The yt-dlp archive holds an unexpected entry beside yt-dlp."));
        QCOMPARE(path(*next), single());
        QVERIFY(builds().isEmpty());
        // Once failed, the single program is what this process installs.
        QCOMPARE(lastMessage(install(*next)), QStringLiteral("completed"));
        QCOMPARE(path(*next), single());
    }

    void switchesDecideWhetherOneDirIsAllowed_data() {
        // One-dir is allowed only when it is opted in and neither of the two off switches is set,
        // so just the second row expects true.
        QTest::addColumn<bool>("optIn");
        QTest::addColumn<bool>("off");
        QTest::addColumn<bool>("nativeOff");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("nothing set") << false << false << false << false;
        QTest::newRow("opted in") << true << false << false << true;
        QTest::newRow("opted in, switched off") << true << true << false << false;
        QTest::newRow("opted in, native read off") << true << false << true << false;
        QTest::newRow("only switched off") << false << true << false << false;
    }

    void switchesDecideWhetherOneDirIsAllowed() {
        QFETCH(bool, optIn);
        QFETCH(bool, off);
        QFETCH(bool, nativeOff);
        QFETCH(bool, allowed);
        publish(QStringLiteral("2026.11.23"), makeOneDirBuild(QStringLiteral("2026.11.23")));

        // Stored values are read at start-up.
        m_bed->preferences->setFlag(QLatin1String(BinaryManager::oneDirOffKey), off);
        m_bed->preferences->setFlag(QLatin1String(WindowsSignatureCheck::nativeSwitchKey), nativeOff);
        // manager() stores optIn itself. The other two flags have to be in the preferences before
        // initialize() reads them.
        auto stored = manager(optIn);
        waitTask(stored->initialize());
        QCOMPARE(stored->windowsYtDlpOneDirAllowed(), allowed);
        QCOMPARE(lastMessage(install(*stored)), QStringLiteral("completed"));
        // Any path other than the single program counts as the one-dir build, so the two sides
        // agree in both directions.
        QCOMPARE(path(*stored) != single(), allowed);

        // The remote flags set the same switches and are stored for the next start.
        auto remote = manager(false);
        // Clears what the first half stored, so that the result below comes from the applied flags
        // alone. This manager is never initialized either.
        m_bed->preferences->remove(QLatin1String(BinaryManager::oneDirOffKey));
        m_bed->preferences->remove(QLatin1String(WindowsSignatureCheck::nativeSwitchKey));
        WindowsSignatureCheck signatures(m_bed->preferences);
        // The list is never empty and always holds a name that must be passed over without effect.
        QStringList flags{QStringLiteral("unrelated_flag")};
        if (optIn)
            flags << QLatin1String(BinaryManager::oneDirOptInKey);
        if (off)
            flags << QLatin1String(BinaryManager::oneDirOffKey);
        EngineKillSwitches::apply(flags, *remote, signatures);
        QCOMPARE(signatures.nativeOff(), false);
        // A flag missing from the list is stored as an explicit false, not left unset.
        QCOMPARE(m_bed->preferences->flag(QLatin1String(BinaryManager::oneDirOffKey)), std::optional(off));
        QCOMPARE(m_bed->preferences->flag(QLatin1String(BinaryManager::oneDirOptInKey)).value_or(false),
                 optIn);
        // nativeOff plays no part here because its flag is never put in the list. The row "opted
        // in, native read off" thus expects false in the first half and true here.
        QCOMPARE(remote->windowsYtDlpOneDirAllowed(), optIn && !off);
    }

    // Applied before the start-up read, the value wins this run and is the
    // one stored for the next.
    void anAppliedSwitchBeatsTheStoredOne() {
        auto tools = manager(true);
        // manager(true) has just stored true. The applied false must survive initialize(), which
        // would otherwise bring the stored true back.
        tools->applyWindowsOneDirOptIn(false);
        waitTask(tools->initialize());
        QVERIFY(!tools->windowsYtDlpOneDirAllowed());
        QCOMPARE(m_bed->preferences->flag(QLatin1String(BinaryManager::oneDirOptInKey)), std::optional(false));

        WindowsSignatureCheck signatures(m_bed->preferences);
        m_bed->preferences->setFlag(QLatin1String(WindowsSignatureCheck::nativeSwitchKey), true);
        signatures.applyNativeSwitch(false);
        signatures.loadNativeSwitch();
        QVERIFY(!signatures.nativeOff());
        // A new object knows only the preferences, so reading false here proves that the applied
        // value replaced the stored true.
        WindowsSignatureCheck fresh(m_bed->preferences);
        fresh.loadNativeSwitch();
        QVERIFY(!fresh.nativeOff());
    }

    void layoutFollowsWhatTheCatalogOffers() {
        publish(QStringLiteral("2026.11.23"), makeOneDirBuild(QStringLiteral("2026.11.23")));
        // With one-dir off the single program is installed and matches what is wanted. Opting in
        // makes the same files outdated, and switching one-dir off makes them current again. The
        // version never changes, so only the layout decides.
        auto singleLayout = manager(false);
        install(*singleLayout);
        QVERIFY(!waitTask(singleLayout->ytDlpLayoutOutdated()));

        auto offered = manager(true);
        QVERIFY(waitTask(offered->ytDlpLayoutOutdated()));
        // True here means off: the argument sets the switch that forbids one-dir.
        offered->applyYtDlpOneDirSwitch(true);
        QVERIFY(!waitTask(offered->ytDlpLayoutOutdated()));
    }

    void aFailedMoveBackToTheSingleProgramKeepsTheOneDirBuild() {
        publish(QStringLiteral("2026.11.23"), makeOneDirBuild(QStringLiteral("2026.11.23")));
        auto tools = manager();
        install(*tools);
        const QString build = path(*tools);

        // Switched off remotely, the next update brings the single program, which here cannot run.
        tools->applyYtDlpOneDirSwitch(true);
        // The new catalog lists no one-dir build. The script exits with 3 before it reaches the
        // padding, and the padding brings it above the minimum size, so the failure comes from
        // running it.
        publishCatalog(
            *m_server,
            {{QStringLiteral("yt-dlp"), QStringLiteral("2026.12.01"), QStringLiteral("yt-dlp"),
              QByteArray("#!/bin/sh\nexit 3\n") + QByteArray(minimumBytes(BinaryType::ytDlp), '#')}});
        m_bed->clock->advance(std::chrono::hours(1));
        QVERIFY(waitTask(tools->ytDlpLayoutOutdated()));
        const auto events = update(*tools);
        QVERIFY2(lastMessage(events).startsWith(
                     QStringLiteral("Update failed: yt-dlp failed to run (exit code 3).")),
                 qPrintable(lastMessage(events)));
        // The live program must not be left renamed as a backup after the failed move.
        QVERIFY(!QFileInfo::exists(ToolFiles::backup(build)));
        QCOMPARE(path(*tools), build);
        // Checked beside the resolved path because the pointer is what the next start goes by.
        QCOMPARE(bundleProgramFromPointer(binDir(), BinaryType::ytDlp).value_or(QString()), build);
    }

    void updatingAOneDirBuildKeepsItWhenTheNewOneFails() {
        publish(QStringLiteral("2026.11.23"), makeOneDirBuild(QStringLiteral("2026.11.23")));
        auto tools = manager();
        install(*tools);
        const QString first = path(*tools);
        // Keeps the raw bytes, so that any later change to the pointer shows, not just a different
        // folder.
        const QByteArray pointer = readFile(bundlePointerPath(binDir(), BinaryType::ytDlp));

        // A newer build that cannot run is refused; the live build serves on.
        const QByteArray broken =
            QByteArray("#!/bin/sh\nexit 3\n") + QByteArray(minimumBytes(BinaryType::ytDlp), '#');
        // The archive has the right shape, but its yt-dlp is replaced by a script that exits with
        // 3. It therefore passes unpacking and is refused only when it is run.
        publish(QStringLiteral("2026.12.01"), makeOneDirBuild(QStringLiteral("2026.12.01"), {}, broken));
        m_bed->clock->advance(std::chrono::hours(1));
        QVERIFY(waitTask(tools->hasManagedWindowsUpdate(true)));
        auto events = update(*tools);
        QVERIFY2(lastMessage(events).startsWith(QStringLiteral(
                     "The downloaded yt-dlp does not run (yt-dlp failed to run (exit code 3).")),
                 qPrintable(lastMessage(events)));
        QCOMPARE(path(*tools), first);
        QCOMPARE(readFile(bundlePointerPath(binDir(), BinaryType::ytDlp)), pointer);
        // The refused build must not leave its folder behind.
        QCOMPARE(builds().size(), 1);

        // A good newer build replaces it on a later run of the process.
        publish(QStringLiteral("2026.12.02"), makeOneDirBuild(QStringLiteral("2026.12.02")));
        m_bed->clock->advance(std::chrono::hours(1));
        // A new manager is needed because, after a failed one-dir install, a process keeps to the
        // single program.
        auto later = manager();
        QVERIFY(waitTask(later->hasManagedWindowsUpdate(true)));
        events = update(*later);
        QCOMPARE(lastMessage(events), QStringLiteral("completed"));
        QVERIFY(path(*later) != first);
        QCOMPARE(waitTask(later->getVersion(BinaryType::ytDlp)).value_or(QString()),
                 QStringLiteral("2026.12.02"));
        QVERIFY(!waitTask(later->hasManagedWindowsUpdate(false)));
        auto restarted = manager();
        QCOMPARE(path(*restarted), path(*later));
        // Folders are counted only after another start, by which time the replaced build has to be
        // gone.
        QCOMPARE(builds().size(), 1);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// meta-object code would be missing at link time.
KORVEL_TEST_CLASS(YtDlpOneDirTest);
#include "tst_ytdlp_onedir.moc"
