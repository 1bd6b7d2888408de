/*
 * These tests drive the step that puts a downloaded update in place: an already verified package
 * is handed to a detached shell helper, and the running program then ends. The usual path is to
 * build an InstallFixture, seed a package, run installAndRestart to its end, and read the outcome
 * from the notifier's state and from what FakePlatform recorded. One gate per fixture supplies the
 * install lease, so a test can block an install or check that the lease came back. Two tests run
 * the real helper through /bin/sh on temporary folders, and the rest cover path rules, smoke runs
 * and constructors that reject an absent port.
 */
#include "update_fixture.h"
#include "tarball_writer.h"

#include "core/platform/process_exit.h"
#include "core/services/app_update/install_leases.h"
#include "core/services/app_update/update_install_handoff.h"
#include "core/services/app_update/update_smoke_handoff.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <functional>
#include <map>

using namespace korvel;
using namespace korvel::test;

namespace {

// The install leases of a gate the test owns.
class InstallLeasesOf final : public InstallLeases {
public:
    explicit InstallLeasesOf(ProcessWorkAdmissionGate& gate)
        : m_gate(gate)
    {
    }
    AdmissionLease tryAcquireInstall() override { return m_gate.tryAcquireInstall(); }

private:
    // Held by reference, so the gate must outlive this adapter and every set of ports that shares
    // it.
    ProcessWorkAdmissionGate& m_gate;
};

// Records the exit code instead of ending the process.
struct RecordedExit final : ProcessExit {
    // Stays -1 until exit is called, which keeps "never exited" apart from the codes 3 and 4 that
    // the smoke tests expect.
    int code = -1;
    // Unlike a real exit this returns, so the caller's code after it still runs, and a second call
    // would overwrite the first code.
    void exit(int c) override { code = c; }
};

// An install system and settling that record instead of acting.
struct FakePlatform final : UpdateInstallSystem,
                            UpdateExitSettling,
                            std::enable_shared_from_this<FakePlatform> {
    // The program comes first and its arguments follow. The list stays empty until a start
    // succeeds, which is how the refusal tests show that nothing was launched.
    QStringList started;
    QString logPath;
    bool releasePageOpened = false;
    bool killed = false;
    QString stamped;
    bool cleanedUp = false;
    bool refuseStart = false;

    // Each successful start replaces the record of the one before, so a test sees only the last
    // program and log path.
    bool startDetached(const QString& program, const QStringList& arguments, const QString& log,
                       int& osError) override {
        if (refuseStart) {
            osError = 13;
            return false;
        }
        started = QStringList{program} + arguments;
        logPath = log;
        return true;
    }
    void openReleasePage() override { releasePageOpened = true; }
    // Nothing is armed, so a slow hand-off cannot end the test process.
    void armExitWatchdog(std::chrono::milliseconds) override {}
    // Returns to the caller, so the hand-off goes on past the point where the program would be
    // gone. handsOffAndEnds relies on this to see the error reported for that case.
    void endProcess() override { killed = true; }
    QCoro::Task<> beforeExit() override {
        cleanedUp = true;
        co_return;
    }
    void stampSessionEnded(const QString& reason) override { stamped = reason; }

    // Needs an object owned by a shared_ptr, because shared_from_this throws std::bad_weak_ptr
    // otherwise. The result shares ownership through both ports, so the fake lives at least as
    // long as the hand-off built from it.
    UpdateInstallHandoff::Platform make(UpdateInstallTarget target)
    {
        UpdateInstallHandoff::Platform platform;
        platform.target = target;
        // A fixed number, so that a test can look for "4242" among the helper's arguments.
        platform.processId = 4242;
        platform.system = shared_from_this();
        platform.settling = shared_from_this();
        return platform;
    }
};

// Adds a fake platform, a gate and an install target to the base fixture. The base constructor has
// already built a notifier without a hand-off or gate, and rebuild replaces it, so tests must seed
// their package after construction.
struct InstallFixture : UpdateFixture {
    std::shared_ptr<FakePlatform> platformOwner = std::make_shared<FakePlatform>();
    // Declared after its owner because members are initialised in declaration order, and this
    // reference is taken from the pointer.
    FakePlatform& platform = *platformOwner;
    ProcessWorkAdmissionGate gate;
    QString appImage;

    // Left empty for an AppImage installation, in which case rebuild makes the target from
    // appImage. A tarball test fills it through the second constructor, and appImage is then
    // unused.
    std::optional<UpdateInstallTarget> target;

    // Only the path is composed, and no AppImage is created there: "/opt/korvel" gives
    // "/opt/korvel/Korvel.AppImage", while an empty folder means the temporary one. Without a gate
    // the notifier's fakes hand out empty leases, although the fixture still has its own gate
    // member.
    explicit InstallFixture(const QString& targetFolder = {}, bool withGate = true)
    {
        appImage = (targetFolder.isEmpty() ? dir.path() : targetFolder) + QStringLiteral("/Korvel.AppImage");
        rebuild(withGate);
    }
    explicit InstallFixture(UpdateInstallTarget installation)
        : target(std::move(installation))
    {
        rebuild(true);
    }
    // Starts from fresh options because the notifier takes them by move. It reuses the base's
    // clock, timers, network and folder, but leaves the retry delays and time limits at their
    // defaults.
    void rebuild(bool withGate)
    {
        AutoUpdateNotifier::Options options;
        options.clock = clock;
        options.timers = timers;
        options.network = &network;
        options.files = std::make_shared<UpdateFileStore>(dir.filePath(QStringLiteral("updates")));
        options.brandName = QStringLiteral("korvel");
        // These fakes write to the base's event list, so lastEvent also finds what the rebuilt
        // notifier reports.
        bindFakes(options, std::make_shared<NotifierFakes>(events, withGate ? &gate : nullptr));
        // An AppImage is both the file to replace and the program to start again, so the same path
        // fills both places in the target.
        options.handoff = std::make_shared<UpdateInstallHandoff>(
            platform.make(target.value_or(UpdateInstallTarget{UpdatePackageKind::appImage, appImage, appImage})));
        // The new notifier is complete before the assignment destroys the old one, so both exist
        // for a moment over the same folder.
        notifier = std::make_unique<AutoUpdateNotifier>(std::move(options));
    }
    // A ready package with the given bytes, verified against `digestOf`.
    QString seed(const QByteArray& bytes, const QByteArray& digestOf)
    {
        // writeBytes neither creates folders nor reports a failed open, so without this the
        // package would silently not exist.
        QDir().mkpath(dir.filePath(QStringLiteral("updates")));
        const QString path = dir.filePath(QStringLiteral("updates/korvel_update_2.5.0.AppImage"));
        writeBytes(path, bytes);
        // The digest comes from `digestOf` but the size from the real bytes. Seeding an "echo
        // swapped" script with the digest of kScript therefore gives a package of the right size
        // whose content no longer matches, and only the hash can tell.
        notifier->seedReadyInstallerForSmoke(path, sha256Of(digestOf), bytes.size(), QStringLiteral("2.5.0"));
        return path;
    }
};

// A release folder as the tarball unpacks: bin/korvel links to the program
// in libexec/korvel/, beside its version record.
void writeRelease(const QString& root, const QString& body)
{
    // Both folders have to exist before the files are written, since writeBytes does not make
    // them.
    QDir().mkpath(root + QStringLiteral("/bin"));
    QDir().mkpath(root + QStringLiteral("/libexec/korvel"));
    const QString program = root + QStringLiteral("/libexec/korvel/korvel");
    // The body becomes the second line of a shell script: "exit 0" gives "#!/bin/sh", then "exit
    // 0". Tests search for that text to tell the old program from the new one, which holds "echo
    // new".
    writeBytes(program, (QStringLiteral("#!/bin/sh\n") + body + QLatin1Char('\n')).toUtf8());
    // A file written through QFile gets no execute permission, so it is set here to make the
    // script a program that can be started.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeBytes(root + QStringLiteral("/libexec/korvel/version.json"), R"({"version": "2.4.0"})");
    // The link text is relative to bin/, so it still resolves inside the release after the whole
    // folder is renamed or moved.
    QFile::link(QStringLiteral("../libexec/korvel/korvel"), root + QStringLiteral("/bin/korvel"));
}

// The entries of a release tarball, each made to break one rule; "good"
// breaks none.
QList<TarEntry> releaseEntries(const QString& breaking)
{
    const QString top = QStringLiteral("korvel-2.5.0/");
    // There is no entry for libexec or libexec/korvel, so even the good tarball needs the
    // unpacking to create parent folders that were not listed.
    QList<TarEntry> entries{
        TarEntry::folder(top), TarEntry::folder(top + QStringLiteral("bin")),
        TarEntry::link(top + QStringLiteral("bin/korvel"), QStringLiteral("../libexec/korvel/korvel")),
        TarEntry::file(top + QStringLiteral("libexec/korvel/version.json"), R"({"version": "2.5.0"})")};
    // The octal mode 0755 makes the program executable, which tarballIsUnpackedThenSwappedIn
    // checks after the swap.
    if (breaking != QLatin1String("no program"))
        entries << TarEntry::file(top + QStringLiteral("libexec/korvel/korvel"), "#!/bin/sh\necho new\n", 0755);
    // The bad entry follows the good ones, so a refusal may have files to clean up. "dot-dot"
    // climbs from korvel-2.5.0 past the unpack folder to its parent, and "link out" does the same
    // from bin/ with three steps up. A name that matches no branch adds nothing, so a misspelled
    // one yields a good tarball.
    if (breaking == QLatin1String("dot-dot"))
        entries << TarEntry::file(top + QStringLiteral("../../escaped"), "x");
    else if (breaking == QLatin1String("absolute"))
        entries << TarEntry::file(QStringLiteral("/tmp/korvel-escaped"), "x");
    else if (breaking == QLatin1String("link out"))
        entries << TarEntry::link(top + QStringLiteral("bin/up"), QStringLiteral("../../.."));
    else if (breaking == QLatin1String("absolute link"))
        entries << TarEntry::link(top + QStringLiteral("bin/etc"), QStringLiteral("/etc"));
    else if (breaking == QLatin1String("hard link"))
        entries << TarEntry::hardLink(top + QStringLiteral("bin/again"), QStringLiteral("/etc/passwd"));
    else if (breaking == QLatin1String("second folder"))
        entries << TarEntry::file(QStringLiteral("other/file"), "x");
    else if (breaking == QLatin1String("device"))
        entries << TarEntry::fifo(top + QStringLiteral("bin/pipe"));
    return entries;
}

// Starts with a #! line and so passes as something that can be started, unlike the junk bytes used
// in the refusal tests.
const QByteArray kScript = "#!/bin/sh\necho new\n";

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data twin once for every row. There
// is no init or cleanup slot, so each test builds its own fixture and shares nothing with the
// others.
class UpdateInstallTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The helper is started with the package, the target and this pid; the
    // session is stamped "update" after the clean-up, and the process ends.
    void handsOffAndEnds()
    {
        InstallFixture f;
        const QString path = f.seed(kScript, kScript);
        waitTask(f.notifier->installAndRestart());
        // value(0) gives an empty string when nothing was started, so a failed launch shows up as
        // a mismatch instead of an out-of-range access.
        QCOMPARE(f.platform.started.value(0), QStringLiteral("/bin/sh"));
        // mid(4) skips /bin/sh and the next three arguments, which are not checked here. The rest
        // is the pid, the kind, the package, the payload, the installed path and the path to start
        // again. An AppImage is not unpacked, so package and payload are the same file.
        QCOMPARE(f.platform.started.mid(4), (QStringList{QStringLiteral("4242"), QStringLiteral("appimage"), path, path,
                                                        f.appImage, f.appImage}));
        QCOMPARE(f.platform.logPath, f.dir.filePath(QStringLiteral("updates/korvel_update_2.5.0.install.log")));
        QVERIFY(f.platform.cleanedUp);
        QCOMPARE(f.platform.stamped, QStringLiteral("update"));
        QVERIFY(f.platform.killed);
        // The lease must come back even though the process was told to end, or this still running
        // program could not start other work.
        QVERIFY(f.gate.installLeaseHeld() == false);
        // Here the kill returned, which the install reports rather than hides.
        QCOMPARE(f.notifier->state().status, UpdateStatus::readyToInstall);
        QVERIFY(f.notifier->state().error->contains(QLatin1String("Update handoff returned without terminating the app")));
    }

    // Bytes changed after verification: refused, deleted, back to idle; nothing starts.
    void changedPackageIsDropped()
    {
        InstallFixture f;
        const QString path = f.seed(QByteArray("#!/bin/sh\necho swapped\n"), kScript);
        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.started.isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(f.notifier->state().status, UpdateStatus::idle);
        // value_or turns an absent error into an empty string, so the comparison fails cleanly
        // instead of reading an empty optional.
        QCOMPARE(f.notifier->state().error.value_or(QString()),
                 QStringLiteral("Install failed: update_artifact_changed_after_verification"));
        // If the event was never recorded, lastEvent returns an empty map and the value is an
        // invalid QVariant, which does not equal true.
        QCOMPARE(f.lastEvent(QStringLiteral("update_install_failed")).value(QStringLiteral("artifact_dropped")), true);
    }

    // Without an admission hook the install takes the gate's install lease:
    // refused while work runs, and without a gate nothing installs.
    void failsClosedWithoutAdmission()
    {
        InstallFixture f;
        f.seed(kScript, kScript);
        // Kept in a named local so that the work still counts as running when the install asks for
        // its lease. A discarded result would be gone before the next statement.
        const AdmissionLease work = f.gate.tryAcquireWork();
        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.started.isEmpty());
        QCOMPARE(f.notifier->state().error.value_or(QString()),
                 QStringLiteral("Waiting for active downloads or conversions to finish before installing"));

        InstallFixture noGate({}, false);
        noGate.seed(kScript, kScript);
        waitTask(noGate.notifier->installAndRestart());
        QVERIFY(noGate.platform.started.isEmpty());
        // The refusal does not use up the package: it stays ready, so a later attempt can install
        // it.
        QCOMPARE(noGate.notifier->state().status, UpdateStatus::readyToInstall);
    }

    // An unstartable package keeps the file and says why; the lease goes back.
    void unstartablePackageIsKept()
    {
        InstallFixture f;
        const QByteArray junk("not a program");
        // The digest is that of the junk itself, so verification passes and the refusal can only
        // come from the check that the package can be started.
        const QString path = f.seed(junk, junk);
        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.started.isEmpty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(f.notifier->state().error.value_or(QString()), QStringLiteral("Install failed: update_installer_launch_failed"));
        // A lease left behind here would keep the gate in its installing state after an attempt
        // that has already failed.
        QVERIFY(!f.gate.installLeaseHeld());
    }

    // An installation under /usr or /opt opens the release page instead.
    void systemInstallOpensTheReleasePage()
    {
        // Only the path decides the outcome. Nothing is written under /opt, and the seeded package
        // still lies in the temporary folder.
        InstallFixture f(QStringLiteral("/opt/korvel"));
        f.seed(kScript, kScript);
        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.releasePageOpened);
        QVERIFY(f.platform.started.isEmpty());
        QVERIFY(!f.gate.installLeaseHeld());
    }

    void pathsAndKinds()
    {
        // The dot in the folder name "/a.b" and those in the version must survive, so only the
        // package's ending is replaced. A name without an ending just gains ".install.log", and
        // ".tar.gz" is removed as a whole.
        QCOMPARE(UpdateInstallHandoff::installLogPath(QStringLiteral("/a.b/korvel_update_2.4.1.AppImage")),
                 QStringLiteral("/a.b/korvel_update_2.4.1.install.log"));
        QCOMPARE(UpdateInstallHandoff::installLogPath(QStringLiteral("/a.b/pkg")), QStringLiteral("/a.b/pkg.install.log"));
        QCOMPARE(UpdateInstallHandoff::installLogPath(QStringLiteral("/x/k_2.tar.gz")), QStringLiteral("/x/k_2.install.log"));
        QVERIFY(UpdateInstallHandoff::isSystemInstall(QStringLiteral("/usr/lib/korvel")));
        QVERIFY(!UpdateInstallHandoff::isSystemInstall(QStringLiteral("/home/u/Apps/korvel")));
    }

    // The real helper: waits for the process, replaces the AppImage, starts
    // the new one and logs what it did.
    void helperReplacesAndRelaunches()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Korvel.AppImage"));
        // Neither this file nor the package is made executable here, so the later isExecutable
        // check depends on the helper's work.
        writeBytes(target, "#!/bin/sh\nexit 0\n");
        const QString marker = dir.filePath(QStringLiteral("relaunched"));
        const QString package = dir.filePath(QStringLiteral("korvel_update_2.5.0.AppImage"));
        // The new program only writes the marker file, which is the proof that it ran. The quotes
        // keep a temporary path with spaces in one piece.
        writeBytes(package, QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
        // Plays the running app. It sleeps for 0.3 seconds so that the helper is normally started
        // while the process it has to wait for is still alive.
        QProcess waited;
        waited.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
        // processId is valid only once the process has started, and the helper's arguments are
        // built from it.
        QVERIFY(waited.waitForStarted());
        // For an AppImage the payload is the package itself, so the same path is passed twice.
        const QStringList arguments = UpdateInstallHandoff::helperArguments(
            waited.processId(), {UpdatePackageKind::appImage, target, target}, package, package);
        QProcess helper;
        helper.start(QStringLiteral("/bin/sh"), arguments);
        // This wait also lets QProcess collect the finished child. Until its parent does so, an
        // ended process keeps its pid, and a helper watching that pid could go on waiting.
        QVERIFY(waited.waitForFinished());
        QVERIFY(helper.waitForFinished());
        QCOMPARE(helper.exitCode(), 0);
        QVERIFY(helper.readAllStandardOutput().contains("relaunching"));
        // Polls instead of checking once, because the new program may still be on its way to
        // writing the marker when the helper has exited.
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(readAll(target).contains("echo started"));
        QVERIFY(QFileInfo(target).isExecutable());
        QVERIFY(!QFile::exists(package));
    }

    // A release tarball is unpacked and checked beside the installation, and
    // the helper swaps it in for the old folder and starts the new program.
    void tarballIsUnpackedThenSwappedIn()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("korvel"));
        writeRelease(target, QStringLiteral("exit 0"));
        const QString package = dir.filePath(QStringLiteral("korvel_update_2.5.0.tar.gz"));
        writeTarball(package, releaseEntries(QStringLiteral("good")));
        const QString program = target + QStringLiteral("/libexec/korvel/korvel");
        // The second argument is the path of a running AppImage. Empty means there is none, so the
        // installation is worked out from the program's own path.
        const auto found = UpdateInstallHandoff::targetOf(program, {});
        QVERIFY(found);
        QCOMPARE(found->path, target);
        // Stands for the remains of an earlier unpacking, which prepare has to clear away before
        // it makes its own folder.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral(".korvel.update-1/korvel-2.4.9"))));
        const auto platformOwner = std::make_shared<FakePlatform>();
        FakePlatform& platform = *platformOwner;
        // The hand-off is used directly here, so no notifier, digest check or install lease takes
        // part.
        UpdateInstallHandoff handoff(platform.make(*found));
        const QString payload = waitTask(handoff.prepare(package));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".korvel.update-1"))));
        QVERIFY2(payload.startsWith(dir.filePath(QStringLiteral(".korvel.update-"))), qPrintable(payload));
        // Preparing must leave the installation alone; only the helper, run below, replaces the
        // program.
        QVERIFY(readAll(program).contains("exit 0"));

        // The pid is a high number expected to belong to no process, so the helper has nothing to
        // wait for. execute blocks until the helper ends and returns its exit code.
        QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"),
                                   UpdateInstallHandoff::helperArguments(999999, *found, package, payload)),
                 0);
        QVERIFY(readAll(program).contains("echo new"));
        QVERIFY(QFileInfo(program).isExecutable());
        // symLinkTarget gives an absolute path, so this shows that the relative link from the
        // tarball resolves inside the folder now at the old location.
        QCOMPARE(QFileInfo(target + QStringLiteral("/bin/korvel")).symLinkTarget(), program);
        // Hidden entries are listed too because the unpack folders begin with a dot. Just the
        // installation may remain: the package, the old release and the unpack folder must all be
        // gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("korvel")});
    }

    // Packages that must not be put in place: each is refused with its
    // reason, nothing of it stays beside the installation or outside it, the
    // package is dropped, and the old program stays.
    void hostileTarballsAreRefused_data()
    {
        // The first column is the key passed to releaseEntries. It can differ from the row's name,
        // as "device" does for the row "special file".
        QTest::addColumn<QString>("breaking");
        // Matched as a part of the error text, so a row may leave out the beginning of the
        // message, as "absolute link" does.
        QTest::addColumn<QString>("reason");
        QTest::newRow("dot-dot") << "dot-dot"
                                 << "the package names a path outside its folder: korvel-2.5.0/../../escaped";
        QTest::newRow("absolute") << "absolute" << "the package names a path outside its folder: /tmp/korvel-escaped";
        QTest::newRow("link out") << "link out"
                                  << "the package holds a link that leaves its folder: korvel-2.5.0/bin/up";
        QTest::newRow("absolute link") << "absolute link" << "a link that leaves its folder: korvel-2.5.0/bin/etc";
        QTest::newRow("hard link") << "hard link" << "the package holds a hard link: korvel-2.5.0/bin/again";
        QTest::newRow("second folder") << "second folder" << "the package has more than one top folder: other/file";
        QTest::newRow("special file") << "device" << "the package holds a special file: korvel-2.5.0/bin/pipe";
        QTest::newRow("no program") << "no program" << "the package holds no program at libexec/korvel/korvel";
    }
    void hostileTarballsAreRefused()
    {
        QFETCH(QString, breaking);
        QFETCH(QString, reason);
        // Holds nothing but the installation, while the package lives in the fixture's own folder.
        // The listing further down can therefore show any leftover beside the installation.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("korvel"));
        writeRelease(target, QStringLiteral("exit 0"));
        const auto found = UpdateInstallHandoff::targetOf(target + QStringLiteral("/libexec/korvel/korvel"), {});
        QVERIFY(found);
        InstallFixture f(*found);
        QDir().mkpath(f.dir.filePath(QStringLiteral("updates")));
        const QString package = f.dir.filePath(QStringLiteral("updates/korvel_update_2.5.0.tar.gz"));
        writeTarball(package, releaseEntries(breaking));
        // Digest and size are taken from the tarball as written, so it passes verification and the
        // refusal has to come from examining its content.
        const QByteArray bytes = readAll(package);
        f.notifier->seedReadyInstallerForSmoke(package, sha256Of(bytes), bytes.size(), QStringLiteral("2.5.0"));

        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.started.isEmpty());
        QCOMPARE(f.notifier->state().status, UpdateStatus::idle);
        // Keeps the first two parts of the text between ": " separators. "Install failed:
        // update_package_refused: the package holds a hard link" is cut to "Install failed:
        // update_package_refused", and the reason is checked separately.
        QCOMPARE(f.notifier->state().error.value_or(QString()).section(QStringLiteral(": "), 0, 1),
                 QStringLiteral("Install failed: update_package_refused"));
        QVERIFY2(f.notifier->state().error->contains(reason), qPrintable(*f.notifier->state().error));
        QCOMPARE(f.lastEvent(QStringLiteral("update_install_failed")).value(QStringLiteral("error_code")),
                 QStringLiteral("update_package_refused"));
        QVERIFY(!QFile::exists(package));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("korvel")});
        // This path is outside every temporary folder and is checked in each row, so a file left
        // there by anything else fails them all.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/korvel-escaped")));
        QVERIFY(readAll(target + QStringLiteral("/libexec/korvel/korvel")).contains("exit 0"));
        QVERIFY(!f.gate.installLeaseHeld());
    }

    // Only a release's layout (bin/<name>, lib/<name>/ with a version record)
    // is replaced; a build folder is not.
    void installationsThatAreReplaced()
    {
        QTemporaryDir dir;
        const QString release = dir.filePath(QStringLiteral("korvel-2.4.0"));
        writeRelease(release, QStringLiteral("exit 0"));
        const auto target = UpdateInstallHandoff::targetOf(release + QStringLiteral("/libexec/korvel/korvel"), {});
        QVERIFY(target);
        QCOMPARE(target->kind, UpdatePackageKind::tarball);
        QCOMPARE(target->relaunch, release + QStringLiteral("/libexec/korvel/korvel"));

        // A prefix that holds more than the release (~/.local, say) is never swapped out.
        QDir().mkpath(release + QStringLiteral("/share/Korvel"));
        QVERIFY(!UpdateInstallHandoff::targetOf(release + QStringLiteral("/libexec/korvel/korvel"), {}));
        // Each change is undone before the next, so every refusal has one cause. The emptied share
        // folder stays behind, and the accepted check below shows that it does not prevent a
        // replacement.
        QDir(release + QStringLiteral("/share/Korvel")).removeRecursively();
        writeBytes(release + QStringLiteral("/bin/other"), "#!/bin/sh\n");
        QVERIFY(!UpdateInstallHandoff::targetOf(release + QStringLiteral("/libexec/korvel/korvel"), {}));
        QFile::remove(release + QStringLiteral("/bin/other"));
        // Accepted again once the extras are gone, which ties the two refusals above to those
        // extras.
        QVERIFY(UpdateInstallHandoff::targetOf(release + QStringLiteral("/libexec/korvel/korvel"), {}));

        QFile::remove(release + QStringLiteral("/libexec/korvel/version.json"));
        QVERIFY(!UpdateInstallHandoff::targetOf(release + QStringLiteral("/libexec/korvel/korvel"), {}));
        // The program and the version record sit side by side in bin/, so a version record alone
        // does not make a folder a release.
        QDir().mkpath(dir.filePath(QStringLiteral("build/bin")));
        writeBytes(dir.filePath(QStringLiteral("build/bin/korvel")), "#!/bin/sh\n");
        writeBytes(dir.filePath(QStringLiteral("build/bin/version.json")), "{}");
        QVERIFY(!UpdateInstallHandoff::targetOf(dir.filePath(QStringLiteral("build/bin/korvel")), {}));

        const QString appImage = dir.filePath(QStringLiteral("Korvel.AppImage"));
        // The literal is split because a hex escape takes every hex digit that follows, and the E
        // of ELF would otherwise become part of it.
        writeBytes(appImage, "\x7f" "ELF");
        // The program path is the one just refused, so the AppImage path alone must be what makes
        // this installation replaceable.
        const auto image = UpdateInstallHandoff::targetOf(dir.filePath(QStringLiteral("build/bin/korvel")), appImage);
        QVERIFY(image);
        QCOMPARE(image->kind, UpdatePackageKind::appImage);
    }

    void smokeRequests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("requested");
        // The blanks around the path are deliberate: the test expects "/tmp/p", so parsing has to
        // trim them.
        const QStringList good{QStringLiteral("--update-smoke-install= /tmp/p "), QStringLiteral("--update-smoke-version=1.2.3")};
        QTest::newRow("good") << good << "1" << true;
        QTest::newRow("variable not 1") << good << "true" << false;
        QTest::newRow("leading zero") << QStringList{good[0], QStringLiteral("--update-smoke-version=1.02.3")} << "1" << false;
        QTest::newRow("two parts") << QStringList{good[0], QStringLiteral("--update-smoke-version=1.2")} << "1" << false;
        // The list holds version 1.2.3 and then x. The later value counts and is no valid version,
        // so there is no request; if the first one counted, this row would be accepted.
        QTest::newRow("last wins") << (good + QStringList{QStringLiteral("--update-smoke-version=x")}) << "1" << false;
        QTest::newRow("no path") << QStringList{good[1]} << "1" << false;
    }
    void smokeRequests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, variable);
        QFETCH(bool, requested);
        const auto request = UpdateSmokeRequest::parse(arguments, variable);
        QCOMPARE(request.has_value(), requested);
        if (request)
            QCOMPARE(request->installerPath, QStringLiteral("/tmp/p"));
    }

    void notifierNamesMissingPort_data() {
        QTest::addColumn<QString>("port");
        for (const char* port :
             {"Clock", "TimerSource", "UpdateFileStore", "UpdateInstallAuthority", "NetworkMonitorService",
              "UsageEvents", "Breadcrumbs", "UpdateHandoffRecord", "InstallLeases"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    void notifierNamesMissingPort() {
        QFETCH(QString, port);
        UpdateFixture f;
        // The options start with every port that is under test, and one is then dropped, so the
        // error has only that port to name.
        AutoUpdateNotifier::Options options;
        options.clock = f.clock;
        options.timers = f.timers;
        options.files = std::make_shared<UpdateFileStore>(f.dir.filePath(QStringLiteral("updates")));
        bindFakes(options, std::make_shared<NotifierFakes>(f.events));
        // The lambdas change `options` through a reference, so the chosen one must run before the
        // options are moved into the notifier.
        const std::map<QString, std::function<void()>> drop{
            {"Clock", [&] { options.clock.reset(); }},
            {"TimerSource", [&] { options.timers.reset(); }},
            {"UpdateFileStore", [&] { options.files.reset(); }},
            {"UpdateInstallAuthority", [&] { options.installAuthority.reset(); }},
            {"NetworkMonitorService", [&] { options.online.reset(); }},
            {"UsageEvents", [&] { options.events.reset(); }},
            {"Breadcrumbs", [&] { options.breadcrumbs.reset(); }},
            {"UpdateHandoffRecord", [&] { options.handoffRecord.reset(); }},
            {"InstallLeases", [&] { options.installLeases.reset(); }},
        };
        // at throws std::out_of_range for a row without an entry here. It is called outside the
        // try block, and the handler takes only std::invalid_argument.
        drop.at(port)();
        try {
            AutoUpdateNotifier notifier(std::move(options));
            QFAIL("the notifier was built without its port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(port), error.what());
        }
    }

    void handoffNamesMissingPort_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("UpdateInstallSystem") << QStringLiteral("UpdateInstallSystem");
        QTest::newRow("UpdateExitSettling") << QStringLiteral("UpdateExitSettling");
    }

    void handoffNamesMissingPort() {
        QFETCH(QString, port);
        const auto platform = std::make_shared<FakePlatform>();
        // An empty target is enough, because the ports have to be rejected before the target is
        // put to use.
        UpdateInstallHandoff::Platform made = platform->make(UpdateInstallTarget{});
        if (port == QLatin1String("UpdateInstallSystem"))
            made.system.reset();
        else
            made.settling.reset();
        try {
            UpdateInstallHandoff handoff(std::move(made));
            QFAIL("the hand-off was built without its port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(port), error.what());
        }
    }

    void smokeNamesMissingPort_data()
    {
        QTest::addColumn<QString>("port");
        for (const char* port : {"AutoUpdateNotifier", "offer cell", "InstallLeases", "ProcessExit"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    void smokeNamesMissingPort()
    {
        QFETCH(QString, port);
        InstallFixture f;
        UpdateSmokeHandoff::Ports ports;
        ports.notifier = port == QLatin1String("AutoUpdateNotifier") ? nullptr : f.notifier.get();
        if (port != QLatin1String("offer cell"))
            ports.offer = std::make_shared<StateCell<std::optional<UpdateCheckResponse>>>();
        if (port != QLatin1String("InstallLeases"))
            ports.installLeases = std::make_shared<InstallLeasesOf>(f.gate);
        if (port != QLatin1String("ProcessExit"))
            ports.exit = std::make_shared<RecordedExit>();
        try {
            // The package path does not exist, and with all ports present that ends in exit code 4
            // instead of an exception. An exception here therefore means the ports are checked
            // before the package. It reaches the test through waitTask, so the wait belongs inside
            // the try block.
            waitTask(UpdateSmokeHandoff::run(ports, {f.dir.filePath(QStringLiteral("nope")), QStringLiteral("2.5.0"), false}));
            QFAIL("the smoke run went ahead without its port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(port), error.what());
        }
    }

    // Missing package: 4. Unstartable: 3. A good one reaches the hand-off
    // under the gate's install lease.
    void smokeRuns()
    {
        // Runs one smoke install with all ports present and returns the recorded exit code, or -1
        // if the run never asked to exit. The local pointer keeps the record readable after the
        // run.
        const auto runSmoke = [](InstallFixture& f, const QString& path) {
            const auto exit = std::make_shared<RecordedExit>();
            UpdateSmokeHandoff::Ports ports;
            ports.notifier = f.notifier.get();
            ports.runningVersion = QStringLiteral("2.4.0");
            ports.offer = std::make_shared<StateCell<std::optional<UpdateCheckResponse>>>();
            ports.installLeases = std::make_shared<InstallLeasesOf>(f.gate);
            ports.exit = exit;
            waitTask(UpdateSmokeHandoff::run(ports, {path, QStringLiteral("2.5.0"), false}));
            return exit->code;
        };
        InstallFixture missing;
        QCOMPARE(runSmoke(missing, missing.dir.filePath(QStringLiteral("nope"))), 4);

        InstallFixture junk;
        writeBytes(junk.dir.filePath(QStringLiteral("junk")), "\x01\x02");
        QCOMPARE(runSmoke(junk, junk.dir.filePath(QStringLiteral("junk"))), 3);
        QVERIFY(junk.platform.started.isEmpty());

        InstallFixture good;
        writeBytes(good.dir.filePath(QStringLiteral("fake-install")), kScript);
        // The exit code is not compared, since the fake kill returns and the run goes on. Success
        // is read from the recorded kill and stamp instead.
        runSmoke(good, good.dir.filePath(QStringLiteral("fake-install")));
        QVERIFY(good.platform.killed);
        QCOMPARE(good.platform.stamped, QStringLiteral("update"));
        QCOMPARE(good.notifier->state().source, QStringLiteral("ci_smoke"));
    }
};
KORVEL_TEST_CLASS(UpdateInstallTest);

#include "tst_update_install.moc"
