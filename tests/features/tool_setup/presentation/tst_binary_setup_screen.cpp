/*
 * Drives the set-up of the media tools to its limited and failed endings and checks the notifier's
 * state, its telemetry, its support reports and the QML screens drawn from it. Each test starts on
 * a new bed with a catalog server, a clock and a manager. It first arranges what the server will
 * answer, then waits for start(), then reads the notifier or hands it to a view. show() loads one
 * screen and saves its picture. Support dialog, clipboard and desktop are replaced by types that
 * record what they were handed, so a test can follow a report from the button to the mail address.
 */
#include "core/binaries/binary_downloader.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_setup_telemetry.h"
#include "core/binaries/managed_tools_manifest.h"
#include "features/tool_setup/presentation/binary_setup_notifier.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_process_runner.h"
#include "features/support/presentation/contact_support_dialog.h"
#include "core/utils/process/latch.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/services/clipboard/clipboard_service.h"
#include "support/counting_tool_facts_refresh.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "tool_fixtures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Korvel_ToolSetupPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)

using namespace korvel;
using namespace korvel::test;

namespace {
// Loads one screen of the ToolSetup module into the caller's view, waits for its window and
// returns the grabbed picture. Load errors and a window that never shows are logged, not failed
// here; the caller has to check the image or the root object. The view stays open, so its items
// can be looked up afterwards.
QImage show(QQuickView& view, const QString& file, QVariantMap properties, const QString& name)
{
    // The map was taken by value, so the added name does not reach the caller's copy. An appName
    // passed in would be replaced.
    properties.insert(QStringLiteral("appName"), QStringLiteral("Korvel"));
    // Initial properties are applied while the root object is created, so they have to be set
    // before setSource(); set later they would miss the screen's first bindings.
    view.setInitialProperties(properties);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(720, 560);
    // Qt 6.4 does not look for modules under the resource prefix by itself.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/ToolSetup/") + file));
    if (!view.errors().isEmpty())
        qWarning() << view.errors();
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qWarning() << "the view was never exposed";
    const QImage image = view.grabWindow();
    image.save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// A contact-support dialog that remembers what it was given and stays open
// until the test lets it close.
struct FakeSupportDialog {
    // Both lists grow in the same call, so the report and the subject at one index belong to the
    // same dialog.
    QList<SupportReport> reports;
    QStringList subjects;
    // Shared, because a waiting dialog keeps its own hold on the latch while a test may put a new
    // one here for the next dialog.
    std::shared_ptr<Latch> closes = std::make_shared<Latch>();

    // A dialog still open when the test ends closes, so no coroutine is left waiting on it.
    ~FakeSupportDialog() { closes->open(); }

    // Gives the function the notifier calls to open a dialog. It captures this object, so the
    // tests declare the dialog before the notifier, which is then destroyed first.
    std::function<QCoro::Task<void>(SupportReport, QString)> show()
    {
        // A QCoro task runs at once up to its first suspension, so report and subject are recorded
        // before the call returns, and a test can look at them straight after contactSupport().
        return [this](SupportReport report, QString subject) -> QCoro::Task<void> {
            reports << report;
            subjects << subject;
            // The local copy keeps this dialog on the latch it was opened with. After the wait
            // nothing of the outer object is touched, which may have a new latch by then or be
            // gone.
            auto closing = closes;
            co_await closing->wait();
        };
    }
};

// The facts about the installation that the notifier starts a report from. Tools, proxy and recent
// failures are left as they are by default: the tests expect the notifier to fill those in.
SupportReport installation()
{
    SupportReport report;
    report.appVersion = QStringLiteral("2.4.1");
    report.operatingSystem = QStringLiteral("linux Debian 12");
    report.language = QStringLiteral("en_US");
    report.engine = QStringLiteral("ytdlpOnly");
    report.parallelDownloads = 3;
    return report;
}

// Flattens the tool list to "id=status" lines in the report's own order, so a comparison checks
// the order as well; deno with status MISSING gives "deno=MISSING".
QStringList toolLines(const SupportReport& report)
{
    QStringList lines;
    for (const auto& [id, status] : report.tools)
        lines << id + QLatin1Char('=') + status;
    return lines;
}
} // namespace

namespace {

// Keeps the last text copied and reports success without suspending, so the text is there as soon
// as the call returns.
class KeptClipboard final : public korvel::ClipboardService {
public:
    QString text;
    QCoro::Task<bool> setText(QString copied) override
    {
        text = std::move(copied);
        co_return true;
    }
};

// Records each target it is asked to open and launches nothing. Calls to reveal() are answered but
// leave no trace in the list.
class OpeningDesktop final : public korvel::DesktopFiles {
public:
    QStringList opened;
    QCoro::Task<korvel::DesktopLaunchResult> reveal(QString) override { co_return {}; }
    QCoro::Task<korvel::DesktopLaunchResult> open(QString target) override
    {
        opened << target;
        co_return korvel::DesktopLaunchResult{true, 0, {}, false};
    }
};

} // namespace

// The bed owns the server, clock and timers that the notifiers work with. Tests build their
// notifier as a local object, so it is gone before cleanup() takes the bed away.
class BinarySetupScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ToolTestBed> m_bed;
    // Borrowed from m_bed: valid from init() until cleanup() resets the bed.
    CatalogServer* m_server = nullptr;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<ImmediateTimerSource> m_timers;
    std::shared_ptr<BinaryManager> m_manager;
    // Telemetry events as name and properties in the order they were sent, so tests can check them
    // by index.
    QList<QPair<QString, QVariantMap>> m_events;

private Q_SLOTS:
    // Qt Test calls this before every test function and before each row of a data-driven one, so
    // no published catalog, planned failure or event carries over.
    void init()
    {
        m_bed = std::make_unique<ToolTestBed>();
        m_server = m_bed->server.get();
        m_clock = m_bed->clock;
        m_timers = m_bed->timers;
        m_events.clear();
        // The tools folder "support" lies inside the bed's own folder, which holds no tools yet:
        // every test starts with all four missing.
        m_manager = m_bed->manager(m_bed->dir->filePath(QStringLiteral("support")), m_bed->catalog(false, std::nullopt));
    }

    // The manager was built from the bed's parts and so goes first.
    void cleanup()
    {
        m_manager.reset();
        m_bed.reset();
    }

    void progressFormula_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<double>("expected");
        QTest::newRow("half") << 2 << 4 << 0.0 << false << 0.5;
        // The running tool counts by its fraction: (1 + 0.5) / 4 = 0.375.
        QTest::newRow("with fraction") << 1 << 4 << 0.5 << false << 0.375;
        // With a total of zero the answer is 0 whatever the fraction, so nothing is divided by
        // zero.
        QTest::newRow("no total") << 0 << 0 << 0.5 << false << 0.0;
        // The complete flag wins over the counts: 0 of 4 still gives a full bar.
        QTest::newRow("complete") << 0 << 4 << 0.0 << true << 1.0;
        // (4 + 0.5) / 4 would be 1.125; the result is held at 1.
        QTest::newRow("clamped") << 4 << 4 << 0.5 << false << 1.0;
    }

    void progressFormula()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(double, fraction);
        QFETCH(bool, complete);
        QFETCH(double, expected);
        QCOMPARE(binarySetupProgress(done, total, fraction, complete), expected);
    }

    // Two of the four tools are published, so the run installs what it can and ends limited
    // instead of failed. The same notifier is then shown on the screen and finished by the user's
    // choice to go on.
    void installsMissingToolsAndCompletes()
    {
        // yt-dlp is published as a bare file and ffmpeg as an archive that also carries ffprobe,
        // so both ways of unpacking are used. The ffprobe is made with one more than
        // ffprobeMinimumBytes(), just past that minimum.
        publishCatalog(*m_server, {{QStringLiteral("yt-dlp"), QStringLiteral("1"), QStringLiteral("yt-dlp"),
                                    fakeToolFor(BinaryType::ytDlp, QStringLiteral("1"))},
                                   {QStringLiteral("ffmpeg"), QStringLiteral("7"), QStringLiteral("ffmpeg-linux-x64.tar.xz"),
                                    makeArchive({{QStringLiteral("ffmpeg"), fakeToolFor(BinaryType::ffmpeg, QStringLiteral("ffmpeg version 7"))},
                                                 {QStringLiteral("ffprobe"), fakeTool(QStringLiteral("ffprobe"), ffprobeMinimumBytes() + 1)}})}});
        // The sink writes straight into m_events; the flush function is left empty.
        auto telemetry = std::make_shared<BinarySetupTelemetry>(
            [this](const QString& name, const QVariantMap& p) { m_events.append({name, p}); }, BinarySetupTelemetry::Flush{}, m_clock, m_timers);
        const auto refresh = std::make_shared<CountingToolFactsRefresh>();
        // The trailing empty part is the function that opens the support dialog, which this test
        // does not need.
        BinarySetupNotifier setup({m_manager, telemetry, m_timers, refresh, [] { return true; }, {}});
        // Attached before start(), so a completed signal sent too early would be counted and break
        // the check for exactly one at the end.
        QSignalSpy completed(&setup, &BinarySetupNotifier::completed);
        // Spins the event loop until the whole run has ended, downloads included; the checks below
        // see its final state.
        QCoro::waitFor(setup.start());
        // gallery-dl and deno have no entries: skipped; yt-dlp was missing and the window is visible.
        QCOMPARE(setup.visualState(), BinarySetupNotifier::VisualState::Limited);
        // Skipped tools count as dealt with: the bar is full although two were not installed.
        QCOMPARE(setup.progress(), 1.0);
        // One refresh for the whole run, not one for each installed tool.
        QCOMPARE(refresh->calls, 1);
        QCOMPARE(m_events.size(), 2);
        QCOMPARE(m_events[0].first, QStringLiteral("binary_setup_shown"));
        // Telemetry lists the names alphabetically, unlike a support report, which begins with
        // yt-dlp. All four are missing at the start; the two skipped ones appear in the second
        // event.
        QCOMPARE(m_events[0].second.value(QStringLiteral("missing")).toString(), QStringLiteral("deno,ffmpeg,gallery-dl,yt-dlp"));
        QCOMPARE(m_events[1].second.value(QStringLiteral("outcome")).toString(), QStringLiteral("optional_missing"));
        QCOMPARE(m_events[1].second.value(QStringLiteral("skipped")).toString(), QStringLiteral("deno,gallery-dl"));
        QCOMPARE(telemetry->phase(), QStringLiteral("limited"));

        // The notifier hands out translation keys for the purposes, and the screen turns them into
        // text. The English texts must therefore be in place before the view loads and stay until
        // the lines below are read.
        const EnglishTranslations english;
        // Declared after the notifier, so the view goes first and its bindings never outlive the
        // object they read.
        QQuickView view;
        const QImage image = show(view, QStringLiteral("BinarySetupScreen.qml"),
                                  {{QStringLiteral("setup"), QVariant::fromValue<QObject*>(&setup)}}, QStringLiteral("binary-setup-limited"));
        QVERIFY(!image.isNull());
        QVERIFY(view.rootObject()->findChild<QQuickItem*>(QStringLiteral("binary-setup-continue"))->isVisible());
        // The screen names each tool it went on without and what it is needed for.
        QCOMPARE(setup.skippedTools(),
                 (QList<SkippedTool>{{QStringLiteral("gallery-dl"), QStringLiteral("firstRunSetup.toolPurpose.galleryDl")},
                                     {QStringLiteral("Deno"), QStringLiteral("firstRunSetup.toolPurpose.deno")}}));
        const auto* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("binary-setup-skipped-tools"));
        QVERIFY(list && list->isVisible());
        QStringList lines;
        // Children without a text property, as a Repeater would be, are passed over, so the list
        // holds the visible sentences in their order.
        for (const QQuickItem* line : list->childItems()) {
            if (line->property("text").isValid())
                lines << line->property("text").toString();
        }
        QCOMPARE(lines, (QStringList{QStringLiteral("gallery-dl: needed to download image galleries and photo posts"),
                                     QStringLiteral("Deno: needed for YouTube downloads")}));

        // A limited run waits for the user. The count of one shows both that this call sends
        // completed and that start() had not sent it already.
        setup.continueWithout();
        QCOMPARE(completed.size(), 1);
    }

    void unreachableCatalogShowsTheFailureWithItsHint()
    {
        // Planned before start(), because the failure applies to the next request for this path.
        // Without it the manager would get the server's normal answer.
        m_server->failNext(QStringLiteral("/media-tools/linux-x64/v2/manifest.json"), {404});
        // Neither telemetry nor a refresh is given: the notifier has to run without them.
        BinarySetupNotifier setup({m_manager, nullptr, m_timers, {}, [] { return true; }, {}});
        QCoro::waitFor(setup.start());
        QCOMPARE(setup.visualState(), BinarySetupNotifier::VisualState::Failed);
        // The full text is pinned, with the outer sentence and the "Bad state" part of the inner
        // error, since this is also the detail that a support report carries.
        QCOMPARE(setup.errorText(), QStringLiteral("Could not load the managed yt-dlp manifest: Bad state: Managed tools manifest returned HTTP 404"));
        QCOMPARE(setup.errorCode(), QStringLiteral("httpError"));
        QVERIFY(setup.canRetry());

        QQuickView view;
        show(view, QStringLiteral("BinarySetupScreen.qml"), {{QStringLiteral("setup"), QVariant::fromValue<QObject*>(&setup)}},
             QStringLiteral("binary-setup-failed"));
        auto* retry = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("binary-setup-retry"));
        QVERIFY(retry && retry->isVisible());
        // A second view on the same failed notifier, this time with the illustration switched on.
        // It adds a picture to the screenshots; nothing in it is checked.
        QQuickView illustrated;
        show(illustrated, QStringLiteral("BinarySetupScreen.qml"),
             {{QStringLiteral("setup"), QVariant::fromValue<QObject*>(&setup)}, {QStringLiteral("illustrated"), true}},
             QStringLiteral("binary-setup-failed-illustrated"));
    }

    void supportReportBeforeTheToolsWereChecked()
    {
        // A tools folder that cannot be made fails the start-up before any tool is looked at.
        QFile blocker(m_bed->dir->filePath(QStringLiteral("blocked")));
        // Opening for writing creates the file. An empty one will do, as it only has to occupy the
        // name.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Replaces the manager from init(). The folder "support" would have to lie inside a plain
        // file, which fails whatever rights the user running the tests has.
        m_manager = m_bed->manager(blocker.fileName() + QStringLiteral("/support"), m_bed->catalog(false, std::nullopt));
        FakeSupportDialog dialog;
        // The last two parts are the proxy description and the installation facts; the tests below
        // that leave the description empty get "none" in the report.
        BinarySetupNotifier setup({m_manager, nullptr, m_timers, {}, [] { return true; }, dialog.show(),
                                   [] { return QStringLiteral("app+env"); }, installation});
        QCoro::waitFor(setup.start());
        QCOMPARE(setup.visualState(), BinarySetupNotifier::VisualState::Failed);

        // No wait is needed before the checks: with no tool status to refresh, the report is made
        // and the dialog asked for before this call returns.
        setup.contactSupport();
        QCOMPARE(dialog.reports.size(), 1);
        const SupportReport& report = dialog.reports.first();
        // Unchecked tools are still listed, all four and in this order, so that a report tells
        // "not looked at" from "missing".
        QCOMPARE(toolLines(report), (QStringList{QStringLiteral("yt-dlp=NOT CHECKED"), QStringLiteral("ffmpeg=NOT CHECKED"),
                                                 QStringLiteral("gallery-dl=NOT CHECKED"), QStringLiteral("deno=NOT CHECKED")}));
        QCOMPARE(report.appVersion, QStringLiteral("2.4.1"));
        QCOMPARE(report.engine, QStringLiteral("ytdlpOnly"));
        QCOMPARE(report.parallelDownloads, 3);
        // Set because a proxy description was given; it is false where the description is missing.
        QVERIFY(report.proxy);
        QCOMPARE(report.recentFailures.size(), 1);
        // The line is made of stage, error code, proxy and detail, joined by middle dots. Only the
        // start is compared, because the detail goes on with the path of a temporary folder that
        // differs from run to run.
        QVERIFY2(report.recentFailures.first().startsWith(QStringLiteral("setup · unknown · proxy app+env · Cannot create the tools folder ")),
                 qPrintable(report.recentFailures.first()));
        // The mail's subject is the status sentence that the screen shows.
        QCOMPARE(dialog.subjects.first(), setup.statusText());
    }

    // The tool list of a report must be as fresh as the click, not as old as the failed attempt. A
    // preference changed in between shows the difference.
    void supportReportRefreshesTheMissingTools()
    {
        m_server->failNext(QStringLiteral("/media-tools/linux-x64/v2/manifest.json"), {404});
        FakeSupportDialog dialog;
        BinarySetupNotifier setup({m_manager, nullptr, m_timers, {}, [] { return true; }, dialog.show(), {}, installation});
        QCoro::waitFor(setup.start());
        QCOMPARE(setup.visualState(), BinarySetupNotifier::VisualState::Failed);
        // deno was skipped after the attempt: the report asks the manager again.
        m_bed->preferences->setText(QStringLiteral("binary_optional_skipped_deno"),
                                    toLocalDateTime(m_clock->now()).toString(Qt::ISODateWithMs));

        setup.contactSupport();
        // Asking the manager again takes turns of the event loop, so the dialog is waited for,
        // unlike in the test before.
        QTRY_COMPARE(dialog.reports.size(), 1);
        // A skipped tool is left out of the list altogether; had the report used the state of the
        // attempt, deno would stand here as MISSING.
        QCOMPARE(toolLines(dialog.reports.first()), (QStringList{QStringLiteral("yt-dlp=MISSING"), QStringLiteral("ffmpeg=MISSING"),
                                                                 QStringLiteral("gallery-dl=MISSING")}));
        QVERIFY(!dialog.reports.first().proxy);
        QCOMPARE(dialog.reports.first().recentFailures,
                 QStringList{QStringLiteral("setup · httpError · proxy none · Could not load the managed yt-dlp manifest: "
                                            "Bad state: Managed tools manifest returned HTTP 404")});
    }

    void supportReportLineCleansTheDetail_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected");
        // The error code is read from the text itself: "HTTP 503" gives httpError. Runs of blanks,
        // tabs and line breaks become one blank, and both ends are trimmed.
        QTest::newRow("white space collapsed")
            << QStringLiteral("  HTTP 503\n\n  from   the\tmirror ")
            << QStringLiteral("setup · httpError · proxy none · HTTP 503 from the mirror");
        // The beginning of the path, with the home folder in it, is replaced; its last three parts
        // stay readable.
        QTest::newRow("scrubbed") << QStringLiteral("Permission denied: /home/jane/.local/share/korvel/bin")
                                  << QStringLiteral("setup · permissionDenied · proxy none · Permission denied: [PATH_REDACTED]/share/korvel/bin");
        // Exactly at the limit nothing is cut and no ellipsis is added.
        QTest::newRow("400 characters kept") << QString(400, QLatin1Char('x'))
                                             << QStringLiteral("setup · unknown · proxy none · ") + QString(400, QLatin1Char('x'));
        // 3 + 500 = 503 characters are cut to 400, which leaves "a b" and 397 of the y. The
        // ellipsis comes on top of the 400.
        QTest::newRow("longer cut at 400") << QStringLiteral("a b") + QString(500, QLatin1Char('y'))
                                           << QStringLiteral("setup · unknown · proxy none · a b") + QString(397, QLatin1Char('y'))
                + QStringLiteral("…");
        // An empty error drops the last separator together with the detail.
        QTest::newRow("no text: no detail") << QString() << QStringLiteral("setup · unknown · proxy none");
    }

    void supportReportLineCleansTheDetail()
    {
        QFETCH(QString, error);
        QFETCH(QString, expected);
        QCOMPARE(setupFailureReportLine(error, QStringLiteral("none")), expected);
    }

    void contactSupportOpensOneDialogAtATime()
    {
        FakeSupportDialog dialog;
        BinarySetupNotifier setup({m_manager, nullptr, m_timers, {}, [] { return true; }, dialog.show(), {}, installation});
        // The first dialog hangs on its closed latch, so the second call finds it still open and
        // does nothing.
        setup.contactSupport();
        setup.contactSupport();
        QCOMPARE(dialog.reports.size(), 1);
        // Closed, it opens again; so it does after a dialog that failed.
        dialog.closes->open();
        // The first dialog holds the old latch, so the swap does not disturb it. Left in place,
        // the opened latch would let the second dialog end as soon as it began.
        dialog.closes = std::make_shared<Latch>();
        // Asking again is a no-op until the first dialog has ended.
        QTRY_COMPARE((setup.contactSupport(), dialog.reports.size()), 2);

        int failures = 0;
        BinarySetupNotifier failing({m_manager, nullptr, m_timers, {}, [] { return true; },
                                     [&failures](SupportReport, QString) -> QCoro::Task<void> {
                                         // Counted before the throw, so the number tells how often
                                         // the dialog was asked for, not how often it worked.
                                         ++failures;
                                         throw std::runtime_error("no view");
                                         // Never reached, but it makes the lambda a coroutine: the
                                         // exception is then stored in the task and met where that
                                         // is awaited, instead of flying out of the call itself.
                                         co_return;
                                     }});
        // This dialog fails without ever suspending, so the notifier is ready again when the call
        // returns, and the second call needs no wait.
        failing.contactSupport();
        failing.contactSupport();
        QCOMPARE(failures, 2);
    }

    // The whole way with the real dialog: failed screen, contact button, report, mail address.
    // Clipboard and desktop alone are replaced, and the test keeps its own pointers to them to
    // read what arrived.
    void contactSupportOverTheFailedScreen()
    {
        m_server->failNext(QStringLiteral("/media-tools/linux-x64/v2/manifest.json"), {404});
        QQuickView view;
        auto clipboard = std::make_shared<KeptClipboard>();
        auto desktop = std::make_shared<OpeningDesktop>();
        ContactSupportModel::Parts mail{QStringLiteral("support@korvel.app"), clipboard, desktop};
        // The dialog's messages to the user go nowhere here.
        mail.success = [](const QString&) {};
        mail.info = [](const QString&, std::chrono::milliseconds) {};
        // The root object is looked up when the button is pressed. At this point the view has
        // loaded nothing, so it could not be captured in advance; the mail parts are copied for
        // each dialog.
        auto contact = [&view, mail](SupportReport report, QString subject) {
            return ContactSupportDialog::show(view.rootObject(), std::move(report), mail, std::nullopt, std::move(subject));
        };
        BinarySetupNotifier setup({m_manager, nullptr, m_timers, {}, [] { return true; }, contact, {}, installation});
        QCoro::waitFor(setup.start());
        show(view, QStringLiteral("BinarySetupScreen.qml"), {{QStringLiteral("setup"), QVariant::fromValue<QObject*>(&setup)}},
             QStringLiteral("binary-setup-failed"));
        // Larger than the 720 by 560 that show() sets; the picture of the dialog is taken at this
        // size.
        view.resize(960, 720);
        auto* button = view.rootObject()->findChild<QObject*>(QStringLiteral("binary-setup-contact-support"));
        // Sends the button's signal by name, so the test depends on neither pointer position nor
        // layout.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QObject* dialog = nullptr;
        // Searched from the window's content item, as the dialog is not looked for among the
        // screen's own children. It appears only once the report is ready, hence the retries.
        QTRY_VERIFY((dialog = view.contentItem()->findChild<QObject*>(QStringLiteral("contact-support-dialog"))));
        // Waiting for opened keeps the grab from catching the dialog halfway through its opening.
        QTRY_VERIFY(dialog->property("opened").toBool());
        const QImage image = view.grabWindow();
        QVERIFY(image.save(screenshotFolder() + QStringLiteral("/contact-support-dialog.png")));
        const QString report = view.contentItem()->findChild<QObject*>(QStringLiteral("contact-support-report"))->property("text").toString();
        // Names are padded to a column: the six letters of "yt-dlp" are followed by four blanks.
        QVERIFY2(report.contains(QStringLiteral("yt-dlp    MISSING")), qPrintable(report));

        // The user's words come first in the mail, with the diagnostics below them after an empty
        // line.
        view.contentItem()->findChild<QObject*>(QStringLiteral("contact-support-description"))->setProperty("text", QStringLiteral("Setup"));
        QVERIFY(QMetaObject::invokeMethod(view.contentItem()->findChild<QObject*>(QStringLiteral("contact-support-open-mail")), "clicked"));
        QTRY_COMPARE(desktop->opened.size(), 1);
        // The body is percent-encoded, with %0A for a line break and %3A for a colon. The
        // comparison stops after the app version, so later lines of the diagnostics may change
        // without touching this test.
        QVERIFY2(desktop->opened.first().startsWith(
                     QStringLiteral("mailto:support@korvel.app?subject=Korvel%3A%20The%20media%20tools%20could%20not%20be%20installed.&body=Setup%0A%0A---%20Korvel%20diagnostics%20---%0AApp%3A%20%20%20%20%20%202.4.1")),
                 qPrintable(desktop->opened.first()));
        // The same text goes to the clipboard unencoded, and it is there by the time the mail
        // address is opened.
        QVERIFY(clipboard->text.startsWith(QStringLiteral("Setup\n\n--- Korvel diagnostics ---\n")));
        // The dialog object has to be gone, not merely hidden, which may take some turns of the
        // loop.
        QTRY_VERIFY(!view.contentItem()->findChild<QObject*>(QStringLiteral("contact-support-dialog")));
    }

    void bridgeFailureScreen()
    {
        QQuickView view;
        // One long sentence and twelve lines of 40 letters: far more than the details box can show
        // at once.
        const QString failure = QStringLiteral("NativeBridgeMismatch: the engine library belongs to another build of this app "
                                               "(engine bridge 0123456789ab, app bridge ba9876543210). The installation is "
                                               "incomplete.\n")
            + QString(40, QLatin1Char('x')).repeated(1).append(QStringLiteral("\n")).repeated(12);
        show(view, QStringLiteral("NativeBridgeFailureScreen.qml"), {{QStringLiteral("failureText"), failure}},
             QStringLiteral("native-bridge-failure"));
        QVERIFY(view.rootObject());
        auto* details = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("native-bridge-failure-details"));
        QVERIFY(details);
        // The box keeps its height however long the text is, so the buttons are not pushed off the
        // screen.
        QCOMPARE(details->height(), 120.0);
        // With no more than a failure text given, the update button stays hidden.
        QVERIFY(!view.rootObject()->findChild<QQuickItem*>(QStringLiteral("native-bridge-failure-update"))->isVisible());

        // The copy menu takes the whole text when nothing is selected.
        QGuiApplication::clipboard()->clear();
        auto* copy = view.rootObject()->findChild<QObject*>(QStringLiteral("native-bridge-failure-copy"));
        QVERIFY(copy);
        QVERIFY(QMetaObject::invokeMethod(copy, "triggered"));
        // Compared in full, final line break included. The clipboard was emptied before, so text
        // left by something else cannot pass for the copy.
        QCOMPARE(QGuiApplication::clipboard()->text(), failure);
    }
};

KORVEL_TEST_CLASS(BinarySetupScreenTest);
#include "tst_binary_setup_screen.moc"
