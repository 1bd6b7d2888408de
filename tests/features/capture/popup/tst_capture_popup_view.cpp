/*
 * Opens the real capture popup through its host, presses its buttons as a person would, and checks
 * both what it shows and which events come back. A test builds a PopupFixture, opens the window
 * with showFirst, finds items by name and reads the host's events from the fixture's list.
 * Outcomes travel the other way, from the test through the host into the popup. Much of this
 * settles only while the event loop runs, so changes are polled for with the QTRY macros, and many
 * states are also saved as pictures.
 */
#include "features/capture/domain/capture_output_summary.h"
#include "features/capture/domain/capture_stores.h"
#include "features/capture/domain/floating_window_launch.h"
#include "features/capture/presentation/popup/floating_capture_window_opener.h"
#include "features/capture/presentation/desktop_multi_window_floating_window.h"
#include "features/capture/presentation/local_child_windows.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Empty until the first write. Each PopupFixture makes its own, so a position stored in one test
// cannot move the popup of the next.
class MemoryPositions final : public WindowPositionStore {
public:
    std::optional<WindowPosition> saved;
    QCoro::Task<std::optional<WindowPosition>> read() override { co_return saved; }
    QCoro::Task<> write(WindowPosition position) override {
        saved = position;
        co_return;
    }
};

// The uploader and platform are the same for every preview; tests tell them apart by URL and
// title. Only the queue test passes a type other than video.
VideoPreview previewOf(const QString& url, const QString& title, UrlType type = UrlType::video) {
    VideoPreview preview;
    preview.rawUrl = url;
    preview.title = title;
    preview.uploader = QStringLiteral("Loopback Channel");
    preview.platform = VideoPlatform::youtube;
    preview.urlType = type;
    return preview;
}

// Finds the popup by the end of its title, searching all top-level windows of the program, and
// gives null when none matches. It returns the first match, so a popup left over from an earlier
// test could be mistaken for the new one.
QQuickWindow* popupWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window);
            quick && quick->title().endsWith(u" Floating Capture"))
            return quick;
    return nullptr;
}

// Answers what the popup asks of its surroundings from two plain members. Both are read at each
// call, so a change made by a test counts from the next question on. There is no rectangle to
// avoid.
struct SummaryOnly final : CapturePopupSurroundings {
    std::optional<Json> summary;
    std::optional<QRectF> avoidRect() const override { return std::nullopt; }
    std::optional<Json> outputSummary() const override { return summary; }
    QString localeCode() const override { return locale; }
    QString locale = QStringLiteral("en");
};

// The main window's host over the real popup: its own engine, view and
// state machine, as the running application opens it.
struct PopupFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<LocalChildWindows> windows = std::make_shared<LocalChildWindows>();
    std::shared_ptr<SummaryOnly> surroundings = std::make_shared<SummaryOnly>();
    // A shorthand into the surroundings object, which therefore has to be declared first. Tests
    // that need an output line set it before showFirst.
    std::optional<Json>& summary = surroundings->summary;
    std::unique_ptr<DesktopMultiWindowFloatingWindow> host;
    std::vector<FloatingWindowEvent> events;

    explicit PopupFixture(const QString& locale = QStringLiteral("en")) {
        // The opener is registered under the window type before the host is built, so the type is
        // known by the first spawn. It gets the same clock and timers as the host, which keeps
        // both sides on one manual time.
        windows->registerOpener(
            QString(kFloatingCaptureWindowType),
            std::make_shared<FloatingCaptureWindowOpener>(
                FloatingCaptureWindowOpener::Parts{clock, timers, std::make_shared<MemoryPositions>()}));
        host = std::make_unique<DesktopMultiWindowFloatingWindow>(windows, surroundings, clock, timers);
        // The host already holds this same object, but localeCode reads the member when asked, so
        // setting it here, ahead of any spawn, is early enough.
        surroundings->locale = locale;
        QObject::connect(host.get(), &FloatingWindow::eventArrived,
                         [this](const FloatingWindowEvent& event) { events.push_back(event); });
    }
    ~PopupFixture() {
        // Waits for the dispose to finish while the members are still alive, since they are
        // destroyed only after this body. An event raised meanwhile can still be stored in events.
        waitTask(host->dispose());
        for (const auto& window : windows->windows())
            windows->forget(window.id);
    }
    // Spawns before it shows, and waits for each step. The result is null when no popup window is
    // found, so callers check it first. The wait for exposure is there because clicks and grabbed
    // pictures need a window that is really on screen.
    QQuickWindow* showFirst(const VideoPreview& preview) {
        waitTask(host->spawn(preview));
        waitTask(host->show());
        QQuickWindow* window = popupWindow();
        if (window)
            QTest::qWaitForWindowExposed(window);
        return window;
    }
    // Returns once the host has finished its call. The popup may redraw later, so the checks that
    // follow poll for the new row.
    void result(PopupActionResult result) {
        waitTask(host->setActionResult(std::move(result)));
    }
};

QQuickItem* item(QQuickWindow* window, const QString& name) {
    return findItem(window->contentItem(), name);
}

// A press where a person would press: at the item's centre, so a disabled
// button or a covered one does not answer.
void press(QQuickWindow* window, QQuickItem* target) {
    // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test runs on to its next line.
    QVERIFY(target);
    // Works in scene coordinates, which are the window's own. An unscaled item of 100 by 40 with
    // its corner at (20, 300) has its centre at (50, 20), which maps to (70, 320).
    QTest::mouseClick(window, Qt::LeftButton, {},
                      target->mapToScene(target->boundingRect().center()).toPoint());
}

// With KORVEL_BIN_DIR set to /b/bin, the name idle is saved as
// /b/bin/../tests/roads-shots/capture_popup/idle.png. A later picture of the same name replaces
// it, so names must differ between tests and data rows.
void shot(QQuickWindow* window, const QString& name) {
    const QString folder =
        qEnvironmentVariable("KORVEL_BIN_DIR") + QStringLiteral("/../tests/roads-shots/capture_popup");
    QDir().mkpath(folder);
    // The picture is taken once the scene has drawn what the test last changed.
    QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
    // Asks for a frame even when nothing changed; without it a still scene might swap none and the
    // wait would run out after five seconds. The spy is made first so that this frame cannot be
    // missed.
    window->update();
    QVERIFY(drawn.wait(5000));
    QVERIFY(window->grabWindow().save(folder + u'/' + name + QStringLiteral(".png")));
}

// A missing item gives a null string instead of a crash, so QTRY_COMPARE can keep polling until
// the item exists.
QString textOf(QQuickWindow* window, const QString& name) {
    QQuickItem* found = item(window, name);
    return found ? found->property("text").toString() : QString();
}

// The texts are the same for every kind, so a difference in the popup comes from kind alone.
// chooseLabel is the text the ask test expects on the primary button.
CaptureOutputSummary summaryOf(CaptureOutputKind kind) {
    CaptureOutputSummary summary;
    summary.fallback = {QStringLiteral("MP4 · 1080p"), QStringLiteral("H.264 · Downloads"), kind};
    summary.chooseLabel = QStringLiteral("Choose format");
    return summary;
}

} // namespace

class TstCapturePopupView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one download through idle, pending, started and completed, in that order, within a
    // single popup. Each stage needs the one before it, and the operation id from the click ties
    // the results to it.
    void aVideoIsDownloadedFromThePopupToItsSavedRow() {
        PopupFixture f;
        f.summary = summaryOf(CaptureOutputKind::video).toWire();
        QQuickWindow* window = f.showFirst(previewOf(QStringLiteral("https://youtu.be/aaaaaaaaaaa"),
                                                     QStringLiteral("A clip <img src=x> from loopback")));
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(300, 420));
        QVERIFY(window->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(textOf(window, QStringLiteral("capture_popup_title")),
                 QStringLiteral("A clip <img src=x> from loopback"));
        // The text property returns the raw string whatever the format, so the comparison above
        // would pass even if the tag were rendered. Only the format shows that a title with markup
        // in it is drawn as plain letters.
        QCOMPARE(item(window, QStringLiteral("capture_popup_title"))->property("textFormat").toInt(),
                 int(Qt::PlainText));
        QVERIFY(item(window, QStringLiteral("popup-output-card"))->isVisible());
        QQuickItem* primary = item(window, QStringLiteral("capture_popup_primary"));
        QCOMPARE(primary->property("label").toString(), QStringLiteral("Download now"));
        shot(window, QStringLiteral("idle"));

        press(window, primary);
        QTRY_VERIFY(!f.events.empty());
        const auto* clicked = std::get_if<DownloadClicked>(&f.events.back());
        QVERIFY(clicked);
        QCOMPARE(clicked->url, QStringLiteral("https://youtu.be/aaaaaaaaaaa"));
        QVERIFY(clicked->operationId);
        // While the download is pending, the primary button and snooze are off, so a second press
        // cannot start it again. Close stays on, so the popup can still be dismissed.
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_working"))->isVisible());
        QVERIFY(!primary->isEnabled());
        QVERIFY(!item(window, QStringLiteral("capture_popup_snooze"))->isEnabled());
        QVERIFY(item(window, QStringLiteral("capture_popup_close"))->isEnabled());
        shot(window, QStringLiteral("pending"));

        const QString source = QStringLiteral("https://youtu.be/aaaaaaaaaaa");
        // The second text is two spaces, and the recode notice is expected to stay hidden: a blank
        // notice counts as none.
        f.result(PopupActionResult::startedWith(QStringLiteral("A clip.mp4"), QStringLiteral("  "),
                                                clicked->operationId, source));
        // The row may not exist yet. The first poll waits for the item, so the second does not
        // call isVisible on null.
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_result_started")));
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_result_started"))->isVisible());
        QVERIFY(!item(window, QStringLiteral("capture_popup_recode_notice"))->isVisible());
        shot(window, QStringLiteral("started"));

        f.result(PopupActionResult::completedWith(
            QStringLiteral("A clip.mp4"), QStringLiteral("/tmp/d/A clip.mp4"), clicked->operationId, source));
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_result_completed")));
        shot(window, QStringLiteral("completed"));
        press(window, item(window, QStringLiteral("capture_popup_play")));
        // The last event is still the earlier DownloadClicked until the new one arrives, so the
        // type is polled for; a check that events is not empty would pass at once.
        QTRY_VERIFY(std::holds_alternative<PlayFileClicked>(f.events.back()));
        QCOMPARE(std::get<PlayFileClicked>(f.events.back()).path, QStringLiteral("/tmp/d/A clip.mp4"));
    }

    void aFailureAndASignInShowTheirRows_data() {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("failed") << false;
        QTest::newRow("sign-in") << true;
    }
    // Runs once per row above. Both rows begin with the same press and differ in the result sent
    // back, the row that appears, and the label and event of its button.
    void aFailureAndASignInShowTheirRows() {
        QFETCH(bool, signIn);
        PopupFixture f;
        QQuickWindow* window =
            f.showFirst(previewOf(QStringLiteral("https://youtu.be/bbbbbbbbbbb"), QStringLiteral("B")));
        QVERIFY(window);
        press(window, item(window, QStringLiteral("capture_popup_primary")));
        QTRY_VERIFY(!f.events.empty());
        // std::get throws if the last event is of another type, which ends the row here instead of
        // sending on a wrong id.
        const auto id = std::get<DownloadClicked>(f.events.back()).operationId;
        const QString source = QStringLiteral("https://youtu.be/bbbbbbbbbbb");
        f.result(signIn ? PopupActionResult::authRequiredFor(id, source)
                        : PopupActionResult::failedWith(
                              QStringLiteral("Video unavailable. This one is gone for good "
                                             "and the message runs on for three lines."),
                              QStringLiteral("notFound"), id, source));
        const QString row = signIn ? QStringLiteral("capture_popup_result_authRequired")
                                   : QStringLiteral("capture_popup_result_failed");
        QTRY_VERIFY(item(window, row));
        QCOMPARE(item(window, QStringLiteral("capture_popup_result_open"))->property("label").toString(),
                 signIn ? QStringLiteral("Open in Korvel") : QStringLiteral("Open Korvel for details"));
        shot(window, signIn ? QStringLiteral("auth-required") : QStringLiteral("failed"));
        // One button name serves both rows. After a sign-in request it reports OpenInAppClicked,
        // after a failure the same MenuOpenAppRequested event that carries no outcome of its own.
        press(window, item(window, QStringLiteral("capture_popup_result_open")));
        if (signIn) {
            QTRY_VERIFY(std::holds_alternative<OpenInAppClicked>(f.events.back()));
        } else {
            QTRY_VERIFY(std::holds_alternative<MenuOpenAppRequested>(f.events.back()));
        }
    }

    void aSecondLinkQueuesAndIsSelectedFromTheStrip() {
        PopupFixture f;
        QQuickWindow* window =
            f.showFirst(previewOf(QStringLiteral("https://youtu.be/ccccccccccc"), QStringLiteral("C")));
        QVERIFY(window);
        QVERIFY(!item(window, QStringLiteral("capture_popup_queue"))->isVisible());
        // The popup is already spawned, so the second link goes through showPreview. It joins the
        // end of the queue and becomes the selected one, hence 2 of 2.
        waitTask(f.host->showPreview(previewOf(QStringLiteral("https://www.youtube.com/playlist?list=PL1"),
                                               QStringLiteral("A list"), UrlType::playlist)));
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_queue"))->isVisible());
        QTRY_COMPARE(textOf(window, QStringLiteral("capture_popup_queue_position")),
                     QStringLiteral("2 of 2"));
        // A playlist is opened in the application, never downloaded from here.
        QCOMPARE(item(window, QStringLiteral("capture_popup_primary"))->property("label").toString(),
                 QStringLiteral("Open in Korvel"));
        QVERIFY(!item(window, QStringLiteral("capture_popup_more_options"))->isVisible());
        shot(window, QStringLiteral("queue-2-of-2"));
        // Item names count from 0 and the position text from 1, so queue_item_0 brings up 1 of 2.
        // The primary button then has to return to the video's label.
        press(window, item(window, QStringLiteral("capture_popup_queue_item_0")));
        QTRY_COMPARE(textOf(window, QStringLiteral("capture_popup_queue_position")),
                     QStringLiteral("1 of 2"));
        QCOMPARE(item(window, QStringLiteral("capture_popup_primary"))->property("label").toString(),
                 QStringLiteral("Download now"));
    }

    void anAskLineOffersTheChoiceInPlaceOfTheDownload() {
        PopupFixture f;
        f.summary = summaryOf(CaptureOutputKind::ask).toWire();
        QQuickWindow* window =
            f.showFirst(previewOf(QStringLiteral("https://youtu.be/ddddddddddd"), QStringLiteral("D")));
        QVERIFY(window);
        QQuickItem* primary = item(window, QStringLiteral("capture_popup_primary"));
        QCOMPARE(primary->property("label").toString(), QStringLiteral("Choose format"));
        QCOMPARE(primary->property("glyph").toString(), QStringLiteral("tune"));
        QVERIFY(!item(window, QStringLiteral("capture_popup_more_options"))->isVisible());
        press(window, primary);
        QTRY_VERIFY(!f.events.empty());
        // An ask line sends the same event type as a direct download. Only directDownload being
        // false tells the receiver to offer the choice first.
        QVERIFY(!std::get<DownloadClicked>(f.events.back()).directDownload);
    }

    void aSnoozeChosenFromItsMenuReachesTheMainWindow() {
        PopupFixture f;
        QQuickWindow* window =
            f.showFirst(previewOf(QStringLiteral("https://youtu.be/eeeeeeeeeee"), QStringLiteral("E")));
        QVERIFY(window);
        press(window, item(window, QStringLiteral("capture_popup_snooze")));
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_snooze_3")));
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_snooze_3"))->isVisible());
        shot(window, QStringLiteral("snooze-menu"));
        // Raises the entry's signal by name instead of clicking it, so this covers what the entry
        // does, not whether the mouse can hit it. invokeMethod returns false if no such signal
        // exists, which fails the test. Entry 3 stands for one day.
        QVERIFY(
            QMetaObject::invokeMethod(item(window, QStringLiteral("capture_popup_snooze_3")), "triggered"));
        QTRY_VERIFY(!f.events.empty());
        QCOMPARE(std::get<SnoozeSelected>(f.events.back()).duration, SnoozeDuration::oneDay);
    }

    void theHeaderOpensTheSettingsAndDismisses() {
        PopupFixture f;
        QQuickWindow* window =
            f.showFirst(previewOf(QStringLiteral("https://youtu.be/ggggggggggg"), QStringLiteral("G")));
        QVERIFY(window);
        press(window, item(window, QStringLiteral("capture_popup_menu_button")));
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_menu_settings")));
        QTRY_VERIFY(item(window, QStringLiteral("capture_popup_menu_settings"))->isVisible());
        QVERIFY(QMetaObject::invokeMethod(item(window, QStringLiteral("capture_popup_menu_settings")),
                                          "triggered"));
        QTRY_VERIFY(!f.events.empty());
        // Needs no polling: events was empty before this press, so the first arrival is already
        // the last.
        QVERIFY(std::holds_alternative<MenuOpenSettingsRequested>(f.events.back()));
        press(window, item(window, QStringLiteral("capture_popup_close")));
        QTRY_VERIFY(std::holds_alternative<PopupDismissed>(f.events.back()));
        QCOMPARE(std::get<PopupDismissed>(f.events.back()).url,
                 QStringLiteral("https://youtu.be/ggggggggggg"));
        // The window is hidden some time after the event. The same pointer is read here, so
        // dismissing has to hide the window and keep the object alive.
        QTRY_VERIFY(!window->isVisible());
    }

    void arabicMirrorsThePopup() {
        PopupFixture f(QStringLiteral("ar"));
        QQuickWindow* window = f.showFirst(previewOf(QStringLiteral("https://youtu.be/fffffffffff"),
                                                     QStringLiteral("مقطع من الخادم المحلي")));
        QVERIFY(window);
        QQuickItem* close = item(window, QStringLiteral("capture_popup_close"));
        // The popup is 300 wide, so a left edge below 150 puts the close button in the left half,
        // where a mirrored header places it.
        QVERIFY(close->mapToScene(QPointF()).x() < 150);
        // The translated label shows that the locale given to the fixture has reached the popup's
        // own engine, not just its layout direction.
        QCOMPARE(item(window, QStringLiteral("capture_popup_primary"))->property("label").toString(),
                 QStringLiteral("التنزيل الآن"));
        shot(window, QStringLiteral("arabic"));
    }
};

// The moc include has to follow the class, because it defines the meta-object of a Q_OBJECT class
// declared in a source file.
KORVEL_TEST_CLASS(TstCapturePopupView);
#include "tst_capture_popup_view.moc"
