/*
 * Joins the update check, the notifier and the install handoff, using real network transfers,
 * files and processes where the outcome depends on them. A fixed offer enters through the check
 * service, which passes it to the notifier; the notifier downloads the package, and the handoff
 * starts a detached helper. The two tests share a package, a certificate and two servers, which
 * initTestCase must prepare first. Since the helper runs outside the test process, its work is
 * observed through files it leaves or removes.
 */
#include "update_fixture.h"

#include "core/services/analytics/usage_events.h"
#include "core/services/app_update/app_update_check_service.h"
#include "core/services/app_update/update_install_handoff.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <QSslConfiguration>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// The real helper start, with a sleeping child standing in for this
// process: it is the process the install ends, and no watchdog runs.
class StandInProcess final : public UpdateInstallSystem, public UpdateExitSettling {
public:
    // Both arguments are held by reference, so the child process and the string must outlive this
    // object and the notifier that uses it.
    StandInProcess(QProcess& running, QString& stamped)
        : m_running(running)
        , m_stamped(stamped) {}
    bool startDetached(const QString& program, const QStringList& arguments, const QString& logPath,
                       int& osError) override {
        return m_system.startDetached(program, arguments, logPath, osError);
    }
    void openReleasePage() override {}
    void armExitWatchdog(std::chrono::milliseconds) override {}
    // Kills the child where the real system would end the application, so the test process
    // survives to check the result.
    void endProcess() override { m_running.kill(); }
    // Completes at once: there is no work to settle before the child is ended.
    QCoro::Task<> beforeExit() override { co_return; }
    void stampSessionEnded(const QString& reason) override { m_stamped = reason; }

private:
    LinuxUpdateInstallSystem m_system{QString()};
    QProcess& m_running;
    QString& m_stamped;
};

// A backend that always offers the same update.
class OfferingBackend final : public UpdateCheckBackend {
public:
    explicit OfferingBackend(UpdateCheckResponse offer)
        : m_offer(std::move(offer))
    {
    }
    QCoro::Task<Result<UpdateCheckResponse>> checkUpdate(QString) override
    {
        // Returns a copy of the stored offer, so repeated checks get the same answer whatever
        // argument they pass.
        co_return Result<UpdateCheckResponse>::success(m_offer);
    }

private:
    UpdateCheckResponse m_offer;
};
} // namespace

// The self-update over HTTPS, from the offer to the new program: the check
// finds a required update, the package comes from a local server and is
// verified, the install hands it to the real helper, which waits for the
// "application" (here a sleeping child standing in for this process) to end,
// puts the package in place and starts it.
class UpdateEndToEndTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are initialised in declaration order: the folder must exist before the certificate
    // is written into it, and the certificate before the HTTPS server takes it.
    TestCertificate m_certificate = TestCertificate::create(m_dir.path());
    // Offers name https packages only.
    LocalHttpServer m_server{m_certificate};
    LocalHttpServer m_plain;
    // Incremented on a server thread and read by the test thread, hence atomic.
    std::atomic<int> m_plainRequests{0};
    // Filled in initTestCase because its text contains a path in m_dir. The handlers read it on
    // each request, so it must not change once the servers run.
    QByteArray m_package;

private Q_SLOTS:
    void initTestCase()
    {
        // Adds the test certificate to the process-wide default, so later requests accept the
        // local server while certificate checks stay on. This has to precede the first HTTPS
        // request.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificates(m_certificate.certificatePath);
        QSslConfiguration::setDefaultConfiguration(trusted);
        // The package is a small shell script that writes a marker file when run, so the marker
        // proves that the new program was started, not merely copied.
        m_package = QStringLiteral("#!/bin/sh\necho relaunched > '%1'\n")
                        .arg(m_dir.filePath(QStringLiteral("relaunched")))
                        .toUtf8();
        m_server.server().Get("/releases/Korvel-2.5.0.AppImage", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_package.toStdString(), "application/octet-stream");
        });
        m_plain.server().Get("/Korvel-2.5.0.AppImage", [this](const httplib::Request&, httplib::Response& res) {
            ++m_plainRequests;
            res.set_content(m_package.toStdString(), "application/octet-stream");
        });
        m_plain.start();
        // The target is built when a request arrives, and the plain server is already running by
        // then, so its base address is known.
        m_server.server().Get("/moved/Korvel-2.5.0.AppImage", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(m_plain.baseUrl().toStdString() + "/Korvel-2.5.0.AppImage");
        });
        m_server.start();
    }

    // A package address that redirects from https to plain http is not
    // followed: nothing is asked of the http server and no file is kept.
    void aRedirectToPlainHttpIsRefused()
    {
        UpdateFixture f;
        const QString url = m_server.baseUrl() + QStringLiteral("/moved/Korvel-2.5.0.AppImage");
        // The checksum matches what the plain server would deliver, so a followed redirect would
        // end in success; the failure must come from the redirect itself.
        waitTask(f.notifier->downloadUpdate(url, sha256Of(m_package), QStringLiteral("2.5.0"), std::nullopt,
                                            QStringLiteral("banner_click")));
        QCOMPARE(f.notifier->state().status, UpdateStatus::failed);
        QCOMPARE(m_plainRequests.load(), 0);
        QVERIFY(!QFile::exists(f.notifier->installerPathFor(QStringLiteral("2.5.0"), url)));
    }

    void aRequiredUpdateIsFetchedVerifiedAndInstalled()
    {
        const QString program = m_dir.filePath(QStringLiteral("Korvel.AppImage"));
        // The old program exits without writing the marker, so starting it by mistake could not
        // pass for a relaunch.
        writeBytes(program, "#!/bin/sh\nexit 0\n");
        QProcess running;
        running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        // The process id used below is valid only after the child has started.
        QVERIFY(running.waitForStarted());

        UpdateFixture f;
        ProcessWorkAdmissionGate gate;
        QString stamped;
        const auto stand = std::make_shared<StandInProcess>(running, stamped);
        // Starts from the Linux platform and then replaces what would refer to this test process:
        // the file to overwrite, the process to wait for and the system that ends it.
        UpdateInstallHandoff::Platform platform = linuxUpdateInstallPlatform(stand, {});
        platform.target = UpdateInstallTarget{UpdatePackageKind::appImage, program, program};
        platform.processId = running.processId();
        platform.system = stand;

        // Builds a second notifier instead of using the fixture's, since this one needs its own
        // handoff. It still borrows the fixture's clock, timers, network and update folder, so the
        // fixture must outlive it.
        AutoUpdateNotifier::Options options;
        options.clock = f.clock;
        options.timers = f.timers;
        options.network = &f.network;
        options.files = std::make_shared<UpdateFileStore>(f.dir.filePath(QStringLiteral("updates")));
        options.brandName = QStringLiteral("korvel");
        bindFakes(options, std::make_shared<NotifierFakes>(f.events, &gate));
        options.handoff = std::make_shared<UpdateInstallHandoff>(std::move(platform));
        const auto notifier = std::make_shared<AutoUpdateNotifier>(std::move(options));

        UpdateCheckResponse offer;
        offer.updateAvailable = true;
        offer.authoritative = true;
        offer.latestVersion = QStringLiteral("2.5.0");
        offer.isMandatory = true;
        offer.downloadUrl = m_server.baseUrl() + QStringLiteral("/releases/Korvel-2.5.0.AppImage");
        offer.checksum = sha256Of(m_package);
        offer.fileSize = m_package.size();
        AppUpdateCheckService::Options check;
        check.installedVersion = QStringLiteral("2.4.10");
        const auto backend = std::make_shared<OfferingBackend>(offer);
        check.backend = backend;
        check.network = &f.network;
        check.offer = std::make_shared<AppUpdateCheckService::OfferCell>();
        // The service and the test hold the same notifier, so a download begun by the check shows
        // in the state polled below.
        check.notifier = notifier;
        check.events = std::make_shared<NoUsageEvents>();
        AppUpdateCheckService service(std::move(check));

        // The check reports its outcome while the required download may still be running. The test
        // does not call downloadUpdate itself; it polls until the notifier is ready.
        QCOMPARE(waitTask(service.performUpdateCheck()), AppUpdateCheckOutcome::updateAvailable);
        QTRY_COMPARE_WITH_TIMEOUT(notifier->state().status, UpdateStatus::readyToInstall, 30000);
        const QString package = notifier->state().installerPath.value_or(QString());
        QCOMPARE(QFileInfo(package).path(), f.dir.filePath(QStringLiteral("updates")));
        QCOMPARE(readAll(package), m_package);

        waitTask(notifier->installAndRestart());
        QCOMPARE(stamped, QStringLiteral("update"));
        // Confirms that the child was ended, and lets Qt collect it. Until then a killed child
        // keeps its process id, which is the one given to the helper.
        QVERIFY(running.waitForFinished());
        // The helper is detached and gives no completion signal, so the marker is polled for. Its
        // presence also means the package is already in place, which makes the next comparison
        // valid.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath(QStringLiteral("relaunched"))), 30000);
        QCOMPARE(readAll(program), m_package);
        QVERIFY(QFileInfo(program).isExecutable());
        // Polled because the helper can still be clearing the package away after the new program
        // has written its marker.
        QTRY_VERIFY(!QFile::exists(package));
        // The log path is derived from the package path alone, so the log can be found after the
        // package is gone.
        QVERIFY(readAll(UpdateInstallHandoff::installLogPath(package)).contains("relaunching " + program.toUtf8()));
    }
};
KORVEL_TEST_CLASS(UpdateEndToEndTest);

#include "tst_update_end_to_end.moc"
