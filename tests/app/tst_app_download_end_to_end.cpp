#include "app/app_entry_gate.h"
#include "app/startup_sequence.h"
#include "bridge/engine_bridge_startup.h"
#include "core/binaries/binary_type.h"
#include "core/binaries/tools_folder.h"
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "app_fixture.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>
#include <qcorotask.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// The row of `url` once it completed or failed; an empty row when it never did.
DownloadEntity settledRow(const DownloadsNotifier& notifier, const QString& url)
{
    DownloadEntity done;
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [&] {
            for (const DownloadEntity& row : notifier.state().downloads) {
                if (row.url == url &&
                    (row.status == DownloadStatus::completed || row.status == DownloadStatus::failed)) {
                    done = row;
                    return true;
                }
            }
            return false;
        },
        180000);
    return done;
}

} // namespace

// The whole application, as a person uses it: it starts on the real engine
// and tools; a URL typed into the home screen's field, and then one copied
// and pasted with the paste pill, each start with Enter and arrive in the
// download folder, the second beside the first without replacing it.
class AppDownloadEndToEndTest : public QObject {
    Q_OBJECT
    LocalHttpServer m_server;
    QTemporaryDir m_media;

private Q_SLOTS:
    void typedAndPastedUrlsBecomeFiles()
    {
        serveClip(m_server, m_media.path(), "/(again/)?clip.mp4");
        if (QTest::currentTestFailed())
            return;

        QTemporaryDir dir;
        const QString downloads = dir.filePath(QStringLiteral("Downloads"));
        ProcessEntryOptions o = quietAppOptions(dir);
        StartupSequence startup(std::move(o));
        QCoro::waitFor(startup.run());
        QVERIFY(!startup.bridgeFailure());
        QTRY_COMPARE_WITH_TIMEOUT(startup.entryGate()->screen(), AppEntryGate::Screen::Shell, 30000);

        QQuickWindow* window = qobject_cast<QQuickWindow*>(startup.engine()->rootObjects().value(0));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto notifier = startup.container()->readShared(downloadsNotifierProvider);
        QTRY_VERIFY_WITH_TIMEOUT(notifier->startupRecovered(), 30000);
        QQuickItem* field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((field = findItem(window, QStringLiteral("home-url-field"))) != nullptr, 30000);
        // While the home screen lives, a YouTube playlist opens the playlist
        // sheet, whose submission its execution runner accepts.
        const auto home = startup.container()->readShared(homeDownloadControllerProvider);
        QVERIFY(home->acceptsExecutions());
        // The source pickers' browse adapters are bound over the real tools: a channel is one they list.
        SourceProbes& probes = home->sourceProbes();
        const std::shared_ptr<SourceProbeCoordinatorFactory> factory = waitTask(probes.factory());
        QVERIFY(factory);
        QVERIFY(factory->supportsHint(factory->classify(QStringLiteral("https://www.youtube.com/@name"))));
        // Signing in from a picker rebuilds the adapters, with empty pagers and caches.
        probes.invalidate();
        const std::shared_ptr<SourceProbeCoordinatorFactory> rebuilt = waitTask(probes.factory());
        QVERIFY(rebuilt && rebuilt != factory);
        const QString url = m_server.baseUrl() + QStringLiteral("/clip.mp4");
        typeUrlAndEnter(window, field, url);
        if (QTest::currentTestFailed())
            return;

        const DownloadEntity done = settledRow(*notifier, url);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        const QString file = QDir(done.savePath).filePath(done.filename);
        QVERIFY2(file.startsWith(downloads), qPrintable(file));
        QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
        // The row shows in the home list.
        QTRY_VERIFY(findItem(window, QStringLiteral("list_view_scrollable")) != nullptr);
        shot(window, QStringLiteral("home_after_download"));

        // The list's commands reach the real use cases: removing the record keeps the file.
        QVERIFY(waitTask(notifier->deleteDownload(done.id, false)));
        QTRY_VERIFY(std::none_of(notifier->state().downloads.cbegin(), notifier->state().downloads.cend(),
                                 [&](const DownloadEntity& row) { return row.id == done.id; }));
        QVERIFY(QFileInfo::exists(file));

        // A URL copied after start-up: with clipboard detection off, the paste
        // pill puts it into the field.
        const QByteArray first = readFile(file);
        const QString copied = m_server.baseUrl() + QStringLiteral("/again/clip.mp4");
        QGuiApplication::clipboard()->setText(copied);
        QQuickItem* pill = nullptr;
        QTRY_VERIFY((pill = findItem(window, QStringLiteral("home-paste-pill"))) != nullptr && pill->isVisible());
        shot(window, QStringLiteral("home_url_copied"));
        QTest::mouseClick(window, Qt::LeftButton, {},
                          pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
        QTRY_COMPARE(field->property("text").toString(), copied);
        shot(window, QStringLiteral("home_url_pasted"));
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);

        const DownloadEntity second = settledRow(*notifier, copied);
        QVERIFY2(second.status == DownloadStatus::completed, qPrintable(second.errorMessage.value_or(QString())));
        const QString secondFile = QDir(second.savePath).filePath(second.filename);
        QVERIFY2(secondFile != file && QFileInfo(secondFile).size() > 0, qPrintable(secondFile));
        QCOMPARE(readFile(file), first);
        shot(window, QStringLiteral("home_after_paste"));

        // The clipboard button opens the history drawer over the screen, and
        // the drawer's own close button closes it.
        QQuickItem* radar = findItem(window, QStringLiteral("home-clipboard-radar"));
        QVERIFY(radar);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          radar->mapToScene(QPointF(radar->width() / 2, radar->height() / 2)).toPoint());
        QQuickItem* wrapper = findItem(window, QStringLiteral("history-drawer-wrapper"));
        QVERIFY(wrapper);
        QTRY_COMPARE(wrapper->property("progress").toDouble(), 1.0);
        QVERIFY(findItem(window, QStringLiteral("extraction-history-drawer")));
        shot(window, QStringLiteral("home_history_drawer"));
        QQuickItem* close = findItem(window, QStringLiteral("history-drawer-close"));
        QVERIFY(close);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(!wrapper->isVisible());
    }
};

KORVEL_TEST_CLASS(AppDownloadEndToEndTest);
#include "tst_app_download_end_to_end.moc"
