#include "app/app_entry_gate.h"
#include "app/startup_sequence.h"
#include "app_fixture.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace korvel;
using namespace korvel::test;

// The window from the splash to the shell: the shell is made over several
// turns of the loop after the gate opens it, the loop drawing frames between
// them, and every frame on the way shows the splash or the whole home
// screen, never nothing at all.
class AppEntryScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSplashStaysUntilTheShellIsWhole()
    {
        QTemporaryDir dir;
        StartupSequence startup(quietAppOptions(dir));
        // The window is watched from the turn that loads it, well before
        // the tools are checked and the gate opens the shell.
        QCoro::Task<> run = startup.run();
        QQuickWindow* window = nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!window && waited.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (startup.engine() && !startup.engine()->rootObjects().isEmpty())
                window = qobject_cast<QQuickWindow*>(startup.engine()->rootObjects().value(0));
        }
        QVERIFY(window);
        const auto splashUp = [window] { return findItem(window, QStringLiteral("app-startup-splash")) != nullptr; };
        const auto homeUp = [window] { return findItem(window, QStringLiteral("home-url-field")) != nullptr; };
        int framesWhileMade = 0;
        int bareFrames = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (startup.entryGate()->screen() == AppEntryGate::Screen::Shell && splashUp())
                ++framesWhileMade;
            bareFrames += !splashUp() && !homeUp() ? 1 : 0;
        });
        window->show();
        QCoro::waitFor(std::move(run));
        QVERIFY(!startup.bridgeFailure());
        QTRY_COMPARE_WITH_TIMEOUT(startup.entryGate()->screen(), AppEntryGate::Screen::Shell, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(homeUp() && !splashUp(), 30000);

        // The loop drew the splash's frames between the slices of the shell.
        QVERIFY(framesWhileMade > 0);
        QCOMPARE(bareFrames, 0);
    }
};

KORVEL_TEST_CLASS(AppEntryScreenTest);
#include "tst_app_entry_screen.moc"
