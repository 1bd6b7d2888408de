#include "update_fixture.h"

#include "core/services/app_update/update_install_handoff.h"
#include "core/services/app_update/update_smoke_handoff.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// An install platform that records instead of acting.
struct FakePlatform {
    QStringList started;
    QString logPath;
    bool releasePageOpened = false;
    bool killed = false;
    QString stamped;
    bool cleanedUp = false;
    bool refuseStart = false;

    UpdateInstallHandoff::Platform make(UpdateInstallTarget target)
    {
        UpdateInstallHandoff::Platform platform;
        platform.target = target;
        platform.processId = 4242;
        platform.startDetached = [this](const QString& program, const QStringList& arguments, const QString& log,
                                        int& osError) {
            if (refuseStart) {
                osError = 13;
                return false;
            }
            started = QStringList{program} + arguments;
            logPath = log;
            return true;
        };
        platform.openReleasePage = [this] { releasePageOpened = true; };
        platform.beforeExit = [this]() -> QCoro::Task<> {
            cleanedUp = true;
            co_return;
        };
        platform.stampSessionEnded = [this](const QString& reason) { stamped = reason; };
        platform.hardKillSelf = [this] { killed = true; };
        return platform;
    }
};

struct InstallFixture : UpdateFixture {
    FakePlatform platform;
    ProcessWorkAdmissionGate gate;
    QString appImage;

    explicit InstallFixture(const QString& targetFolder = {}, bool withGate = true)
    {
        appImage = (targetFolder.isEmpty() ? dir.path() : targetFolder) + QStringLiteral("/Korvel.AppImage");
        rebuild(withGate);
    }
    void rebuild(bool withGate)
    {
        AutoUpdateNotifier::Options options;
        options.clock = clock;
        options.timers = timers;
        options.network = &network;
        options.files = std::make_shared<UpdateFileStore>(dir.filePath(QStringLiteral("updates")));
        options.brandName = QStringLiteral("korvel");
        options.trackEvent = [this](const QString& name, const QVariantMap& properties) {
            events.append({name, properties});
        };
        options.installAuthority = [](const UpdateState&) { return true; };
        if (withGate)
            options.acquireInstallLease = [this] { return gate.tryAcquireInstall(); };
        options.handoff = std::make_shared<UpdateInstallHandoff>(
            platform.make({UpdatePackageKind::appImage, appImage, appImage}));
        notifier = std::make_unique<AutoUpdateNotifier>(std::move(options));
    }
    // A ready package with the given bytes, verified against `digestOf`.
    QString seed(const QByteArray& bytes, const QByteArray& digestOf)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("updates")));
        const QString path = dir.filePath(QStringLiteral("updates/korvel_update_2.5.0.AppImage"));
        writeBytes(path, bytes);
        notifier->seedReadyInstallerForSmoke(path, sha256Of(digestOf), bytes.size(), QStringLiteral("2.5.0"));
        return path;
    }
};

const QByteArray kScript = "#!/bin/sh\necho new\n";

} // namespace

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
        QCOMPARE(f.platform.started.value(0), QStringLiteral("/bin/sh"));
        QCOMPARE(f.platform.started.mid(4), (QStringList{QStringLiteral("4242"), QStringLiteral("appimage"), path,
                                                        f.appImage, f.appImage}));
        QCOMPARE(f.platform.logPath, f.dir.filePath(QStringLiteral("updates/korvel_update_2.5.0.install.log")));
        QVERIFY(f.platform.cleanedUp);
        QCOMPARE(f.platform.stamped, QStringLiteral("update"));
        QVERIFY(f.platform.killed);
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
        QCOMPARE(f.notifier->state().error.value_or(QString()),
                 QStringLiteral("Install failed: update_artifact_changed_after_verification"));
        QCOMPARE(f.lastEvent(QStringLiteral("update_install_failed")).value(QStringLiteral("artifact_dropped")), true);
    }

    // Without an admission hook the install takes the gate's install lease:
    // refused while work runs, and without a gate nothing installs.
    void failsClosedWithoutAdmission()
    {
        InstallFixture f;
        f.seed(kScript, kScript);
        const AdmissionLease work = f.gate.tryAcquireWork();
        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.started.isEmpty());
        QCOMPARE(f.notifier->state().error.value_or(QString()),
                 QStringLiteral("Waiting for active downloads or conversions to finish before installing"));

        InstallFixture noGate({}, false);
        noGate.seed(kScript, kScript);
        waitTask(noGate.notifier->installAndRestart());
        QVERIFY(noGate.platform.started.isEmpty());
        QCOMPARE(noGate.notifier->state().status, UpdateStatus::readyToInstall);
    }

    // An unstartable package keeps the file and says why; the lease goes back.
    void unstartablePackageIsKept()
    {
        InstallFixture f;
        const QByteArray junk("not a program");
        const QString path = f.seed(junk, junk);
        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.started.isEmpty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(f.notifier->state().error.value_or(QString()), QStringLiteral("Install failed: update_installer_launch_failed"));
        QVERIFY(!f.gate.installLeaseHeld());
    }

    // An installation under /usr or /opt opens the release page instead.
    void systemInstallOpensTheReleasePage()
    {
        InstallFixture f(QStringLiteral("/opt/korvel"));
        f.seed(kScript, kScript);
        waitTask(f.notifier->installAndRestart());
        QVERIFY(f.platform.releasePageOpened);
        QVERIFY(f.platform.started.isEmpty());
        QVERIFY(!f.gate.installLeaseHeld());
    }

    void pathsAndKinds()
    {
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
        writeBytes(target, "#!/bin/sh\nexit 0\n");
        const QString marker = dir.filePath(QStringLiteral("relaunched"));
        const QString package = dir.filePath(QStringLiteral("korvel_update_2.5.0.AppImage"));
        writeBytes(package, QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
        QProcess waited;
        waited.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
        QVERIFY(waited.waitForStarted());
        const QStringList arguments = UpdateInstallHandoff::helperArguments(
            waited.processId(), {UpdatePackageKind::appImage, target, target}, package);
        QProcess helper;
        helper.start(QStringLiteral("/bin/sh"), arguments);
        QVERIFY(waited.waitForFinished());
        QVERIFY(helper.waitForFinished());
        QCOMPARE(helper.exitCode(), 0);
        QVERIFY(helper.readAllStandardOutput().contains("relaunching"));
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(readAll(target).contains("echo started"));
        QVERIFY(QFileInfo(target).isExecutable());
        QVERIFY(!QFile::exists(package));
    }

    // A tarball replaces the unpacked folder with the archive's single folder.
    void helperUnpacksATarball()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("korvel"));
        QDir().mkpath(target);
        writeBytes(target + QStringLiteral("/old"), "old");
        const QString source = dir.filePath(QStringLiteral("src/korvel-2.5.0"));
        QDir().mkpath(source);
        const QString marker = dir.filePath(QStringLiteral("relaunched"));
        writeBytes(source + QStringLiteral("/korvel"), QStringLiteral("#!/bin/sh\necho ok > '%1'\n").arg(marker).toUtf8());
        QFile::setPermissions(source + QStringLiteral("/korvel"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString package = dir.filePath(QStringLiteral("korvel_update_2.5.0.tar.gz"));
        QCOMPARE(QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-czf"), package, QStringLiteral("-C"),
                                                           dir.filePath(QStringLiteral("src")), QStringLiteral("korvel-2.5.0")}),
                 0);
        QCOMPARE(UpdateInstallHandoff::packageKindOf(package), std::optional(UpdatePackageKind::tarball));
        const QStringList arguments = UpdateInstallHandoff::helperArguments(
            999999, {UpdatePackageKind::tarball, target, target + QStringLiteral("/korvel")}, package);
        QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"), arguments), 0);
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(!QFile::exists(target + QStringLiteral("/old")));
        QVERIFY(QFile::exists(target + QStringLiteral("/korvel")));
    }

    void smokeRequests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("requested");
        const QStringList good{QStringLiteral("--update-smoke-install= /tmp/p "), QStringLiteral("--update-smoke-version=1.2.3")};
        QTest::newRow("good") << good << "1" << true;
        QTest::newRow("variable not 1") << good << "true" << false;
        QTest::newRow("leading zero") << QStringList{good[0], QStringLiteral("--update-smoke-version=1.02.3")} << "1" << false;
        QTest::newRow("two parts") << QStringList{good[0], QStringLiteral("--update-smoke-version=1.2")} << "1" << false;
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

    // Missing package: 4. Unstartable: 3. A good one reaches the hand-off
    // under the gate's install lease.
    void smokeRuns()
    {
        const auto runSmoke = [](InstallFixture& f, const QString& path) {
            int code = -1;
            UpdateSmokeHandoff::Ports ports;
            ports.notifier = f.notifier.get();
            ports.runningVersion = QStringLiteral("2.4.0");
            ports.publishOffer = [](UpdateCheckResponse) {};
            ports.acquireInstallLease = [&f] { return f.gate.tryAcquireInstall(); };
            ports.exitProcess = [&code](int c) { code = c; };
            waitTask(UpdateSmokeHandoff::run(ports, {path, QStringLiteral("2.5.0"), false}));
            return code;
        };
        InstallFixture missing;
        QCOMPARE(runSmoke(missing, missing.dir.filePath(QStringLiteral("nope"))), 4);

        InstallFixture junk;
        writeBytes(junk.dir.filePath(QStringLiteral("junk")), "\x01\x02");
        QCOMPARE(runSmoke(junk, junk.dir.filePath(QStringLiteral("junk"))), 3);
        QVERIFY(junk.platform.started.isEmpty());

        InstallFixture good;
        writeBytes(good.dir.filePath(QStringLiteral("fake-install")), kScript);
        runSmoke(good, good.dir.filePath(QStringLiteral("fake-install")));
        QVERIFY(good.platform.killed);
        QCOMPARE(good.platform.stamped, QStringLiteral("update"));
        QCOMPARE(good.notifier->state().source, QStringLiteral("ci_smoke"));
    }
};
KORVEL_TEST_CLASS(UpdateInstallTest);

#include "tst_update_install.moc"
