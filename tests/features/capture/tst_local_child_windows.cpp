/*
 * Tests child windows that live in the same process as the main window, and the channel between
 * their two ends. A call on one end reaches the other's handler on a later turn of the event loop,
 * and its answer comes back to the waiting caller. The larger test puts the real host window on
 * one end and the popup's real state machine on the other, joined by an opener registered for the
 * window type. Previews and results then travel from host to popup and clicks travel back, all
 * through the same LocalChildWindows object.
 */
#include "core/utils/process/latch.h"
#include "features/capture/domain/floating_window_launch.h"
#include "features/capture/presentation/desktop_multi_window_floating_window.h"
#include "features/capture/presentation/floating_capture_home_state.h"
#include "features/capture/presentation/local_child_windows.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Stands for the same window from both sides: the handle the main side shows and hides, and the
// window the popup itself controls. Both write into a list owned by the caller, which must outlive
// them.
class WindowSteps final : public ChildWindowHandle, public PopupOwnWindow {
public:
    explicit WindowSteps(QStringList& steps)
        : m_steps(steps) {}
    QCoro::Task<> show() override {
        m_steps << QStringLiteral("show");
        co_return;
    }
    QCoro::Task<> hide() override {
        m_steps << QStringLiteral("hide");
        co_return;
    }
    // Finishes without a step, so the list holds shows and hides alone.
    QCoro::Task<> applyPlacement(QList<QRectF>) override { co_return; }

private:
    QStringList& m_steps;
};

// Opens the popup's state machine as the child engine would, over the
// child's end of the capture channel.
class PopupOpener final : public ChildWindowOpener {
public:
    // The clock and timers must be set before a window is opened, since open() passes them to the
    // popup.
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ManualTimerSource> timers;
    // Kept here, not in the returned handle, so the test can inspect the popup's state. Opening
    // again would replace it.
    std::unique_ptr<FloatingCaptureHomeState> popup;
    QStringList steps;

    QCoro::Task<std::unique_ptr<ChildWindowHandle>>
    open(qint64, QString argumentText, std::shared_ptr<LocalChildWindows> windows) override {
        // The text must parse as launch arguments, because the result is used unchecked below. The
        // host writes such a text when it spawns.
        const std::optional<Json> launch = parseFloatingWindowLaunchArgs(argumentText);
        popup = std::make_unique<FloatingCaptureHomeState>(
            PopupPreview::fromJson((*launch)["initialPreview"]), std::nullopt,
            FloatingCaptureHomeState::Parts{windows->childChannel(QString(kFloatingCaptureChannel)),
                                            std::make_shared<WindowSteps>(steps),
                                            {},
                                            clock,
                                            timers});
        // Started before the handle is returned. The host's spawn() waits for the popup to report
        // itself, and the popup can do so once it runs on its end of the channel.
        popup->start();
        // A second object over the same list, so steps from the handle and from the popup's own
        // window end up together.
        co_return std::make_unique<WindowSteps>(steps);
    }
};

// Nothing to avoid and no output summary, so the host works from the preview and the locale alone.
struct NothingAround final : CapturePopupSurroundings {
    std::optional<QRectF> avoidRect() const override { return std::nullopt; }
    std::optional<Json> outputSummary() const override { return std::nullopt; }
    QString localeCode() const override { return QStringLiteral("en"); }
};

VideoPreview childPreviewOf(const QString& url) {
    VideoPreview preview;
    preview.rawUrl = url;
    return preview;
}

} // namespace

class TstLocalChildWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void callsCrossOnTheNextTurnOfTheLoop() {
        auto windows = std::make_shared<LocalChildWindows>();
        const auto main = windows->channel(QStringLiteral("c"));
        const auto child = windows->childChannel(QStringLiteral("c"));
        bool heard = false;
        // The answer repeats the method and argument, which lets the test see both after they
        // crossed.
        child->setHandler([&heard](QString method, Json argument) -> QCoro::Task<Json> {
            heard = true;
            Json answer = Json::object();
            answer["method"] = method.toStdString();
            answer["echo"] = argument;
            co_return answer;
        });
        auto calling = main->invoke(QStringLiteral("ping"), Json::parse(R"({"a":[1,2.5,"x"]})"));
        // Invoking must not run the handler inside the call. It runs once waitTask() turns the
        // event loop.
        QVERIFY(!heard);
        const Json answer = waitTask(std::move(calling));
        QCOMPARE(jsonString(answer["method"]), QStringLiteral("ping"));
        // A list holding an integer, a fraction and a string arrives unchanged in both directions.
        QCOMPARE(answer["echo"], Json::parse(R"({"a":[1,2.5,"x"]})"));

        child->clearHandler();
        try {
            // With the handler removed the call must fail with a code rather than wait for an
            // answer that can't come.
            waitTask(main->invoke(QStringLiteral("ping"), Json()));
            QFAIL("a call without a handler answered");
        } catch (const WindowChannelError& error) {
            QCOMPARE(error.code(), QStringLiteral("CHANNEL_UNREGISTERED"));
        }
    }

    void aWindowTypeWithoutOpenerIsRefused() {
        auto windows = std::make_shared<LocalChildWindows>();
        // No opener is registered for the type, so create() fails, and the refused window must not
        // remain in the list.
        QVERIFY(failureOf(windows->create(QStringLiteral("{}"), QStringLiteral("floating_capture"))));
        QVERIFY(windows->windows().isEmpty());
    }

    // The host and the popup's state machine on the two ends of one channel.
    void theHostDrivesThePopupAndHearsIt() {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto windows = std::make_shared<LocalChildWindows>();
        auto opener = std::make_shared<PopupOpener>();
        opener->clock = clock;
        opener->timers = timers;
        windows->registerOpener(QString(kFloatingCaptureWindowType), opener);
        // The host and the popup share one clock and one set of timers, so neither side can run
        // ahead of the other.
        DesktopMultiWindowFloatingWindow host(windows, std::make_shared<NothingAround>(), clock, timers);
        std::vector<FloatingWindowEvent> events;
        QObject::connect(&host, &FloatingWindow::eventArrived,
                         [&events](const FloatingWindowEvent& event) { events.push_back(event); });

        waitTask(host.spawn(childPreviewOf(QStringLiteral("https://youtu.be/a"))));
        QCOMPARE(windows->windows().size(), 1);
        waitTask(host.show());
        waitTask(host.pushQueue(childPreviewOf(QStringLiteral("https://youtu.be/b"))));
        // One preview came with the launch arguments and the second through pushQueue, both held
        // by the same popup.
        QCOMPARE(opener->popup->previews().size(), 2);

        waitTask(opener->popup->emitDownload());
        // The click crosses the channel through the event loop, so it may arrive after
        // emitDownload() has finished.
        QTRY_COMPARE(events.size(), size_t(1));
        const auto click = std::get<DownloadClicked>(events.front());
        // The second preview's URL: the pushed one has become the selected one.
        QCOMPARE(click.url, QStringLiteral("https://youtu.be/b"));
        // Hands back the operation id and URL taken from the click, which tie the result to that
        // preview.
        waitTask(host.setActionResult(PopupActionResult::startedWith(QStringLiteral("b.mp4"), std::nullopt,
                                                                     click.operationId, click.url)));
        QCOMPARE(opener->popup->selectedState().phase, PopupPhase::resultStarted);
        QVERIFY(host.isVisible());

        // A second host, as after the main window's engine restarted, adopts it.
        DesktopMultiWindowFloatingWindow next(windows, std::make_shared<NothingAround>(), clock, timers);
        // The new host finds the open window by its launch text. The count stays at one, and the
        // popup selects the new preview.
        waitTask(next.spawn(childPreviewOf(QStringLiteral("https://youtu.be/c"))));
        QCOMPARE(windows->windows().size(), 1);
        QCOMPARE(opener->popup->selected().url, QStringLiteral("https://youtu.be/c"));
    }
};

KORVEL_TEST_CLASS(TstLocalChildWindows);
#include "tst_local_child_windows.moc"
