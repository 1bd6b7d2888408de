/*
 * Checks the messages, session rules and small calculations behind a picture-in-picture window in
 * its own process arguments, without opening any window. A request is turned into text and read
 * back, and malformed fields must fail the decoding as a whole. The session coordinator is walked
 * through its phases in order, with stale or early calls refused on the way. The asynchronous
 * routines get their host answers, probes and waits as functions, so the tests decide how each one
 * goes.
 */
#include "core/errors/app_exception.h"
#include "core/platform/timer_source.h"
#include "core/utils/json_fields.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playback_state/domain/desktop_pip_protocol.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A state with just the two fields that the session checks look at; different positions tell apart
// states of one session.
DesktopPipPlaybackState stateOf(const QString& sessionId, qint64 positionMs = 0) {
    DesktopPipPlaybackState state;
    state.sessionId = sessionId;
    state.positionMs = positionMs;
    return state;
}

// Lists the keys in the order the object yields them, so comparisons fix the order of the fields
// as well as their names.
QStringList keysOf(const Json& json) {
    QStringList keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.append(toQString(it.key()));
    return keys;
}

} // namespace

class TstDesktopPipProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theRequestTravelsWholeInItsWindowArguments() {
        DesktopPipLaunchRequest request;
        request.sessionId = QStringLiteral("s-1");
        request.sourcePath = QStringLiteral("/media/Trip.mp4");
        request.fileName = QStringLiteral("Trip.mp4");
        request.positionMs = 61'500;
        request.playing = true;
        request.volume = 40.5;
        request.rate = 1.25;
        request.hardwareDecode = true;
        // One track is a URI and the other is not, so both values of the flag make the trip. The
        // label further down has a letter outside ASCII to cover the text encoding.
        request.audioTrack = {QStringLiteral("file:///media/dub.m4a"), true};
        request.subtitleTrack = {QStringLiteral("2"), false};
        request.labels = {{QStringLiteral("close"), QStringLiteral("Schließen")}};
        // The fractions used here, such as 40.5, 1.25 and 400.5, are exact in binary, so plain
        // equality holds after the trip through text.
        const QString text = desktopPipWindowArgumentsText(request, QPointF(640, 400.5));
        const Json arguments = Json::parse(text.toStdString());
        QCOMPARE(keysOf(arguments), (QStringList{"windowType", "playback", "hostWindowCenter"}));
        QCOMPARE(keysOf(arguments["playback"]),
                 (QStringList{"sessionId", "sourcePath", "filename", "positionMs", "playing", "volume",
                              "rate", "hardwareDecodeEnabled", "audioTrackId", "audioTrackIsUri",
                              "subtitleTrackId", "subtitleTrackIsUri", "labels"}));
        // The position has to be written as an integer, because the reader refuses a real even
        // when its value is whole.
        QVERIFY(arguments["playback"]["positionMs"].is_number_integer());

        const std::optional<DesktopPipWindowArguments> decoded = desktopPipWindowArgumentsFromText(text);
        // Two levels of optional: the arguments may belong to this kind of window and still carry
        // no request.
        QVERIFY(decoded && decoded->playback);
        QCOMPARE(decoded->hostWindowCenter, std::optional(QPointF(640, 400.5)));
        const DesktopPipLaunchRequest& back = *decoded->playback;
        QCOMPARE(back.sessionId, request.sessionId);
        QCOMPARE(back.sourcePath, request.sourcePath);
        QCOMPARE(back.fileName, request.fileName);
        QCOMPARE(back.positionMs, request.positionMs);
        QCOMPARE(back.playing, true);
        QCOMPARE(back.volume, 40.5);
        QCOMPARE(back.rate, 1.25);
        QCOMPARE(back.hardwareDecode, true);
        QCOMPARE(back.audioTrack, request.audioTrack);
        QCOMPARE(back.subtitleTrack, request.subtitleTrack);
        QCOMPARE(back.labels, request.labels);

        // Without a readable host the centre stays out; other windows and
        // arguments without a request are no picture-in-picture start.
        QVERIFY(!Json::parse(desktopPipWindowArgumentsText(request, std::nullopt).toStdString())
                     .contains("hostWindowCenter"));
        // Foreign or unreadable arguments give an empty result instead of an exception. That
        // differs from a known window type with a field of the wrong kind, which throws.
        QVERIFY(!desktopPipWindowArgumentsFromText(QStringLiteral(R"({"windowType":"capture"})")));
        QVERIFY(!desktopPipWindowArgumentsFromText(QStringLiteral("not json")));
        // The window type alone is enough to be recognised; playback and centre just stay empty.
        const auto bare =
            desktopPipWindowArgumentsFromText(QStringLiteral(R"({"windowType":"picture_in_picture"})"));
        QVERIFY(bare && !bare->playback && !bare->hostWindowCenter);
    }

    void absentAndNullFieldsTakeTheirDefaults() {
        // An explicit null for the volume counts like a missing field and gives 100, whereas a
        // text there would throw.
        const DesktopPipLaunchRequest request = desktopPipLaunchRequestFromJson(
            Json::parse(R"({"sessionId":"s","volume":null,"labels":{"close":"Zu","x":3,"y":"Y"}})"));
        QCOMPARE(request.positionMs, 0);
        QCOMPARE(request.playing, false);
        QCOMPARE(request.volume, 100.0);
        QCOMPARE(request.rate, 1.0);
        QCOMPARE(request.audioTrack, (PipTrack{QStringLiteral("auto"), false}));
        QCOMPARE(request.subtitleTrack, (PipTrack{QStringLiteral("no"), false}));
        // An entry whose value is no text goes; the others stay.
        QCOMPARE(request.labels, (QMap<QString, QString>{{"close", "Zu"}, {"y", "Y"}}));

        // Even an empty object decodes, to a state with an empty session id. The coordinator
        // therefore has to refuse such ids itself.
        const DesktopPipPlaybackState state = desktopPipPlaybackStateFromJson(Json::object());
        QCOMPARE(state.sessionId, QString());
        QCOMPARE(state.volume, 100.0);
        QCOMPARE(state.rate, 1.0);
        // Whole numbers are fine where reals are asked for.
        QCOMPARE(desktopPipPlaybackStateFromJson(Json::parse(R"({"volume":55,"rate":2})")).rate, 2.0);
        QCOMPARE(keysOf(toJson(state)), (QStringList{"sessionId", "positionMs", "playing", "volume", "rate",
                                                     "durationMs", "completed"}));
    }

    // The text in "json" is valid JSON in each row, so the exception comes from reading the fields
    // and not from parsing. "isState" picks which of the two decoders gets it.
    void aFieldOfAnotherKindFailsTheWholeMessage_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("isState");
        // 1500.0 is a whole number but a JSON real, and positions take integers only. The other
        // direction is allowed: an integer volume such as 55 is read as a real.
        QTest::newRow("real position") << R"({"sessionId":"s","positionMs":1500.0})" << false;
        QTest::newRow("text flag") << R"({"playing":"true"})" << false;
        QTest::newRow("number as session") << R"({"sessionId":7})" << false;
        QTest::newRow("text volume") << R"({"volume":"50"})" << false;
        QTest::newRow("labels as list") << R"({"labels":["a"]})" << false;
        QTest::newRow("track as number") << R"({"audioTrackId":2})" << false;
        QTest::newRow("not an object") << R"([1,2])" << false;
        QTest::newRow("state real duration") << R"({"sessionId":"s","durationMs":10.5})" << true;
        // The 1 is not taken as true; a flag has to be a JSON boolean.
        QTest::newRow("state text completed") << R"({"completed":1})" << true;
        QTest::newRow("state text rate") << R"({"rate":"fast"})" << true;
    }
    void aFieldOfAnotherKindFailsTheWholeMessage() {
        QFETCH(QString, json);
        QFETCH(bool, isState);
        const Json message = Json::parse(json.toStdString());
        if (isState)
            QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, desktopPipPlaybackStateFromJson(message));
        else
            QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, desktopPipLaunchRequestFromJson(message));
        // A "playback" that is no object is no request at all (the window just goes).
        if (!isState && message.is_object()) {
            // Nests the row's object in otherwise good arguments. The error from inside must come
            // out of the outer decoder too, not turn into an empty result. The list row is left
            // out by the condition above.
            const QString arguments =
                QStringLiteral(R"({"windowType":"picture_in_picture","playback":%1})").arg(json);
            QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, desktopPipWindowArgumentsFromText(arguments));
        }
    }

    void copyWithKeepsWhatItIsNotGiven() {
        DesktopPipLaunchRequest request;
        request.sourcePath = QStringLiteral("/a.mp4");
        request.playing = true;
        request.volume = 30;
        // Only the position is given, so the other fields must come from the original and not from
        // the defaults; volume 30 and playing true both differ from those.
        const DesktopPipLaunchRequest moved = request.copyWith(5000);
        QCOMPARE(moved.positionMs, 5000);
        QCOMPARE(moved.playing, true);
        QCOMPARE(moved.volume, 30.0);
        QCOMPARE(moved.sourcePath, request.sourcePath);
        // The arguments are position, playing, volume and rate. False is a given value here and
        // must replace the original's true, not be read as absent.
        const DesktopPipLaunchRequest changed = request.copyWith(0, false, 80.0, 1.5);
        QCOMPARE(changed.playing, false);
        QCOMPARE(changed.volume, 80.0);
        QCOMPARE(changed.rate, 1.5);
    }

    // Follows one session from idle through starting and active to finishing and back to idle.
    // Each call returns whether it was accepted, and a refused call must leave phase and state
    // alone.
    void theCoordinatorTakesOnlyItsOwnSession() {
        DesktopPipSessionCoordinator c;
        QVERIFY(!c.begin(QString()));
        // Without a session even an empty id matches nothing.
        QVERIFY(!c.markReady(stateOf(QString())));
        QVERIFY(!c.finish(QStringLiteral("s")));
        QVERIFY(c.begin(QStringLiteral("s")));
        QCOMPARE(c.phase(), DesktopPipSessionPhase::starting);
        // One session at a time: a second begin is refused while the first is still starting.
        QVERIFY(!c.begin(QStringLiteral("t")));
        // The id is right but the phase is not: update and beginFinish need an active session,
        // which markReady brings about.
        QVERIFY(!c.update(stateOf(QStringLiteral("s"))));
        QVERIFY(!c.beginFinish(stateOf(QStringLiteral("s"))));
        QVERIFY(!c.markReady(stateOf(QStringLiteral("old"))));
        QVERIFY(!c.markReady(stateOf(QString())));
        QVERIFY(c.markReady(stateOf(QStringLiteral("s"), 10)));
        QCOMPARE(c.phase(), DesktopPipSessionPhase::active);
        // Cancelling is for a session that is still starting; an active one ends through
        // beginFinish.
        QVERIFY(!c.cancelStart(QStringLiteral("s")));
        // The foreign state carries position 99, so had it been stored, it would be told apart
        // from the 20 that follows.
        QVERIFY(!c.update(stateOf(QStringLiteral("old"), 99)));
        QVERIFY(c.update(stateOf(QStringLiteral("s"), 20)));
        QCOMPARE(c.lastState()->positionMs, 20);
        // Beginning to finish also records the state it is given, so the last position becomes 30.
        QVERIFY(c.beginFinish(stateOf(QStringLiteral("s"), 30)));
        QCOMPARE(c.phase(), DesktopPipSessionPhase::finishing);
        QCOMPARE(c.lastState()->positionMs, 30);
        QVERIFY(!c.finish(QStringLiteral("old")));
        // Finishing clears both the id and the last state, which is what lets the next begin
        // succeed.
        QVERIFY(c.finish(QStringLiteral("s")));
        QCOMPARE(c.phase(), DesktopPipSessionPhase::idle);
        QVERIFY(!c.sessionId() && !c.lastState());

        QVERIFY(c.begin(QStringLiteral("u")));
        QVERIFY(!c.cancelStart(QString()));
        // A cancelled start goes to finishing and not straight to idle, so a ready message that
        // arrives late is refused.
        QVERIFY(c.cancelStart(QStringLiteral("u")));
        QCOMPARE(c.phase(), DesktopPipSessionPhase::finishing);
        QVERIFY(!c.markReady(stateOf(QStringLiteral("u"))));
    }

    void theSharedRoutines() {
        // The first position counts when the flag is set and it is above zero; otherwise the
        // second one is used. A zero with the flag set therefore falls back to 8700 instead of
        // sending playback to the start.
        QCOMPARE(desktopPipSnapshotPosition(true, 9000, 8700), 9000);
        QCOMPARE(desktopPipSnapshotPosition(true, 0, 8700), 8700);
        QCOMPARE(desktopPipSnapshotPosition(false, 9000, 8700), 8700);

        const auto last = std::optional(stateOf(QStringLiteral("s"), 1));
        const auto child = std::optional(stateOf(QStringLiteral("s"), 2));
        const auto other = std::optional(stateOf(QStringLiteral("t"), 3));
        const auto session = std::optional(QStringLiteral("s"));
        // The child's state wins over the last known one if it belongs to the session. A child of
        // another session is passed over for the last state, and with no match or no session there
        // is no state at all.
        QCOMPARE(selectDesktopPipQuitState(last, child, session)->positionMs, 2);
        QCOMPARE(selectDesktopPipQuitState(last, other, session)->positionMs, 1);
        QVERIFY(!selectDesktopPipQuitState(other, other, session));
        QVERIFY(!selectDesktopPipQuitState(last, child, std::nullopt));

        // The ratio is held between 0 and 1: 150 of 100 gives 1 and -5 gives 0. A duration of
        // zero, infinity or NaN gives 0, so that no unusable number reaches the caller.
        QCOMPARE(desktopPipSeekRatio(150, 100), 1.0);
        QCOMPARE(desktopPipSeekRatio(-5, 100), 0.0);
        QCOMPARE(desktopPipSeekRatio(25, 100), 0.25);
        QCOMPARE(desktopPipSeekRatio(5, 0), 0.0);
        QCOMPARE(desktopPipSeekRatio(5, qInf()), 0.0);
        QCOMPARE(desktopPipSeekRatio(5, qQNaN()), 0.0);

        // Hours appear once there is a full one: 3599 seconds read 59:59, while 3605 are one hour
        // and five seconds, 01:00:05.
        QCOMPARE(desktopPipTimeText(3599'000), QStringLiteral("59:59"));
        QCOMPARE(desktopPipTimeText(3605'000), QStringLiteral("01:00:05"));
        QCOMPARE(desktopPipTimeText(0), QStringLiteral("00:00"));
    }

    // "area" is the index of the expected display in the list that the test builds, two equal
    // areas side by side.
    void theWindowGoesToTheDisplayOfTheHost_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("area");
        QTest::newRow("inside the first") << QPointF(100, 100) << 0;
        // Right edges are exclusive: the shared edge belongs to the second area.
        QTest::newRow("on the shared edge") << QPointF(1920, 500) << 1;
        // Outside both areas the nearest centre decides. The centres are (960, 520) and (2880,
        // 520), so x 5000 is 4040 away from the first and 2120 from the second across.
        QTest::newRow("nearest centre") << QPointF(5000, 300) << 1;
        // Lies above both areas and 960 to the side of either centre, so the distances are equal
        // and the first in the list is taken.
        QTest::newRow("tie goes to the earlier") << QPointF(1920, -1000) << 0;
    }
    void theWindowGoesToTheDisplayOfTheHost() {
        QFETCH(QPointF, point);
        QFETCH(int, area);
        const QList<QRectF> areas{QRectF(0, 0, 1920, 1040), QRectF(1920, 0, 1920, 1040)};
        QCOMPARE(selectDesktopPipDisplayArea(point, areas), areas.at(area));
        // With no displays known the answer is an empty rectangle, not an error.
        QCOMPARE(selectDesktopPipDisplayArea(point, {}), QRectF());
        // Measured back from the far corner of the area and not from its size alone: the second
        // area starts at x 1920, which gives (3424, 799).
        QCOMPARE(desktopPipBottomRightPosition(areas.at(1)), QPointF(1920 + 1920 - 416, 1040 - 241));
    }

    void aCloseGoesOnWhenTheHostDeclinesARestoreDoesNot_data() {
        // The action travels as a plain number and is cast back in the test. "failure" is the text
        // of the expected exception and "declined" the reason passed to the callback; an empty
        // text means that nothing came.
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("declined");
        QTest::newRow("close accepted") << int(DesktopPipExitAction::close) << true << QString() << QString();
        // The refusal of a close is reported through the callback and does not throw, so the
        // window can go on closing. A refused restore or open player throws instead and leaves the
        // callback silent.
        QTest::newRow("close refused") << int(DesktopPipExitAction::close) << false << QString()
                                       << QStringLiteral("host returned false");
        QTest::newRow("restore accepted")
            << int(DesktopPipExitAction::restoreOverlay) << true << QString() << QString();
        QTest::newRow("restore refused")
            << int(DesktopPipExitAction::restoreOverlay) << false
            << QStringLiteral("Host rejected desktop PiP terminal action: pipRestore") << QString();
        QTest::newRow("open player refused")
            << int(DesktopPipExitAction::openPlayer) << false
            << QStringLiteral("Host rejected desktop PiP terminal action: pipOpenPlayer") << QString();
    }
    void aCloseGoesOnWhenTheHostDeclinesARestoreDoesNot() {
        QFETCH(int, action);
        QFETCH(bool, answer);
        QFETCH(QString, failure);
        QFETCH(QString, declined);
        QString heard;
        // Kept in a named variable because a coroutine lambda reads its captures from the lambda
        // object; a temporary one could be gone while the task still runs.
        auto announce = [answer]() -> QCoro::Task<bool> { co_return answer; };
        const std::exception_ptr error = failureOf(handOffDesktopPipTerminal(
            DesktopPipExitAction(action), announce, [&](const QString& reason) { heard = reason; },
            std::make_shared<QtTimerSource>()));
        QCOMPARE(error ? errorText(error) : QString(), failure);
        QCOMPARE(heard, declined);
    }

    void theTeardownWaitEndsWhenTheWindowGoes() {
        int probes = 0;
        QList<std::chrono::milliseconds> waits;
        // Notes the requested step and returns at once, so the first two cases take no real time.
        auto wait = [&](std::chrono::milliseconds step) -> QCoro::Task<> {
            waits.append(step);
            co_return;
        };
        // The probe answers true while the window is still there. It does so twice and then
        // answers false, which makes two waits and a result of true.
        QVERIFY(waitTask(waitForDesktopPipChildTeardown([&] { return ++probes < 3; }, wait)));
        QCOMPARE(waits.size(), 2);
        QVERIFY(waits.first() <= std::chrono::milliseconds(25));
        // A window that is already gone counts as success too.
        QVERIFY(waitTask(waitForDesktopPipChildTeardown([] { return false; }, wait)));
        // This window stays for good, so the routine must give up and return false instead of
        // waiting for ever. Real timers serve the waits here, and the lambda holds its own share
        // of them.
        const std::shared_ptr<QtTimerSource> timers = std::make_shared<QtTimerSource>();
        QVERIFY(!waitTask(waitForDesktopPipChildTeardown(
            [] { return true; }, [timers](std::chrono::milliseconds step) { return timers->delay(step); })));
    }
};

KORVEL_TEST_CLASS(TstDesktopPipProtocol);
#include "tst_desktop_pip_protocol.moc"
