/*
 * Feeds clipboard copies, popup clicks, focus changes and time into a capture service through the
 * fixture's fakes, then reads two records: the popup's call log and the list of side effects. A
 * copied link passes the monitor, gets a preview, and comes out as a ClipboardPreviewCaptured
 * effect plus a popup call; popup events go back in through fire() and come out as further
 * effects. The clock and the timers stand still until a test advances them, so limits can be
 * checked to the millisecond.
 */
#include "capture_service_fixture.h"
#include "features/capture/presentation/capture_main_window_listener.h"
#include "features/capture/presentation/capture_snooze_stream.h"
#include "support/app_log_capture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

const QString kFirst = QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa");
const QString kSecond = QStringLiteral("https://www.youtube.com/watch?v=bbbbbbbbbbb");

// A running service with the popup already on screen showing kFirst.
void offerFirst(CaptureServiceFixture& f) {
    // Leaves two entries in the popup's log, spawn and show, and one ClipboardPreviewCaptured
    // effect; tests that count calls or effects start from these.
    waitTask(f.service->start());
    f.clipboard->copy(kFirst);
    QTRY_VERIFY(f.popup->isVisible());
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. Each test builds its own fixture, so cooldowns, snoozes and logs don't carry
// over.
class TstCaptureService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offersACopiedUrlWithItsPreview() {
        CaptureServiceFixture f;
        waitTask(f.service->start());
        QVERIFY(f.monitor->isRunning());
        f.clipboard->copy(kFirst);
        QTRY_COMPARE(f.popup->calls, (QStringList{QStringLiteral("spawn ") + kFirst, QStringLiteral("show")}));
        QCOMPARE(f.effectsOf<ClipboardPreviewCaptured>(), QStringList{kFirst});

        // The click takes the fetched preview, not a second fetch.
        f.previews->fails = true;
        // Fields in order: URL, operation id, preset key, direct-download flag. Since fetching now
        // fails, the title below proves where the preview came from.
        f.popup->fire(DownloadClicked{kFirst, QStringLiteral("17-1"), std::nullopt, true});
        const auto& start = std::get<StartDownloadRequested>(f.effects.back());
        QCOMPARE(start.request.preview.title, QStringLiteral("Title of ") + kFirst);
        QCOMPARE(start.request.operationId, QStringLiteral("17-1"));
        QVERIFY(start.request.directDownload);
        QVERIFY(!start.request.presetSnapshot);
    }

    // A YouTube page that is no plain watch link still counts as a video, while an Instagram
    // profile stays unknown and is dropped. The urlType column is compared for offered rows.
    void classifiesBeforeOffering_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<UrlType>("urlType");
        QTest::newRow("video") << kFirst << true << UrlType::video;
        QTest::newRow("youtube page of an item") << QStringLiteral("https://www.youtube.com/feed/clip?x=1") << true
                                                 << UrlType::video;
        QTest::newRow("instagram page stays unknown") << QStringLiteral("https://www.instagram.com/someone/") << false
                                                      << UrlType::unknown;
    }
    void classifiesBeforeOffering() {
        QFETCH(QString, url);
        QFETCH(bool, offered);
        QFETCH(UrlType, urlType);
        CaptureServiceFixture f;
        // A failing fetch leaves the URL's own classification as the source of urlType in the
        // offer.
        f.previews->fails = true;
        waitTask(f.service->start());
        Q_EMIT f.monitor->urlDetected(url);
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>().size(), qsizetype(offered ? 1 : 0));
        if (offered) {
            QCOMPARE(toString(std::get<ClipboardPreviewCaptured>(f.effects.front()).preview.urlType), toString(urlType));
            QCOMPARE(f.popup->calls.first(), QStringLiteral("spawn ") + url);
        } else {
            QVERIFY(f.popup->calls.isEmpty());
        }
    }

    // Whatever lands on the clipboard ends in an offer or nothing, at once.
    void badClipboardTextNeverStopsCapture_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offers");
        QTest::newRow("10 MB of text") << QString(10'000'000, u'a') << 0;
        // Scheme 8, host 15, /watch 6 and the question mark 1 make 30 characters, so the NUL lands
        // between the question mark and v=.
        QTest::newRow("NUL inside") << QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa").insert(30, QChar(0))
                                    << 0;
        // The direction mark is dropped with the blanks around the link.
        QTest::newRow("bidi controls") << QString(QChar(0x202E)) + kFirst << 1;
        QString paragraph;
        // Ids are zero-padded to eleven digits: i = 42 gives 00000000042.
        for (int i = 0; i < 10'000; ++i)
            paragraph += QStringLiteral("https://youtu.be/%1 ").arg(i, 11, 10, QLatin1Char('0'));
        // The whole paragraph counts as one address of its first site.
        QTest::newRow("10,000 links in a paragraph") << paragraph << 1;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(document.cookie)") << 0;
        QTest::newRow("not UTF-8 once decoded") << QString::fromUtf8("https://www.youtube.com/watch?v=\xff\xfe") << 1;
        QTest::newRow("a link after all") << kFirst << 1;
    }
    void badClipboardTextNeverStopsCapture() {
        QFETCH(QString, text);
        QFETCH(int, offers);
        CaptureServiceFixture f;
        waitTask(f.service->start());
        f.clipboard->copy(text);
        QCoreApplication::processEvents();
        QCOMPARE(int(f.effectsOf<ClipboardPreviewCaptured>().size()), offers);
        // Capture still takes the next copy.
        f.popup->visible = false;
        // The popup is marked hidden first because a copy made during an offer waits for a timer,
        // and this test never advances f.timers. Rows with one offer must now reach two, rows with
        // none must reach one.
        f.clipboard->copy(kSecond);
        QTRY_COMPARE(int(f.effectsOf<ClipboardPreviewCaptured>().size()), offers + 1);
    }

    void focusedMainWindowKeepsQuiet() {
        CaptureServiceFixture f;
        waitTask(f.service->start());
        f.focus->focused = true;
        f.clipboard->copy(kFirst);
        QVERIFY(f.effects.empty());
        QVERIFY(f.popup->calls.isEmpty());
        // A focus query that fails counts as focused.
        f.focus->focused = false;
        f.focus->fails = true;
        f.clipboard->copy(kSecond);
        QVERIFY(f.effects.empty());
        f.focus->fails = false;
        // kFirst has already passed the monitor once, so the monitor is told to accept it again
        // before the same link is copied.
        f.monitor->allowRetry(kFirst);
        f.clipboard->copy(kFirst);
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>(), QStringList{kFirst});
    }

    void focusDuringTheFetchDropsTheOffer() {
        CaptureServiceFixture f;
        waitTask(f.service->start());
        // The fetch stays parked until released() is emitted, which leaves room for the main
        // window to come forward in between. The preview then arrives but is dropped before any
        // effect or popup call.
        f.previews->holds = true;
        f.clipboard->copy(kFirst);
        f.service->setMainWindowForeground(true);
        Q_EMIT f.previews->released();
        QCoreApplication::processEvents();
        QVERIFY(f.effects.empty());
        QVERIFY(f.popup->calls.isEmpty());
    }

    void switchingWindowsDuringTheSpawnHidesThePopup() {
        CaptureServiceFixture f;
        // The hook runs inside the fake's spawn, after the checks that let the offer through.
        // Focus therefore counts once more when the spawn returns, and the log ends in hide where
        // a normal offer has show.
        f.popup->duringSpawn = [&f] { f.focus->focused = true; };
        waitTask(f.service->start());
        f.clipboard->copy(kFirst);
        QTRY_COMPARE(f.popup->calls, (QStringList{QStringLiteral("spawn ") + kFirst, QStringLiteral("hide")}));
    }

    void aFailedFetchStillOffersTheUrl() {
        CaptureServiceFixture f;
        f.previews->fails = true;
        waitTask(f.service->start());
        f.clipboard->copy(kFirst);
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>(), QStringList{kFirst});
        // With no metadata fetched, the item id comes from the v= value of the link.
        const VideoPreview& preview = std::get<ClipboardPreviewCaptured>(f.effects.front()).preview;
        QVERIFY(!preview.hasFetchedMetadata);
        QCOMPARE(preview.itemId, QStringLiteral("aaaaaaaaaaa"));
    }

    // While the popup shows an offer, the newest copy waits 1.5 s and
    // replaces one still waiting.
    void copiesDuringAnOfferWaitOutTheDebounce() {
        CaptureServiceFixture f;
        offerFirst(f);
        const QString third = QStringLiteral("https://www.youtube.com/watch?v=ccccccccccc");
        f.clipboard->copy(kSecond);
        f.timers->advance(500ms);
        f.clipboard->copy(third);
        // The wait starts over with each copy: 1,999 ms have passed since kSecond but 1,499 ms
        // since third. Had the first timer been kept, it would have fired 1,000 ms after third was
        // copied. The two logged calls are the spawn and show of the first offer.
        f.timers->advance(1'499ms);
        QCOMPARE(f.popup->calls.size(), 2);
        f.timers->advance(1ms);
        QTRY_COMPARE(f.popup->calls.last(), QStringLiteral("pushQueue ") + third);
        QVERIFY(!f.popup->calls.join(u' ').contains(kSecond));

        // A direct download keeps a waiting candidate; a download through the
        // main window's flow cancels it.
        const QString fourth = QStringLiteral("https://www.youtube.com/watch?v=ddddddddddd");
        f.clipboard->copy(fourth);
        f.popup->fire(DownloadClicked{third, QStringLiteral("1-1"), std::nullopt, true});
        f.timers->advance(1'500ms);
        QTRY_COMPARE(f.popup->calls.last(), QStringLiteral("pushQueue ") + fourth);
        const QString fifth = QStringLiteral("https://www.youtube.com/watch?v=eeeeeeeeeee");
        f.clipboard->copy(fifth);
        // The false flag marks the main window's flow; fifth was waiting and must not appear even
        // after its full 1.5 s.
        f.popup->fire(DownloadClicked{fourth, std::nullopt, std::nullopt, false});
        f.timers->advance(1'500ms);
        QCoreApplication::processEvents();
        QVERIFY(!f.popup->calls.join(u' ').contains(fifth));
    }

    // An acted-on URL is refused for 120 s; the notice comes at most once a minute.
    void anActedOnUrlIsRefusedForAWhile() {
        CaptureServiceFixture f;
        offerFirst(f);
        f.popup->fire(PopupDismissed{kFirst});
        f.popup->visible = false;
        // The copies fall 10, 20 and 70 s after the dismissal. The first gives a notice, the
        // second is refused silently, and the third comes 60 s after the first notice and gives
        // another: two notices, no offer.
        for (const auto step : {10s, 10s, 50s}) {
            f.clock->advance(step);
            f.monitor->allowRetry(kFirst);
            f.clipboard->copy(kFirst);
        }
        QCOMPARE(f.effectsOf<NotifyUrlDeduplicated>(), (QStringList{kFirst, kFirst}));
        QCOMPARE(f.effectsOf<ClipboardPreviewCaptured>(), QStringList{kFirst});
        // This reaches 121 s after the dismissal. The refusals in between did not extend the
        // limit, or the one at 70 s would still block the link.
        f.clock->advance(51s);
        f.monitor->allowRetry(kFirst);
        f.clipboard->copy(kFirst);
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>(), (QStringList{kFirst, kFirst}));
        QCOMPARE(f.popup->calls.last(), QStringLiteral("showPreview ") + kFirst);
    }

    void cooldownsCanBeLifted() {
        CaptureServiceFixture f;
        offerFirst(f);
        f.popup->fire(DownloadClicked{kFirst, QStringLiteral("1-1"), std::nullopt, false});
        f.popup->visible = false;
        // This test never calls monitor->allowRetry: allowDownloadRetry, and resetCooldowns
        // further down, must each be enough for the same link to be offered again.
        f.service->allowDownloadRetry(kFirst);
        f.clipboard->copy(kFirst);
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>().size(), qsizetype(2));

        f.popup->fire(OpenInAppClicked{kFirst});
        QCOMPARE(f.effectsOf<OpenInAppUrl>(), QStringList{kFirst});
        f.popup->visible = false;
        f.clipboard->copy(kFirst);
        QCOMPARE(f.effectsOf<ClipboardPreviewCaptured>().size(), qsizetype(2));
        f.service->resetCooldowns();
        f.clipboard->copy(kFirst);
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>().size(), qsizetype(3));
    }

    void theTrackerKeepsTenButTheBlocklistHoldsTheOldest() {
        const auto clock = std::make_shared<ManualClock>();
        RecentUrlTracker tracker(clock);
        // Eleven marks go in, 0 to 10. The tracker holds ten, so 0 falls out and 1 stays; at
        // exactly 120 s a mark has expired.
        for (int i = 0; i < 11; ++i)
            tracker.markActioned(QString::number(i));
        QVERIFY(!tracker.isRecentlyActioned(QStringLiteral("0")));
        QVERIFY(tracker.isRecentlyActioned(QStringLiteral("1")));
        clock->advance(120s);
        QVERIFY(!tracker.isRecentlyActioned(QStringLiteral("10")));

        CaptureServiceFixture f;
        offerFirst(f);
        // kFirst is acted on first and ten other links follow, which would push it out of a list
        // of ten. The copy 30 s later must still be refused, so the service remembers it by more
        // than the tracker.
        for (int i = 0; i < 11; ++i)
            f.popup->fire(OpenInAppClicked{i == 0 ? kFirst : QStringLiteral("https://youtu.be/%1").arg(i)});
        f.popup->visible = false;
        f.clock->advance(30s);
        f.monitor->allowRetry(kFirst);
        f.clipboard->copy(kFirst);
        QCOMPARE(f.effectsOf<NotifyUrlDeduplicated>(), QStringList{kFirst});
    }

    void popupEventsBecomeSideEffects() {
        CaptureServiceFixture f;
        offerFirst(f);
        // offerFirst has left its effect at index 0, so the first five events fill 1 to 5 in the
        // order of firing. PositionChanged adds nothing, which keeps the total at 6.
        f.popup->fire(ThumbnailClicked{kFirst});
        f.popup->fire(PlayFileClicked{QStringLiteral("/m/a.mp4")});
        f.popup->fire(OpenSavedFolderClicked{QStringLiteral("/m/a.mp4")});
        f.popup->fire(MenuOpenSettingsRequested{});
        f.popup->fire(MenuOpenAppRequested{});
        f.popup->fire(PositionChanged{});
        QCOMPARE(f.effectsOf<OpenExternalUrl>(), QStringList{kFirst});
        QCOMPARE(f.effects.size(), size_t(6));
        QVERIFY(std::holds_alternative<PlaySavedFile>(f.effects[2]));
        QVERIFY(std::holds_alternative<OpenSavedFolder>(f.effects[3]));
        QVERIFY(std::holds_alternative<OpenCaptureSettings>(f.effects[4]));
        QVERIFY(std::holds_alternative<OpenMainAppWindow>(f.effects[5]));
        // A click on a URL that left the cache falls back to its classification.
        f.popup->fire(DownloadClicked{kSecond, std::nullopt, QStringLiteral("p"), false});
        const auto& start = std::get<StartDownloadRequested>(f.effects.back());
        QCOMPARE(start.request.preview.itemId, QStringLiteral("bbbbbbbbbbb"));
        QCOMPARE(start.request.presetKey, QStringLiteral("p"));
    }

    void snoozeUntilResumed() {
        CaptureServiceFixture f;
        offerFirst(f);
        f.popup->fire(SnoozeSelected{SnoozeDuration::untilManuallyResumed});
        QTRY_COMPARE(f.effects.size(), size_t(2));
        QVERIFY(std::holds_alternative<ShowSnoozeToast>(f.effects.back()));
        QVERIFY(!f.popup->isVisible());
        QVERIFY(f.preferences->containsKey(SharedPreferencesSnoozeStore::kKey));
        // This duration has no expiry: 48 hours later a copy still adds no effect.
        f.clock->advance(std::chrono::hours(48));
        f.clipboard->copy(kSecond);
        QCOMPARE(f.effects.size(), size_t(2));

        waitTask(f.service->resumeFromSnooze());
        QVERIFY(!f.preferences->containsKey(SharedPreferencesSnoozeStore::kKey));
        f.clipboard->copy(QStringLiteral("https://www.youtube.com/watch?v=ccccccccccc"));
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>().size(), qsizetype(2));
    }

    void aSnoozeThatCannotBeStoredHoldsForTheRun() {
        const AppLogCapture log;
        CaptureServiceFixture f;
        offerFirst(f);
        // Refused writes make the save fail, yet the snooze takes hold in memory.
        // CapturePreferenceSaveFailed comes in place of the toast, and the later copy of kSecond
        // brings no second offer.
        f.backend->setRefuseWrites(true);
        f.popup->fire(SnoozeSelected{SnoozeDuration::untilManuallyResumed});
        QTRY_VERIFY(std::holds_alternative<CapturePreferenceSaveFailed>(f.effects.back()));
        QVERIFY(f.effectsOf<ShowSnoozeToast>().isEmpty());
        QVERIFY(log.text().contains(u"[Capture] snooze state not saved, kept for this session only"));
        f.clipboard->copy(kSecond);
        QCOMPARE(f.effectsOf<ClipboardPreviewCaptured>().size(), qsizetype(1));
        // A direct caller gets the failed save as an exception from the task, while the popup's
        // path reports it as an effect.
        QVERIFY(failureOf(f.service->snoozeFor(SnoozeDuration::oneHour)));
    }

    void aTimedSnoozeEndsByItself() {
        CaptureServiceFixture f;
        waitTask(f.service->start());
        waitTask(f.service->snoozeFor(SnoozeDuration::thirtyMinutes));
        f.clipboard->copy(kFirst);
        QVERIFY(f.effects.empty());
        // The clock is moved and f.timers is not: the next copy finds the snooze over at exactly
        // 30 minutes.
        f.clock->advance(30min);
        f.clipboard->copy(kSecond);
        QTRY_COMPARE(f.effectsOf<ClipboardPreviewCaptured>(), QStringList{kSecond});

        // The stored snooze is read again at the next start.
        waitTask(f.service->snoozeFor(SnoozeDuration::oneDay));
        CaptureServiceFixture restarted;
        restarted.preferences = f.preferences;
        // Plays a new run of the program: monitor, popup, focus and timers are new, while the
        // preferences and the clock are taken over, so the one-day snooze is found and has not run
        // out.
        DefaultCaptureService again({restarted.monitor, restarted.popup, restarted.previews,
                                     std::make_shared<SharedPreferencesSnoozeStore>(f.preferences), restarted.focus,
                                     f.clock, restarted.timers});
        waitTask(again.start());
        QCOMPARE(again.snoozeState().duration, SnoozeDuration::oneDay);
    }

    // The stream says when a timed snooze ends; the service's state stays.
    void theSnoozeStreamReportsTheEnd() {
        CaptureServiceFixture f;
        waitTask(f.service->snoozeFor(SnoozeDuration::thirtyMinutes));
        CaptureSnoozeStream stream(f.service, f.clock, f.timers);
        // The list begins with the current state, so a size of 1 means no change was signalled.
        // The end at 30 minutes makes 2, and the next snooze makes 3.
        std::vector<SnoozeState> sent{stream.state()};
        QObject::connect(&stream, &CaptureSnoozeStream::stateChanged,
                         [&sent](const SnoozeState& state) { sent.push_back(state); });
        f.timers->advance(30min - 1ms);
        QCOMPARE(sent.size(), size_t(1));
        f.timers->advance(1ms);
        QCOMPARE(sent.size(), size_t(2));
        QVERIFY(sent.back().isInactiveRecord());
        // A duration read from the service therefore does not tell whether the snooze still runs.
        QCOMPARE(f.service->snoozeState().duration, SnoozeDuration::thirtyMinutes);
        waitTask(f.service->snoozeFor(SnoozeDuration::untilManuallyResumed));
        f.timers->advance(std::chrono::hours(100));
        QCOMPARE(sent.size(), size_t(3));
        QCOMPARE(stream.state().duration, SnoozeDuration::untilManuallyResumed);
    }

    void startStopAndDispose() {
        CaptureServiceFixture f;
        waitTask(f.service->start());
        waitTask(f.service->start());
        // A repeated start is a no-op, which offerFirst below relies on when it starts the service
        // a third time.
        QCOMPARE(f.clipboard->starts, 1);
        offerFirst(f);
        waitTask(f.service->stop());
        QVERIFY(!f.monitor->isRunning());
        QCOMPARE(f.popup->calls.last(), QStringLiteral("hide"));
        waitTask(f.service->stop());
        waitTask(f.service->start());
        // dispose() is final where stop() is not: the service started again after a stop, but a
        // start after dispose() fails. A second dispose() does not reach the popup again.
        waitTask(f.service->dispose());
        waitTask(f.service->dispose());
        QCOMPARE(f.popup->calls.count(QStringLiteral("dispose")), 1);
        const std::exception_ptr late = failureOf(f.service->start());
        QCOMPARE(errorText(late), QStringLiteral("DefaultCaptureService.start() called after dispose()"));
    }

    // The main window coming forward drops the offer on its way and hides the popup.
    void theMainWindowComingForwardHidesThePopup() {
        const AppLogCapture log;
        CaptureServiceFixture f;
        CaptureMainWindowListener listener(f.focus, f.service);
        offerFirst(f);
        listener.focusLost();
        QVERIFY(f.popup->isVisible());
        // A failing query here is logged and the popup stays, whereas a copy arriving during such
        // a failure takes it for a focused window and stays quiet.
        f.focus->fails = true;
        listener.focusGained();
        QVERIFY(log.text().contains(u"[Capture] focus refresh failed"));
        QVERIFY(f.popup->isVisible());
        f.focus->fails = false;
        f.focus->focused = true;
        listener.applicationStateChanged();
        QTRY_VERIFY(!f.popup->isVisible());
        f.popup->visible = true;
        // Once detached, the listener must not react even though f.focus still answers focused;
        // visible was set by hand so that a hide would be noticed.
        listener.detach();
        listener.focusGained();
        QVERIFY(f.popup->isVisible());
    }

    void waylandIsRefusedWithItsReason() {
        const AppLogCapture log;
        CaptureServiceFixture f;
        // The last field names the session type; the refused start must leave the monitor it
        // shares with f.service switched off.
        DefaultCaptureService wayland({f.monitor, f.popup, f.previews,
                                       std::make_shared<SharedPreferencesSnoozeStore>(f.preferences), f.focus, f.clock,
                                       f.timers, QStringLiteral("wayland")});
        QVERIFY(failureOf(wayland.start()));
        QVERIFY(!wayland.isRunning());
        QVERIFY(!f.monitor->isRunning());
        QVERIFY(log.text().contains(u"floating capture needs X11 or XWayland"));
    }

    void aFailedStartLeavesCaptureStopped() {
        const AppLogCapture log;
        CaptureServiceFixture f;
        f.clipboard->failStart = true;
        QVERIFY(failureOf(f.service->start()));
        QVERIFY(!f.service->isRunning());
        QVERIFY(log.text().contains(u"[Capture] start failed"));
        f.clipboard->failStart = false;
        // Emitted by hand, as if a link had come in after all; a service whose start failed must
        // not act on it.
        Q_EMIT f.monitor->urlDetected(kFirst);
        QVERIFY(f.effects.empty());
    }
};

// The class has Q_OBJECT in a .cpp, so its moc output must be included after the class definition
// in the same source.
KORVEL_TEST_CLASS(TstCaptureService);
#include "tst_capture_service.moc"
