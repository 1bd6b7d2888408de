/*
 * Checks how capture side effects become calls on the desktop and on the application's actions,
 * and how the lifecycle controller switches the capture service on and off. Two recorders stand in
 * for the real handlers: the router is given effects, and the tests then read back what the
 * recorders noted and what went to the log. The controller tests drive the same path from the
 * outer end, from a copied link through the popup to a recorded action. Recorders are held by
 * shared pointers, so a test can still read them after handing them to a router.
 */
#include "capture_service_fixture.h"
#include "features/capture/presentation/capture_lifecycle_controller.h"
#include "features/capture/presentation/capture_side_effect_router.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The accepted address for the positive tests. The ftp row below differs from it in the scheme
// alone.
const QString kVideo = QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa");

// Agrees to open any URL, so an address missing from the opened list was not refused here.
class DesktopRecorder final : public CaptureDesktop {
public:
    QStringList opened;
    int shows = 0;
    bool canOpenExternally(const QUrl&) const override { return true; }
    void openExternally(const QUrl& url) override { opened << url.toString(); }
    QCoro::Task<> showMainWindow() override {
        ++shows;
        co_return;
    }
};

// Writes each call with its payload as one line of text, in call order, so a single list
// comparison checks the handler, the argument and the sequence together.
class ActionsRecorder final : public CaptureActions {
public:
    QStringList calls;
    QCoro::Task<> download(CaptureDownloadRequest request) override { return note(u"download "_s + request.preview.rawUrl); }
    QCoro::Task<> openInApp(QString url) override { return note(u"openInApp "_s + url); }
    QCoro::Task<> openSettings() override { return note(u"openSettings"_s); }
    QCoro::Task<> showSnoozeToast() override { return note(u"snoozeToast"_s); }
    QCoro::Task<> preferenceSaveFailed() override { return note(u"saveFailed"_s); }
    QCoro::Task<> openSavedFolder(QString path) override { return note(u"folder "_s + path); }
    // Unlike its neighbours this is a coroutine itself, so the exception is stored in the returned
    // task and not thrown at the call. The line is noted first, which is why "play" still shows up
    // in the expected calls.
    QCoro::Task<> playSavedFile(QString path) override {
        co_await note(u"play "_s + path);
        throw std::runtime_error("no player");
    }
    QCoro::Task<> notifyDeduplicated(QString url) override { return note(u"duplicate "_s + url); }

private:
    // The text is taken by value so that the coroutine frame owns it. QCoro tasks start at once,
    // so the call is on the list before the task is awaited.
    QCoro::Task<> note(QString call) {
        calls << call;
        co_return;
    }
};

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for its namesake.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class TstCaptureLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unsafeUrlsReachNoHandler_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("other scheme") << QStringLiteral("ftp://www.youtube.com/watch?v=aaaaaaaaaaa");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("no host") << QStringLiteral("https:///watch?v=aaaaaaaaaaa");
        // Scheme and host are well formed here, so only the platform check can turn this one down.
        QTest::newRow("unknown site") << QStringLiteral("https://example.org/watch?v=1");
    }
    void unsafeUrlsReachNoHandler() {
        QFETCH(QString, url);
        const AppLogCapture log;
        auto desktop = std::make_shared<DesktopRecorder>();
        auto actions = std::make_shared<ActionsRecorder>();
        CaptureSideEffectRouter router(desktop, actions);
        waitTask(router.handle(OpenExternalUrl{url}));
        waitTask(router.handle(OpenInAppUrl{url}));
        QVERIFY(desktop->opened.isEmpty());
        QVERIFY(actions->calls.isEmpty());
        QVERIFY(log.text().contains(u"[CaptureRouter] OpenExternalUrl blocked (not http/https or unknown platform): "_s + url));
        QVERIFY(log.text().contains(u"[CaptureRouter] OpenInAppUrl blocked: "_s + url));
    }

    void everyEffectReachesItsHandler() {
        const AppLogCapture log;
        auto desktop = std::make_shared<DesktopRecorder>();
        auto actions = std::make_shared<ActionsRecorder>();
        CaptureSideEffectRouter router(desktop, actions);
        CaptureDownloadRequest request;
        request.preview.rawUrl = kVideo;
        // Thirteen effects give eight action calls and two desktop calls. The clipboard preview,
        // the empty folder path and the empty duplicate URL reach no handler.
        const std::vector<CaptureSideEffect> effects{
            StartDownloadRequested{request}, ClipboardPreviewCaptured{request.preview}, OpenExternalUrl{kVideo},
            OpenInAppUrl{kVideo}, OpenMainAppWindow{}, OpenCaptureSettings{}, ShowSnoozeToast{},
            CapturePreferenceSaveFailed{}, OpenSavedFolder{QStringLiteral("/m/a.mp4")}, OpenSavedFolder{QString()},
            PlaySavedFile{QStringLiteral("/m/a.mp4")}, NotifyUrlDeduplicated{kVideo}, NotifyUrlDeduplicated{QString()}};
        // The effects run one after another. The play handler throws before the duplicate notice
        // is sent, so the last expected entry also shows that a throwing handler does not stop
        // later effects.
        for (const CaptureSideEffect& effect : effects)
            waitTask(router.handle(effect));
        QCOMPARE(actions->calls,
                 (QStringList{u"download "_s + kVideo, u"openInApp "_s + kVideo, QStringLiteral("openSettings"),
                              QStringLiteral("snoozeToast"), QStringLiteral("saveFailed"),
                              QStringLiteral("folder /m/a.mp4"), QStringLiteral("play /m/a.mp4"),
                              u"duplicate "_s + kVideo}));
        QCOMPARE(desktop->opened, QStringList{kVideo});
        QCOMPARE(desktop->shows, 1);
        QVERIFY(log.text().contains(u"[CaptureRouter] OpenSavedFolder empty path"_s));
        QVERIFY(log.text().contains(u"[CaptureRouter] PlaySavedFile handler threw"_s));
    }

    // Without the application's actions only the browser and the main window work.
    void aRouterWithoutActionsStillOpensTheBrowserAndTheWindow() {
        auto desktop = std::make_shared<DesktopRecorder>();
        CaptureSideEffectRouter router(desktop, nullptr);
        waitTask(router.handle(OpenInAppUrl{kVideo}));
        waitTask(router.handle(OpenExternalUrl{kVideo}));
        waitTask(router.handle(OpenMainAppWindow{}));
        // Two URL effects were sent but one address was opened: without actions the in-app request
        // is dropped, not passed to the browser.
        QCOMPARE(desktop->opened, QStringList{kVideo});
        QCOMPARE(desktop->shows, 1);
    }

    void theControllerRoutesWhileRunning() {
        CaptureServiceFixture f;
        auto actions = std::make_shared<ActionsRecorder>();
        CaptureLifecycleController controller(
            f.service, std::make_shared<CaptureSideEffectRouter>(std::make_shared<DesktopRecorder>(), actions));
        QSignalSpy running(&controller, &CaptureLifecycleController::runningChanged);
        waitTask(controller.start());
        // Starting again while running must change nothing; the signal count below would show it.
        waitTask(controller.start());
        QVERIFY(controller.isRunning());
        f.clipboard->copy(kVideo);
        QTRY_VERIFY(f.popup->isVisible());
        // Plays the user's click, whose effect has to travel through the service and controller to
        // the router. The wait is needed because delivery may take turns of the event loop.
        f.popup->fire(OpenInAppClicked{kVideo});
        QTRY_COMPARE(actions->calls, QStringList{u"openInApp "_s + kVideo});

        waitTask(controller.pause());
        QVERIFY(!f.monitor->isRunning());
        waitTask(controller.start());
        QVERIFY(f.monitor->isRunning());
        // Pausing must leave the popup alive, since the same controller is started again
        // afterwards.
        QVERIFY(!f.popup->calls.contains(QStringLiteral("dispose")));
        waitTask(controller.dispose());
        waitTask(controller.dispose());
        QCOMPARE(f.popup->calls.count(QStringLiteral("dispose")), 1);
        // One signal each for start, pause, restart and dispose. The repeated start and the
        // repeated dispose add none.
        QCOMPARE(running.size(), 4);
        QCOMPARE(running.last().first().toBool(), false);
        QVERIFY(errorText(failureOf(controller.start())).contains(u"CaptureLifecycleController.start() called after dispose()"_s));
        QVERIFY(errorText(failureOf(controller.pause())).contains(u"CaptureLifecycleController.pause() called after dispose()"_s));
    }

    void aFailedStartIsLoggedAndNotPassedOn() {
        const AppLogCapture log;
        CaptureServiceFixture f;
        // Must be set before start(), which is what runs into the failure.
        f.clipboard->failStart = true;
        CaptureLifecycleController controller(
            f.service, std::make_shared<CaptureSideEffectRouter>(std::make_shared<DesktopRecorder>(), nullptr));
        QSignalSpy running(&controller, &CaptureLifecycleController::runningChanged);
        waitTask(controller.start());
        QVERIFY(!controller.isRunning());
        QCOMPARE(running.size(), 1);
        QVERIFY(log.text().contains(u"[CaptureLifecycle] service start failed"_s));
    }
};

KORVEL_TEST_CLASS(TstCaptureLifecycle);
#include "tst_capture_lifecycle.moc"
