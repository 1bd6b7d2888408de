#include "channel_pair.h"
#include "core/utils/json_fields.h"
#include "core/utils/process/latch.h"
#include "features/capture/domain/floating_window_launch.h"
#include "features/capture/domain/popup_action_result_json.h"
#include "features/capture/presentation/capture_window_engine.h"
#include "features/capture/presentation/desktop_multi_window_floating_window.h"
#include "support/app_log_capture.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The child windows of a process, with a popup end the test speaks for.
class EngineStandIn final : public CaptureWindowEngine {
public:
    // The windows the engine reports. A test fills it beforehand to simulate windows left open,
    // and create() appends to it.
    QList<ChildWindow> open;
    // Window operations in call order, such as "create floating_capture" or "hide 4". Channel
    // calls go to popupCalls instead, so the order between the two lists is not recorded.
    QStringList steps;
    ChannelEnd host;
    ChannelEnd popup;
    // What the popup was asked, one line a call.
    QStringList popupCalls;
    // The popup's reply to the readiness question: true by default, false for a popup that answers
    // but is not ready, and a null JSON value when empty.
    std::optional<Json> isReadyAnswer = Json(true);
    bool quitHangs = false;
    // Holds the disposeForQuit answer back while quitHangs is set. The test opens it at its end to
    // let the suspended call finish.
    std::shared_ptr<Latch> never = std::make_shared<Latch>();

    EngineStandIn() {
        ChannelEnd::join(host, popup);
    }
    // Until this is called the popup end has no handler, which is how a child whose engine is
    // still starting looks to the host.
    void listenAsPopup() {
        popup.setHandler([this](QString method, Json argument) -> QCoro::Task<Json> {
            return answer(std::move(method), std::move(argument));
        });
    }
    QCoro::Task<Json> answer(QString method, Json argument) {
        // A null argument leaves the bare method name, others follow after a space as compact
        // JSON. The call is noted before any waiting, so a hanging one is recorded too.
        popupCalls << method + (argument.is_null() ? QString() : u' ' + QString::fromStdString(argument.dump()));
        if (method == u"disposeForQuit" && quitHangs)
            co_await never->wait();
        if (method == u"isPopupReady")
            co_return isReadyAnswer.value_or(Json());
        co_return Json();
    }
    QList<ChildWindow> windows() const override { return open; }
    QCoro::Task<qint64> create(QString argumentText, QString windowType) override {
        steps << QStringLiteral("create ") + windowType;
        // Ids count from 1 after the windows already listed: with an empty list the first popup is
        // 1, hence "show 1" and "hide 1" in the tests.
        const qint64 id = open.size() + 1;
        open.append({id, argumentText});
        co_return id;
    }
    QCoro::Task<> show(qint64 id) override {
        steps << QStringLiteral("show %1").arg(id);
        co_return;
    }
    QCoro::Task<> hide(qint64 id) override {
        steps << QStringLiteral("hide %1").arg(id);
        co_return;
    }
    std::shared_ptr<CaptureWindowChannel> channel(const QString&) override {
        // The channel is a member of this engine, so the shared pointer gets a deleter that does
        // nothing; deleting the member through it would be undefined behaviour. The engine
        // therefore has to outlive the pointers it hands out.
        return std::shared_ptr<CaptureWindowChannel>(&host, [](CaptureWindowChannel*) {});
    }
    // A call from the popup to the host.
    Json fromPopup(const QString& method, Json argument = Json()) { return waitTask(popup.invoke(method, argument)); }
};

VideoPreview previewOf(const QString& url) {
    VideoPreview preview;
    preview.rawUrl = url;
    preview.platform = VideoPlatform::youtube;
    preview.urlType = UrlType::video;
    return preview;
}

// What the test sets the host reads, as the application's would.
struct SetSurroundings final : CapturePopupSurroundings {
    std::optional<QRectF> avoid;
    std::optional<Json> summary;
    std::optional<QRectF> avoidRect() const override { return avoid; }
    std::optional<Json> outputSummary() const override { return summary; }
    QString localeCode() const override { return locale; }
    QString locale = QStringLiteral("en");
};

struct HostFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<EngineStandIn> engine = std::make_shared<EngineStandIn>();
    std::shared_ptr<SetSurroundings> surroundings = std::make_shared<SetSurroundings>();
    // Short names for fields inside surroundings, so a test can change them after the window was
    // built. They refer into that object, which must be declared earlier and must not be replaced.
    std::optional<QRectF>& avoid = surroundings->avoid;
    std::optional<Json>& summary = surroundings->summary;
    // Shares the fixture's timers, so advancing them is what lets the host's deadlines pass.
    std::shared_ptr<DesktopMultiWindowFloatingWindow> window =
        std::make_shared<DesktopMultiWindowFloatingWindow>(engine, surroundings, clock, timers);
    std::vector<FloatingWindowEvent> events;

    HostFixture() {
        // The lambda keeps a pointer to this fixture, so the fixture must stay where it was
        // constructed.
        QObject::connect(window.get(), &FloatingWindow::eventArrived,
                         [this](const FloatingWindowEvent& event) { events.push_back(event); });
    }
    // Brings the window to the spawned state. The spawn is started first and left pending, since
    // it installs the host's handler that has to receive popupReady; waiting for it before that
    // report would leave it without an answer.
    void spawnReady(const QString& url = QStringLiteral("https://youtu.be/a")) {
        auto spawning = window->spawn(previewOf(url));
        engine->listenAsPopup();
        engine->fromPopup(QStringLiteral("popupReady"));
        waitTask(std::move(spawning));
    }
};

} // namespace

class TstFloatingWindowHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNewPopupStartsFromItsLaunchArguments() {
        HostFixture f;
        f.avoid = QRectF(10, 20, 300, 200);
        f.summary = Json{{"format", "MP4"}};
        f.surroundings->locale = QStringLiteral("ar");
        f.spawnReady();
        QVERIFY(f.window->isSpawned());
        // Spawning creates the window but does not show it; the steps below hold no "show".
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.engine->steps, QStringList{QStringLiteral("create floating_capture")});
        const std::optional<Json> launch = parseFloatingWindowLaunchArgs(f.engine->open.first().argumentText);
        QVERIFY(launch);
        QCOMPARE(jsonString((*launch)["windowType"]), QStringLiteral("floating_capture"));
        QCOMPARE(jsonString((*launch)["initialPreview"]["rawUrl"]), QStringLiteral("https://youtu.be/a"));
        QCOMPARE(jsonString((*launch)["localeCode"]), QStringLiteral("ar"));
        QCOMPARE((*launch)["outputSummary"], *f.summary);
        // The rectangle is written into the launch text and read back by the same function the
        // popup side can use, so both directions are covered.
        QCOMPARE(rectanglesFromJson((*launch)["avoidRects"]), QList<QRectF>{*f.avoid});
        // A second spawn while the window exists does nothing.
        waitTask(f.window->spawn(previewOf(QStringLiteral("https://youtu.be/b"))));
        // Still the single "create" from the first spawn.
        QCOMPARE(f.engine->steps.size(), 1);
    }

    void aPopupThatNeverAnswersFailsTheSpawn() {
        const AppLogCapture log;
        HostFixture f;
        auto spawning = f.window->spawn(previewOf(QStringLiteral("https://youtu.be/a")));
        // One millisecond short of the limit: 2,999 ms must not fail yet, and the next
        // millisecond, making 3,000, must.
        f.timers->advance(2'999ms);
        QVERIFY(!log.text().contains(u"spawn failed"));
        f.timers->advance(1ms);
        QVERIFY(failureOf(std::move(spawning)));
        QVERIFY(!f.window->isSpawned());
        // A failed spawn also takes its handler off the channel, so a late popupReady finds
        // nobody.
        QVERIFY(!f.engine->host.handler);
        QVERIFY(log.text().contains(u"[FloatingWindow] spawn failed"));
    }

    void anOpenPopupIsAdopted() {
        HostFixture f;
        f.summary = Json{{"format", "MP3"}};
        // Only the fourth window qualifies. The others cover a text that is not JSON, another
        // window type and an empty text; each has to be passed over without failing the search.
        f.engine->open = {{1, QStringLiteral("not json")},
                          {2, QStringLiteral(R"({"windowType":"picture_in_picture"})")},
                          {3, QString()},
                          {4, QStringLiteral(R"({"windowType":"floating_capture"})")}};
        auto spawning = f.window->spawn(previewOf(QStringLiteral("https://youtu.be/a")));
        // Its engine is still starting: no handler answers yet.
        f.timers->advance(50ms);
        // The first question went to an end without a handler and failed. The host has to ask
        // again after the next 50 ms instead of giving up.
        f.engine->listenAsPopup();
        f.timers->advance(50ms);
        waitTask(std::move(spawning));
        // The adopted window is hidden and no "create" appears, so the existing popup is reused
        // rather than joined by a second one.
        QCOMPARE(f.engine->steps, QStringList{QStringLiteral("hide 4")});
        // The unanswered first question is missing here because no handler was there to note it.
        // What remains is the readiness question, then the summary, then the preview.
        QCOMPARE(f.engine->popupCalls.size(), 3);
        QCOMPARE(f.engine->popupCalls[0], QStringLiteral("isPopupReady"));
        QVERIFY(f.engine->popupCalls[1].startsWith(u"setOutputSummary {\"format\":\"MP3\"}"));
        QVERIFY(f.engine->popupCalls[2].startsWith(u"showPreview {\"rawUrl\":\"https://youtu.be/a\""));
    }

    void anAdoptedPopupThatStaysSilentFails() {
        HostFixture f;
        f.engine->open = {{4, QStringLiteral(R"({"windowType":"floating_capture"})")}};
        // This popup does reply, but with false. A reply alone must not count as ready, so the
        // host keeps waiting until its time is up.
        f.engine->isReadyAnswer = Json(false);
        f.engine->listenAsPopup();
        auto spawning = f.window->spawn(previewOf(QStringLiteral("https://youtu.be/a")));
        f.timers->advance(3s);
        QVERIFY(errorText(failureOf(std::move(spawning))).contains(u"Existing floating capture did not become ready"));
        QVERIFY(!f.window->isSpawned());
    }

    void showingPlacesThePopupFirst() {
        HostFixture f;
        f.spawnReady();
        // Drops whatever was sent while spawning, so the indexes below start at pushQueue.
        f.engine->popupCalls.clear();
        // Queueing hands over a preview but leaves a hidden window hidden.
        waitTask(f.window->pushQueue(previewOf(QStringLiteral("https://youtu.be/b"))));
        QVERIFY(!f.window->isVisible());
        // Changed after the spawn, to show that the host reads the rectangle when it shows the
        // popup and does not reuse the one from the launch text.
        f.avoid = QRectF(0, 0, 100, 50);
        waitTask(f.window->showPreview(previewOf(QStringLiteral("https://youtu.be/c"))));
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.engine->popupCalls.size(), 3);
        QVERIFY(f.engine->popupCalls[0].startsWith(u"pushQueue"));
        // The placement goes out before the preview. The rectangle travels as left, top, width and
        // height, here 0, 0, 100 and 50.
        QCOMPARE(f.engine->popupCalls[1],
                 QStringLiteral(R"(applyPlacement {"avoidRects":[{"left":0.0,"top":0.0,"width":100.0,"height":50.0}]})"));
        QVERIFY(f.engine->popupCalls[2].startsWith(u"showPreview"));
        QCOMPARE(f.engine->steps.last(), QStringLiteral("show 1"));
        // The popup hid itself: the host hears it and shows again next time.
        f.engine->fromPopup(QStringLiteral("onPopupAutoHidden"));
        QVERIFY(!f.window->isVisible());
    }

    void resultsTravelAsTheirJson() {
        HostFixture f;
        f.spawnReady();
        f.engine->popupCalls.clear();
        // The factory takes filename, saved path, operation id and source URL in that order, while
        // the JSON puts the id and URL first. The comparison is on text, so a changed key order
        // fails it as well.
        waitTask(f.window->setActionResult(PopupActionResult::completedWith(
            QStringLiteral("a.mp4"), QStringLiteral("/m/a.mp4"), QStringLiteral("1-1"), QStringLiteral("https://youtu.be/a"))));
        QCOMPARE(f.engine->popupCalls.first(),
                 QStringLiteral("setActionResult {\"type\":\"completed\",\"operationId\":\"1-1\",\"sourceUrl\":\"https:"
                                "//youtu.be/a\",\"filename\":\"a.mp4\",\"savedPath\":\"/m/a.mp4\"}"));
        // The channel's failure stays with the host.
        f.engine->popup.clearHandler();
        // With no handler on the popup end both calls fail inside the channel. waitTask() must
        // still return normally, since a result that can't be delivered must not reach the caller
        // as an error.
        waitTask(f.window->setActionResult(PopupActionResult::authRequiredFor(std::nullopt, std::nullopt)));
        waitTask(f.window->setOutputSummary(Json{{"format", "MP4"}}));
    }

    // The column event says whether the call produces exactly one event, and staysVisible whether
    // the host still counts the popup as shown afterwards. Calls that lead the user to the main
    // window, snooze or dismiss the popup end its visibility; rejected calls change nothing.
    void popupCallsBecomeEvents_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("staysVisible");
        QTest::newRow("direct download") << "onDownloadClicked" << R"({"url":"u","operationId":"1-1"})" << true << true;
        // Here directDownload is false, so the popup gives way. The row above leaves the field out
        // and is treated as a direct download, which the check at the end of the test confirms.
        QTest::newRow("more options") << "onDownloadClicked" << R"({"url":"u","directDownload":false})" << true
                                      << false;
        QTest::newRow("download without url") << "onDownloadClicked" << R"({"directDownload":true})" << false << true;
        // An older spelling of a duration is still understood, whereas the unknown "week" below is
        // dropped.
        QTest::newRow("snooze legacy name") << "onSnoozeSelected" << R"({"duration":"untilEndOfDay"})" << true << false;
        QTest::newRow("snooze unknown") << "onSnoozeSelected" << R"({"duration":"week"})" << false << true;
        QTest::newRow("thumbnail") << "onThumbnailClicked" << R"({"url":"u"})" << true << true;
        QTest::newRow("settings") << "onMenuOpenSettings" << "null" << true << true;
        QTest::newRow("open app") << "onMenuOpenApp" << "null" << true << false;
        QTest::newRow("empty path") << "onPlayFile" << R"({"path":""})" << false << true;
        QTest::newRow("folder") << "onOpenSavedFolder" << R"({"path":"/m/a.mp4"})" << true << false;
        // The argument is a list and holds no URL, yet the dismissal counts: the popup is gone
        // either way.
        QTest::newRow("dismissed without url") << "onPopupDismissed" << "[]" << true << false;
        QTest::newRow("position") << "onPositionChanged" << R"({"x":1,"y":2,"monitorId":"m"})" << true << true;
        // Without monitorId the position is incomplete and yields no event.
        QTest::newRow("position partly") << "onPositionChanged" << R"({"x":1,"y":2})" << false << true;
        QTest::newRow("unknown method") << "onSomething" << "{}" << false << true;
        QTest::newRow("wrong type") << "onDownloadClicked" << R"({"url":5})" << false << true;
    }
    void popupCallsBecomeEvents() {
        QFETCH(QString, method);
        QFETCH(QString, argument);
        QFETCH(bool, event);
        QFETCH(bool, staysVisible);
        const AppLogCapture log;
        HostFixture f;
        f.spawnReady();
        // The popup is shown first, so that a row expecting staysVisible to be false tests a real
        // change.
        waitTask(f.window->show());
        // Every row gets a null answer, the malformed ones included: a bad call must not come back
        // to the popup as a failure.
        QCOMPARE(f.engine->fromPopup(method, Json::parse(argument.toStdString())), Json());
        QCOMPARE(f.events.size(), size_t(event ? 1 : 0));
        QCOMPARE(f.window->isVisible(), staysVisible);
        if (QTest::currentDataTag() == QByteArray("unknown method"))
            QVERIFY(log.text().contains(u"[FloatingWindow] unknown event: onSomething"));
        if (QTest::currentDataTag() == QByteArray("wrong type"))
            QVERIFY(log.text().contains(u"[FloatingWindow] failed to parse event onDownloadClicked"));
        // Checks the defaults of the parsed event: the third field is empty, and the last is true
        // although the JSON did not mention directDownload.
        if (QTest::currentDataTag() == QByteArray("direct download"))
            QCOMPARE(std::get<DownloadClicked>(f.events.front()),
                     (DownloadClicked{QStringLiteral("u"), QStringLiteral("1-1"), std::nullopt, true}));
    }

    void disposeTellsThePopupOnce() {
        HostFixture f;
        f.spawnReady();
        waitTask(f.window->dispose());
        waitTask(f.window->dispose());
        // The count matches the whole entry, so it also requires that disposeForQuit is sent
        // without an argument.
        QCOMPARE(f.engine->popupCalls.count(QStringLiteral("disposeForQuit")), 1);
        QVERIFY(!f.window->isSpawned());
        QVERIFY(!f.engine->host.handler);
        // After disposal the operations fail with a message of their own, distinct from the one
        // for a window that was not spawned yet.
        QVERIFY(errorText(failureOf(f.window->show())).contains(u"DesktopMultiWindowFloatingWindow.show() called after dispose()"));
        QVERIFY(errorText(failureOf(f.window->spawn(previewOf(QStringLiteral("https://youtu.be/a")))))
                    .contains(u"DesktopMultiWindowFloatingWindow.spawn() called after dispose()"));
    }

    void aPopupThatDoesNotQuitIsHidden() {
        const AppLogCapture log;
        HostFixture f;
        f.spawnReady();
        // Set after the spawn, as it affects the answer to disposeForQuit and nothing earlier.
        f.engine->quitHangs = true;
        auto disposing = f.window->dispose();
        // By 700 ms the host has stopped waiting for the answer. dispose() then ends normally,
        // with the window hidden in place of a proper quit.
        f.timers->advance(700ms);
        waitTask(std::move(disposing));
        QCOMPARE(f.engine->steps.last(), QStringLiteral("hide 1"));
        QVERIFY(log.text().contains(u"[FloatingWindow] disposeForQuit IPC did not complete; hiding fallback"));
        // The hanging popup answers at last, so that its call ends with the
        // test: the answer crosses back over a few turns of the loop.
        f.engine->never->open();
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    // Before a spawn, operations that must put something on screen fail, while hide() and
    // setOutputSummary() return quietly because there is no window they would have to change.
    void beforeSpawnTheOperationsRefuse() {
        HostFixture f;
        QVERIFY(errorText(failureOf(f.window->show())).contains(u"show() called before spawn()"));
        QVERIFY(errorText(failureOf(f.window->showPreview(previewOf(QStringLiteral("u"))))).contains(u"showPreview() called before spawn()"));
        waitTask(f.window->hide());
        waitTask(f.window->setOutputSummary(Json::object()));
    }

    // An operation id may have up to 128 characters: id128 is accepted and the same id with one
    // more "1" refused. An empty source URL is refused too, although authRequired may leave the
    // field out, as the id row does.
    void resultJsonIsCheckedOnTheWayIn_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("accepted");
        const QString id128(128, u'1');
        QTest::newRow("started") << R"({"type":"started","filename":"a.mp4","operationId":"1-1"})" << true;
        QTest::newRow("id of 128") << QStringLiteral(R"({"type":"authRequired","operationId":"%1"})").arg(id128) << true;
        QTest::newRow("id of 129") << QStringLiteral(R"({"type":"authRequired","operationId":"%1"})").arg(id128 + u'1')
                                   << false;
        QTest::newRow("empty source") << R"({"type":"authRequired","sourceUrl":""})" << false;
        QTest::newRow("completed without path") << R"({"type":"completed","filename":"a"})" << false;
        QTest::newRow("unknown type") << R"({"type":"queued"})" << false;
        QTest::newRow("a list") << "[]" << false;
    }
    void resultJsonIsCheckedOnTheWayIn() {
        QFETCH(QString, json);
        QFETCH(bool, accepted);
        const std::optional<PopupActionResult> result = popupActionResultFromJson(Json::parse(json.toStdString()));
        QCOMPARE(bool(result), accepted);
        // An accepted result must survive being written and read again unchanged, so the writer
        // can't produce something the reader refuses.
        if (result)
            QCOMPARE(popupActionResultFromJson(popupActionResultToJson(*result)), result);
    }

    void launchTextsThatStartNothing() {
        // Empty text, valid JSON that is not an object, and broken JSON all give an empty result
        // instead of an exception.
        QVERIFY(!parseFloatingWindowLaunchArgs(QString()));
        QVERIFY(!parseFloatingWindowLaunchArgs(QStringLiteral("[1]")));
        QVERIFY(!parseFloatingWindowLaunchArgs(QStringLiteral("{")));
        // Of three entries one survives: the first has width 0, the second is a number and not an
        // object. Bad entries are skipped one by one and do not void the list.
        QCOMPARE(rectanglesFromJson(Json::parse(R"([{"left":1,"top":2,"width":0,"height":3},5,{"left":1,"top":2,"width":3,"height":4}])")),
                 QList<QRectF>{QRectF(1, 2, 3, 4)});
    }
};

KORVEL_TEST_CLASS(TstFloatingWindowHost);
#include "tst_floating_window_host.moc"
