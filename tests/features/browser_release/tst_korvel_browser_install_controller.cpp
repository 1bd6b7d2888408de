#include "core/platform/timer_source.h"
#include "core/utils/url/uri.h"
#include "features/browser/data/browser_update_inbox_handler.h"
#include "features/browser/inbox_folder_fixture.h"
#include "features/browser/data/browser_artifact_source.h"
#include "features/browser/data/browser_artifact_verifier.h"
#include "features/browser/data/korvel_browser_install_controller.h"
#include "features/browser/data/korvel_browser_installer.h"
#include "release_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class FailingVerifier final : public BrowserArtifactVerifier {
public:
    void verify(const QString&) override { throw std::runtime_error("authenticode_untrusted"); }
};

// Counts the times the Browser destination was brought forward.
struct CountedBrowserDestination final : BrowserDestinationOpener {
    int shown = 0;
    void showBrowser() override { ++shown; }
};

// A controller over a real installer with a temporary root and no release
// source configured; the host's platform test answers `platformSupported`.
struct Controlled {
    QTemporaryDir root;
    QtTimerSource timers;
    std::shared_ptr<RecordingBrowserHost> host = std::make_shared<RecordingBrowserHost>();
    std::shared_ptr<CountedBrowserDestination> shownBrowser = std::make_shared<CountedBrowserDestination>();
    std::shared_ptr<KorvelBrowserInstallController> controller;

    explicit Controlled(bool platformSupported, std::shared_ptr<BrowserArtifactVerifier> verifier =
                                                    std::make_shared<FailingVerifier>()) {
        host->root = root.path();
        host->platformSupported = platformSupported;
        KorvelBrowserInstaller::Collaborators collaborators;
        collaborators.source =
            std::make_shared<HttpKorvelBrowserArtifactSource>(KorvelBrowserReleaseSettings{}, timers);
        collaborators.verifier = std::move(verifier);
        collaborators.host = host;
        controller = std::make_shared<KorvelBrowserInstallController>(
            std::make_shared<KorvelBrowserInstaller>(std::move(collaborators)), shownBrowser);
    }
};

} // namespace

class KorvelBrowserInstallControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressAndPercentage_data() {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percentage");
        QTest::newRow("half") << qint64(512) << qint64(1024) << 50;
        QTest::newRow("no total yet") << qint64(512) << qint64(0) << 0;
        QTest::newRow("more than the total") << qint64(2048) << qint64(1024) << 100;
        QTest::newRow("rounds halves up") << qint64(1) << qint64(200) << 1;
    }
    void progressAndPercentage() {
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(int, percentage);
        KorvelBrowserInstallState state;
        state.downloadedBytes = downloaded;
        state.totalBytes = total;
        QCOMPARE(state.percentage(), percentage);
    }

    void phasesKeepTheScreensOrder() {
        QCOMPARE(int(Phase::checking), 0);
        QCOMPARE(int(Phase::ready), 4);
        QCOMPARE(int(Phase::unsupported), 7);
    }

    void onLinuxEveryOperationIsUnsupported() {
        Controlled subject(false);
        waitTask(subject.controller->refresh());
        QCOMPARE(subject.controller->state().phase, Phase::unsupported);
        waitTask(subject.controller->install());
        QTRY_COMPARE(subject.controller->state().phase, Phase::unsupported);
        QCOMPARE(waitTask(subject.controller->openIfInstalled(u"https://example.test/"_s)), false);
        QVERIFY(subject.host->started.isEmpty());
        QVERIFY(QDir(subject.root.path()).isEmpty());
    }

    void anInstallWithoutAReleaseSourceFailsWithItsCode() {
        Controlled subject(true);
        waitTask(subject.controller->refresh());
        QCOMPARE(subject.controller->state().phase, Phase::notInstalled);
        QSignalSpy changes(subject.controller.get(), &KorvelBrowserInstallController::stateChanged);
        waitTask(subject.controller->install());
        QTRY_COMPARE(subject.controller->state().phase, Phase::error);
        QCOMPARE(subject.controller->state().errorCode, u"browser_manifest_not_configured"_s);
        // checking, then the error.
        QCOMPARE(changes.size(), 2);
        // Retry from the error phase starts a new install, checking first.
        QList<Phase> phases;
        connect(subject.controller.get(), &KorvelBrowserInstallController::stateChanged, this,
                [&] { phases << subject.controller->state().phase; });
        waitTask(subject.controller->install());
        QTRY_COMPARE(phases, (QList<Phase>{Phase::checking, Phase::error}));
    }

    void openIfInstalledGivesFalseOnlyWithoutARelease() {
        Controlled subject(true);
        QCOMPARE(waitTask(subject.controller->openIfInstalled({})), false);
        // A recorded release that no longer verifies is an error, not false.
        const TestSigningKey key;
        writeFile(subject.root.filePath(u"versions/1.4.2-r27/KorvelBrowser.exe"_s), "exe");
        writeFile(subject.root.filePath(u"current.json"_s),
                  R"({"schemaVersion":3,"version":"1.4.2","releaseSequence":27,"directory":"1.4.2-r27"})");
        QVERIFY_THROWS_EXCEPTION(BrowserReleaseError, waitTask(subject.controller->openIfInstalled({})));
        QVERIFY(subject.host->started.isEmpty());
    }

    // korvel://browser-update on Linux: the Browser destination shows, the
    // state ends unsupported, nothing is installed and the claim goes.
    void anUpdateLinkOnLinuxInstallsNothing() {
        Controlled subject(false);
        InboxFolder inbox;
        const Json request{{"v", 3},
                           {"id", "update_0001"},
                           {"kind", "browserUpdate"},
                           {"version", "1.4.0"},
                           {"releaseSequence", 41}};
        QVERIFY(inbox.write(u"update_0001.json"_s, QByteArray::fromStdString(request.dump())));
        auto handler = std::make_shared<BrowserUpdateInboxHandler>(inbox.support.path(), u"[korvel-dl]"_s, 7,
                                                                   subject.controller);
        waitTask(handler->handle(Uri::parse(u"korvel://browser-update?id=update_0001"_s)));
        QCOMPARE(subject.shownBrowser->shown, 1);
        QCOMPARE(subject.controller->state().phase, Phase::unsupported);
        QVERIFY(inbox.entries().isEmpty());
        QVERIFY(QDir(subject.root.path()).isEmpty());
    }
};

KORVEL_TEST_CLASS(KorvelBrowserInstallControllerTest);
#include "tst_korvel_browser_install_controller.moc"
