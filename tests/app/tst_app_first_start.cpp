#include "app/app_entry_gate.h"
#include "app/startup_sequence.h"
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/home_screen_state.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "app_fixture.h"
#include "support/local_http_server.h"
#include "support/test_registry.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace korvel;
using namespace korvel::test;

// The first start on a fresh home: no tools, a local catalog that offers
// them. The setup installs them while the home screen already exists, and a
// URL typed afterwards starts a download as in every later start.
class AppFirstStartTest : public QObject {
    Q_OBJECT
    LocalHttpServer m_server;
    QTemporaryDir m_media;

private Q_SLOTS:
    void urlTypedAfterTheToolSetupBecomesADownload()
    {
        serveClip(m_server, m_media.path(), "/clip.mp4");
        if (QTest::currentTestFailed())
            return;

        QTemporaryDir dir;
        const QString catalog = makeToolCatalog(dir.filePath(QStringLiteral("catalog")));
        QVERIFY2(!catalog.isEmpty(), "scripts/make-tool-catalog failed");
        ProcessEntryOptions o = toollessAppOptions(dir, catalog);
        // Hidden, the setup goes on past the optional tool the catalog lacks.
        o.showWindow = false;
        StartupSequence startup(std::move(o));
        QCoro::waitFor(startup.run());
        QVERIFY(!startup.bridgeFailure());
        QTRY_COMPARE_WITH_TIMEOUT(startup.entryGate()->screen(), AppEntryGate::Screen::ToolSetup, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(startup.entryGate()->screen(), AppEntryGate::Screen::Shell, 180000);

        // The setup's refresh of the tools leaves the home screen's flow the one it drives.
        HomeDownloadController& home = startup.home()->controller();
        QVERIFY(!home.isDisposed());
        QCOMPARE(startup.container()->readShared(homeDownloadControllerProvider).get(), &home);

        QQuickWindow* window = qobject_cast<QQuickWindow*>(startup.engine()->rootObjects().value(0));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem* field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((field = findItem(window, QStringLiteral("home-url-field"))) != nullptr, 30000);
        const QString url = m_server.baseUrl() + QStringLiteral("/clip.mp4");
        typeUrlAndEnter(window, field, url);
        if (QTest::currentTestFailed())
            return;

        const auto notifier = startup.container()->readShared(downloadsNotifierProvider);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(notifier->state().downloads.cbegin(), notifier->state().downloads.cend(),
                                             [&](const DownloadEntity& row) {
                                                 return row.url == url && row.status == DownloadStatus::completed;
                                             }),
                                 180000);
        shot(window, QStringLiteral("first_start_after_download"));
    }
};

KORVEL_TEST_CLASS(AppFirstStartTest);
#include "tst_app_first_start.moc"
