/*
 * Tests the popup's end of the channel: a FloatingCaptureHomeState is joined to a second
 * ChannelEnd that plays the main window. Commands such as showPreview, pushQueue and
 * setActionResult go in through that end. What the popup reports comes back as method names in
 * heard and JSON in arguments, and its own hiding, showing and placing is logged in steps. The
 * countdown that closes the popup runs on manual timers, so a test decides when it ends.
 */
#include "channel_pair.h"
#include "features/capture/domain/popup_action_result_json.h"
#include "features/capture/presentation/floating_capture_home_state.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

const QString kA = QStringLiteral("https://youtu.be/a");

class OwnWindowRecorder final : public PopupOwnWindow {
public:
    QStringList steps;
    // These methods finish without suspending, so steps keeps the order of the calls.
    QCoro::Task<> hide() override {
        steps << QStringLiteral("hide");
        co_return;
    }
    QCoro::Task<> show() override {
        steps << QStringLiteral("show");
        co_return;
    }
    QCoro::Task<> applyPlacement(QList<QRectF> avoid) override {
        steps << QStringLiteral("place %1").arg(avoid.size());
        co_return;
    }
};

// Two fields are enough for a preview here; rawUrl is read back as the preview's url.
Json previewJson(const QString& url) {
    Json json = Json::object();
    json["rawUrl"] = url.toStdString();
    json["platform"] = "youtube";
    return json;
}

// Member order matters: state is built from the clock, timers, channel end and window above it,
// and is destroyed before them and before the lists that the host handler writes to.
struct PopupFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<ChannelEnd> popupEnd = std::make_shared<ChannelEnd>();
    ChannelEnd hostEnd;
    std::shared_ptr<OwnWindowRecorder> window = std::make_shared<OwnWindowRecorder>();
    // What the main window heard, one line a call.
    QStringList heard;
    std::vector<Json> arguments;
    bool hostFails = false;
    FloatingCaptureHomeState state{PopupPreview::fromJson(previewJson(kA)), std::nullopt,
                                   FloatingCaptureHomeState::Parts{popupEnd, window,
                                                                   {QStringLiteral("not confirmed"),
                                                                    QStringLiteral("download not confirmed")},
                                                                   clock, timers}};

    // The ends must be joined and the handler set before start(), which sends popupReady; that is
    // why popupReady is the first entry in heard. The handler captures this, so a fixture must
    // stay where it was built.
    PopupFixture() {
        ChannelEnd::join(*popupEnd, hostEnd);
        hostEnd.setHandler([this](QString method, Json argument) -> QCoro::Task<Json> { return hear(method, argument); });
        state.start();
    }
    QCoro::Task<Json> hear(QString method, Json argument) {
        heard << method;
        arguments.push_back(argument);
        // Thrown after recording, so a failed call still counts as heard.
        if (hostFails)
            throw std::runtime_error("the main window did not answer");
        co_return Json();
    }
    Json command(const QString& method, const Json& argument = Json()) {
        return waitTask(hostEnd.invoke(method, argument));
    }
    void result(const PopupActionResult& result) { command(QStringLiteral("setActionResult"), popupActionResultToJson(result)); }
    // The optional is read unchecked, so call this while an operation is active, after
    // emitDownload().
    QString operationId() const { return *state.selectedState().activeOperationId; }
};

} // namespace

class TstFloatingCaptureHomeState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anUntouchedPopupClosesAfterThirtySeconds() {
        PopupFixture f;
        QCOMPARE(f.heard, QStringList{QStringLiteral("popupReady")});
        QCOMPARE(f.command(QStringLiteral("isPopupReady")), Json(true));
        QCOMPARE(*f.state.countdownProgress(), 1.0);
        // 29.9 s is 100 ms short of the limit. Running out of time hides the popup and reports it,
        // but the item is not marked dismissed, unlike one closed by its result.
        f.timers->advance(29'900ms);
        QVERIFY(f.window->steps.isEmpty());
        f.timers->advance(100ms);
        QCOMPARE(f.window->steps, QStringList{QStringLiteral("hide")});
        QCOMPARE(f.heard.last(), QStringLiteral("onPopupAutoHidden"));
        QVERIFY(!f.state.selectedState().dismissed);
    }

    void hoverFreezesTheCountdownAndLeavingResumesIt() {
        PopupFixture f;
        f.timers->advance(12s);
        f.state.onHoverEnter();
        // 12 of 30 s are used, so 18 / 30 = 0.6 is left. It stays at 0.6 through 100 s of
        // hovering, and after leaving, the popup lasts the remaining 17.9 + 0.1 s.
        QCOMPARE(*f.state.countdownProgress(), 0.6);
        f.timers->advance(100s);
        QVERIFY(f.window->steps.isEmpty());
        QCOMPARE(*f.state.countdownProgress(), 0.6);
        f.state.onHoverExit();
        QCOMPARE(*f.state.countdownProgress(), 0.6);
        f.timers->advance(17'900ms);
        QVERIFY(f.window->steps.isEmpty());
        f.timers->advance(100ms);
        QCOMPARE(f.window->steps, QStringList{QStringLiteral("hide")});
    }

    void anOpenMenuStopsTheCountdownAndClosingRestartsIt() {
        PopupFixture f;
        f.timers->advance(20s);
        f.state.onMenuActivity(true);
        // An open menu removes the countdown altogether, and closing it starts a full 30 s;
        // carrying on from 20 s would have hidden the popup 10 s later.
        QVERIFY(!f.state.countdownProgress());
        f.timers->advance(60s);
        f.state.onMenuActivity(false);
        f.timers->advance(29s);
        QVERIFY(f.window->steps.isEmpty());
        f.timers->advance(1s);
        QCOMPARE(f.window->steps, QStringList{QStringLiteral("hide")});
    }

    void aDownloadRunsToItsResult() {
        PopupFixture f;
        waitTask(f.state.emitDownload());
        QCOMPARE(f.heard.last(), QStringLiteral("onDownloadClicked"));
        const Json& sent = f.arguments.back();
        QCOMPARE(jsonString(sent["url"]), kA);
        QCOMPARE(sent["directDownload"], Json(true));
        // The operation id is the clock's tick count followed by -1 for this first download.
        QCOMPARE(jsonString(sent["operationId"]),
                 QString::number(f.clock->now().time_since_epoch().count()) + QStringLiteral("-1"));
        QVERIFY(f.state.actionLocked());
        waitTask(f.state.emitDownload());
        QCOMPARE(f.heard.count(QStringLiteral("onDownloadClicked")), 1);
        // Nothing closes the popup while the download runs.
        f.timers->advance(10min);
        QVERIFY(f.window->steps.isEmpty());

        const QString id = f.operationId();
        // Results are matched by operation id and do not go back: a second start for the same id
        // is ignored and a.mp4 stays, 9-9 is not this item's operation, and after the matching
        // completion a late failure changes nothing.
        f.result(PopupActionResult::startedWith(QStringLiteral("a.mp4"), std::nullopt, id, kA));
        QCOMPARE(f.state.selectedState().phase, PopupPhase::resultStarted);
        QVERIFY(f.state.showResultBanner());
        f.result(PopupActionResult::startedWith(QStringLiteral("other.mp4"), std::nullopt, id, kA));
        QCOMPARE(f.state.selectedState().actionResult->filename, QStringLiteral("a.mp4"));
        f.result(PopupActionResult::completedWith(QStringLiteral("a.mp4"), QStringLiteral("/m/a.mp4"), QStringLiteral("9-9"), kA));
        QCOMPARE(f.state.selectedState().phase, PopupPhase::resultStarted);
        f.result(PopupActionResult::completedWith(QStringLiteral("a.mp4"), QStringLiteral("/m/a.mp4"), id, kA));
        QCOMPARE(f.state.selectedState().phase, PopupPhase::resultCompleted);
        f.result(PopupActionResult::failedWith(QStringLiteral("late"), std::nullopt, id, kA));
        QCOMPARE(f.state.selectedState().phase, PopupPhase::resultCompleted);
        // A completed result stays for 8 s, not 30, and closing on it marks the item dismissed.
        f.timers->advance(8s);
        QCOMPARE(f.window->steps, QStringList{QStringLiteral("hide")});
        QVERIFY(f.state.selectedState().dismissed);

        // After closing itself on the result the same URL starts afresh.
        f.command(QStringLiteral("showPreview"), previewJson(kA));
        QCOMPARE(f.state.selectedState().phase, PopupPhase::idle);
    }

    void aFailedResultKeepsThePopupOpen() {
        PopupFixture f;
        waitTask(f.state.emitDownload());
        // A failure starts no countdown, where a completion would close the popup after 8 s.
        f.result(PopupActionResult::failedWith(QStringLiteral("offline"), QStringLiteral("network"), f.operationId(), kA));
        QCOMPARE(f.state.selectedState().phase, PopupPhase::resultFailed);
        QVERIFY(!f.state.countdownProgress());
    }

    void anUnconfirmedDownloadSaysSo() {
        PopupFixture f;
        // Two cases have two notices. Here the call arrived but its answer failed, so a download
        // may be running: the item stays pending and does not hide by itself. With no handler at
        // the other end, as below, nothing was received; the item returns to idle and its actions
        // are unlocked.
        f.hostFails = true;
        waitTask(f.state.emitDownload());
        QCOMPARE(f.state.selectedState().phase, PopupPhase::pending);
        QCOMPARE(f.state.selectedState().notice, QStringLiteral("download not confirmed"));
        QVERIFY(!f.state.canAutoHide());

        PopupFixture gone;
        gone.hostEnd.clearHandler();
        waitTask(gone.state.emitDownload());
        QCOMPARE(gone.state.selectedState().phase, PopupPhase::idle);
        QCOMPARE(gone.state.selectedState().notice, QStringLiteral("not confirmed"));
        QVERIFY(!gone.state.actionLocked());
    }

    void theQueueKeepsFiveUnlessNothingCanGo() {
        PopupFixture f;
        // The popup begins with kA, so five pushes make six entries. None has finished, so none is
        // dropped, and the newest is selected at index 5.
        for (int i = 1; i <= 5; ++i)
            f.command(QStringLiteral("pushQueue"), previewJson(QStringLiteral("https://youtu.be/%1").arg(i)));
        QCOMPARE(f.state.previews().size(), 6);
        QCOMPARE(f.state.selectedIndex(), 5);

        PopupFixture g;
        waitTask(g.state.emitDownload());
        g.result(PopupActionResult::completedWith(QStringLiteral("a.mp4"), QStringLiteral("/m/a.mp4"), g.operationId(), kA));
        for (int i = 1; i <= 5; ++i)
            g.command(QStringLiteral("pushQueue"), previewJson(QStringLiteral("https://youtu.be/%1").arg(i)));
        // kA has completed here and can go: 6 - 1 = 5, and the list starts at the first pushed
        // link.
        QCOMPARE(g.state.previews().size(), 5);
        QCOMPARE(g.state.previews().first().url, QStringLiteral("https://youtu.be/1"));
        QCOMPARE(g.state.selected().url, QStringLiteral("https://youtu.be/5"));
    }

    void aCompletedItemCapturedAgainKeepsItsBanner() {
        PopupFixture f;
        waitTask(f.state.emitDownload());
        f.result(PopupActionResult::completedWith(QStringLiteral("a.mp4"), QStringLiteral("/m/a.mp4"), f.operationId(), kA));
        f.command(QStringLiteral("pushQueue"), previewJson(QStringLiteral("https://youtu.be/b")));
        // kA is still in the list, so showing it again selects index 0 with its result. Had the
        // popup closed itself on that result, the item would start again as idle.
        f.command(QStringLiteral("showPreview"), previewJson(kA));
        QCOMPARE(f.state.selectedIndex(), 0);
        QVERIFY(f.state.showResultBanner());
    }

    void closingSaysWhetherADownloadRuns() {
        PopupFixture f;
        // With nothing running, closing is a dismissal and carries the URL; with a download under
        // way the same call reports onPopupAutoHidden.
        waitTask(f.state.emitDismiss());
        QCOMPARE(f.heard.last(), QStringLiteral("onPopupDismissed"));
        QCOMPARE(jsonString(f.arguments.back()["url"]), kA);
        QVERIFY(f.state.hiddenLocally());

        PopupFixture running;
        waitTask(running.state.emitDownload());
        waitTask(running.state.emitDismiss());
        QCOMPARE(running.heard.last(), QStringLiteral("onPopupAutoHidden"));
        // A new capture after a close shows the popup again.
        running.command(QStringLiteral("showPreview"), previewJson(QStringLiteral("https://youtu.be/b")));
        QCOMPARE(running.window->steps, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
    }

    void handOffsHideExceptSettingsAndTheThumbnail() {
        PopupFixture f;
        waitTask(f.state.emitOpenSettings());
        waitTask(f.state.emitThumbnailClick());
        QVERIFY(f.window->steps.isEmpty());
        waitTask(f.state.emitSnooze(SnoozeDuration::oneHour));
        QCOMPARE(f.window->steps, QStringList{QStringLiteral("hide")});
        // mid(1) skips the popupReady sent by start().
        QCOMPARE(f.heard.mid(1), (QStringList{QStringLiteral("onMenuOpenSettings"), QStringLiteral("onThumbnailClicked"),
                                             QStringLiteral("onSnoozeSelected")}));
        QCOMPARE(jsonString(f.arguments.back()["duration"]), QStringLiteral("oneHour"));
    }

    void aFailedHandOffShowsThePopupAgainWithItsNotice() {
        PopupFixture f;
        f.hostFails = true;
        waitTask(f.state.emitOpenInApp());
        // The window is hidden before the main window's answer is known. The failure brings it
        // back, and auto-hide stays off, so the notice does not vanish by itself.
        QCOMPARE(f.window->steps, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
        QCOMPARE(f.state.selectedState().notice, QStringLiteral("not confirmed"));
        QVERIFY(!f.state.selectedState().dismissed);
        QVERIFY(!f.state.canAutoHide());
    }

    void theResultBannerHandsOffTheSavedFile() {
        PopupFixture f;
        // Before a completed result there is no saved file, so this sends nothing and heard keeps
        // its popupReady alone.
        waitTask(f.state.emitPlayFile());
        QCOMPARE(f.heard.size(), 1);
        waitTask(f.state.emitDownload());
        f.result(PopupActionResult::completedWith(QStringLiteral("a.mp4"), QStringLiteral("/m/a.mp4"), f.operationId(), kA));
        waitTask(f.state.emitOpenSavedFolder());
        QCOMPARE(f.heard.last(), QStringLiteral("onOpenSavedFolder"));
        QCOMPARE(jsonString(f.arguments.back()["path"]), QStringLiteral("/m/a.mp4"));
    }

    void commandsOfTheMainWindow() {
        PopupFixture f;
        QCOMPARE(f.command(QStringLiteral("clearQueue")), Json());
        // Clearing the queue keeps the preview on screen.
        QCOMPARE(f.state.previews().size(), 1);
        // An array is not a preview; the command is answered and the list stays as it was.
        f.command(QStringLiteral("showPreview"), Json::array());
        QCOMPARE(f.state.previews().size(), 1);
        f.command(QStringLiteral("applyPlacement"),
                  Json::parse(R"({"avoidRects":[{"left":0,"top":0,"width":10,"height":10}]})"));
        f.command(QStringLiteral("disposeForQuit"));
        QCOMPARE(f.window->steps, (QStringList{QStringLiteral("place 1"), QStringLiteral("hide")}));
        // Twice the 30 s countdown passes, so onPopupAutoHidden would be heard if disposeForQuit
        // had left it running.
        f.timers->advance(1min);
        QCOMPARE(f.heard.count(QStringLiteral("onPopupAutoHidden")), 0);
        // Takes the popup's handler off the channel, so later commands no longer reach this state.
        f.state.dispose();
        QVERIFY(!f.popupEnd->handler);
    }
};

KORVEL_TEST_CLASS(TstFloatingCaptureHomeState);
#include "tst_floating_capture_home_state.moc"
