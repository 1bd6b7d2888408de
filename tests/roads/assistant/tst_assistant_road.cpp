/*
 * Plays one long visit to Support against the running app. Clicks and keys go in at fixed points
 * of the window, and FakeSupportDesk answers in the server's place. What happened is judged from
 * outside the app: by the requests the desk received, by comparing cut-outs of the window's
 * picture, and by the clipboard. The stages of askAndEscalate share one app run and one desk, so
 * each starts from the screen and the request counts the stage before it left, and they cannot be
 * reordered or dropped singly.
 */
#include "road_fixture.h"
#include "support/fake_support_desk.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTimeZone>

using namespace korvel::test;

// A person opens Support, goes on to the assistant, asks how to make their
// downloads faster, reads and copies the answer, finds the chat again in
// their history, and hands it to the support team as a ticket.
class AssistantRoadTest : public RoadFixture {
    Q_OBJECT

    static constexpr QPoint supportOnRail{100, 282};
    static constexpr QPoint restingPlace{120, 480};
    static constexpr QPoint helpTab{410, 124};
    static constexpr QPoint assistantOnContactCard{648, 660};
    static constexpr QPoint welcomeInput{600, 386};
    // The question field moves once a chat is open: it is at y 386 on the welcome screen and at y
    // 680 in the chat.
    static constexpr QPoint chatInput{600, 680};
    static constexpr QPoint answerBubble{480, 464};
    static constexpr QPoint copyOnAnswer{370, 504};
    static constexpr QPoint escalateOnBar{1055, 66};
    static constexpr QPoint backOnBar{272, 66};
    static constexpr QPoint historyOnBar{1120, 66};
    static constexpr QPoint historySearch{380, 125};
    static constexpr QPoint allChip{520, 125};
    static constexpr QPoint escalatedChip{700, 125};
    // Holds only for the full list, with the search empty and the All chip chosen. The session
    // added thirty days back is expected here.
    static constexpr QPoint oldestCard{400, 540};
    // Where toasts show. A toast's countdown keeps the window moving, so a
    // settled picture never holds one: a toast is looked for here at once.
    static constexpr QRect toastArea{716, 650, 420, 60};
    // Spans x 960 to 1149 and y 45 to 84, so the points escalateOnBar and historyOnBar lie inside
    // it too.
    static constexpr QRect barBadge{960, 45, 190, 40};
    static inline const QString answer = QStringLiteral("Use **Best** quality and `--format`, then *check* the file.");

    // Made in initTestCase because it needs the work folder's path. It lives for the whole suite,
    // so its record of requests keeps growing and the counts below are running totals.
    std::unique_ptr<FakeSupportDesk> m_desk;

    // The desk records requests by path whatever their method. Keeping only the POSTs lets a count
    // stand for chats started, undisturbed by other requests to the same path.
    QList<FakeSupportDesk::Received> posts(const QString& path) const
    {
        QList<FakeSupportDesk::Received> found;
        for (const FakeSupportDesk::Received& request : m_desk->received(path))
            if (request.method == QLatin1String("POST"))
                found.append(request);
        return found;
    }

    // False means the screen was still changing when the bound ran out.
    bool settle() { return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)); }

    // Support's help ends with the contact card.
    void scrollToContactCard()
    {
        const QPoint overHelp = m_app->at(700, 400);
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(overHelp.x()), QString::number(overHelp.y())});
        // Button 5 is the wheel turned down, and it acts on what lies under the pointer, hence the
        // move first. Forty notches 20 ms apart take about 0.8 seconds and are meant to run into
        // the end of the page, which gives the contact card a fixed place.
        m_display->xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"),
                            QStringLiteral("20"), QStringLiteral("5")});
        QVERIFY(settle());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ROAD_STEP(prepareSuite());
        m_desk = std::make_unique<FakeSupportDesk>(m_work.path());
    }
    void cleanup() { finishRoad(); }

    void askAndEscalate()
    {
        ROAD_STEP(useSeasonedHome());
        // Starts from the desk's own environment, and the time zone is added before the app starts
        // because a process receives its environment at launch.
        QProcessEnvironment environment = m_desk->environment();
        // East of UTC, so an evening's date is not UTC's.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        ROAD_STEP(startApp({}, environment));
        QVERIFY(clickAndSettle(supportOnRail));
        saveShot(QStringLiteral("assistant-support"));
        scrollToContactCard();
        saveShot(QStringLiteral("assistant-support-bottom"));
        QVERIFY2(clickAndSettle(assistantOnContactCard), "the assistant did not open");
        saveShot(QStringLiteral("assistant-welcome"));

        // The question goes with Enter; the chat shows the answer's markdown.
        m_display->click(m_app->at(welcomeInput.x(), welcomeInput.y()));
        m_display->type(QStringLiteral("How do I speed up downloads?"));
        m_display->key(QStringLiteral("Return"));
        // The session's path can only be read once the desk has answered the start with its id, so
        // the POST checked next needs no wait of its own.
        QVERIFY2(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/assistant/sessions/s-1")).isEmpty(); },
                                 roadBound(20000)),
                 "the chat never read its session");
        const auto started = posts(QStringLiteral("/assistant/sessions"));
        // Exactly one: a question sent twice by a single Enter would fail here.
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().body, QJsonObject({{QStringLiteral("message"), QStringLiteral("How do I speed up downloads?")}}));
        QVERIFY(settle());
        saveShot(QStringLiteral("assistant-chat"));

        // While the desk holds the next answer, the dots show.
        m_desk->holdAnswers(true);
        m_display->click(m_app->at(chatInput.x(), chatInput.y()));
        m_display->type(QStringLiteral("And for playlists?"));
        // Taken with the text already typed, so that typing is not mistaken for the send.
        const QImage typed = windowPicture();
        m_display->key(QStringLiteral("Return"));
        QVERIFY(QTest::qWaitFor([&] { return m_desk->received(QStringLiteral("/assistant/sessions/s-1/messages")).size() == 1; },
                                roadBound(20000)));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != typed; }, roadBound(10000)), "nothing showed the send");
        saveShot(QStringLiteral("assistant-thinking"));
        m_desk->holdAnswers(false);
        // The first read followed the start of the chat, the second follows the released answer,
        // and the escalation below brings the third. The count is compared for equality, so one
        // read too many fails the wait as surely as one too few.
        QVERIFY2(QTest::qWaitFor([&] { return m_desk->received(QStringLiteral("/assistant/sessions/s-1")).size() == 2; },
                                 roadBound(20000)),
                 "the chat did not read the session again after the send");
        QVERIFY(settle());
        saveShot(QStringLiteral("assistant-chat-two"));

        // Copy: the answer's raw markdown goes to the clipboard.
        const QPoint overAnswer = m_app->at(answerBubble.x(), answerBubble.y());
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(overAnswer.x()), QString::number(overAnswer.y())});
        QVERIFY(settle());
        m_display->click(m_app->at(copyOnAnswer.x(), copyOnAnswer.y()));
        // The asterisks and backticks in the expected text tell the raw markdown from the rendered
        // answer, which would lack them.
        QVERIFY2(QTest::qWaitFor([&] { return readClipboard() == answer; }, roadBound(10000)),
                 qPrintable(QStringLiteral("the clipboard holds: ") + readClipboard()));
        saveShot(QStringLiteral("assistant-copied"));
        // The copied state ends by itself.
        const QRect copyLabel(270, 490, 260, 30);
        const QImage copied = windowPicture().copy(copyLabel);
        // The strip compared does not overlap toastArea, so a toast coming or going cannot end
        // this wait.
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture().copy(copyLabel) != copied; }, roadBound(10000)),
                 "the answer stayed copied");

        // Escalate: the desk gets the trimmed subject and makes a ticket.
        const QImage quiet = windowPicture().copy(toastArea);
        QVERIFY2(clickAndSettle(escalateOnBar), "the escalation dialog did not open");
        saveShot(QStringLiteral("assistant-escalation-dialog"));
        // Typed without a click first, so the dialog must open with its subject field focused. The
        // two spaces on either side are there to be trimmed.
        m_display->type(QStringLiteral("  Slow downloads  "));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/assistant/sessions/s-1/escalate")).isEmpty(); },
                                 roadBound(20000)),
                 "the desk got no escalation");
        QCOMPARE(m_desk->received(QStringLiteral("/assistant/sessions/s-1/escalate")).first().body,
                 QJsonObject({{QStringLiteral("subject"), QStringLiteral("Slow downloads")}}));
        // The dialog must be gone as well, since it could itself change the picture in the toast's
        // area.
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing() && windowPicture().copy(toastArea) != quiet; }, roadBound(20000)),
                 "no toast told of the ticket");
        saveShot(QStringLiteral("assistant-escalated-toast"));
        QVERIFY(QTest::qWaitFor([&] { return m_desk->received(QStringLiteral("/assistant/sessions/s-1")).size() == 3; },
                                roadBound(20000)));
        QVERIFY(settle());
        saveShot(QStringLiteral("assistant-escalated"));

        // History: the desk's dates fall into their groups; search and filter narrow them.
        const QTimeZone tokyo("Asia/Tokyo");
        const QDateTime midnight(QDateTime::currentDateTime().toTimeZone(tokyo).date(), QTime(0, 0), tokyo);
        m_desk->addSession(QStringLiteral("old"), QStringLiteral("Subtitles"), QStringLiteral("active"),
                           midnight.addDays(-30).toUTC().toString(Qt::ISODate));
        m_desk->addSession(QStringLiteral("week"), QStringLiteral("Speed on Wi-Fi"), QStringLiteral("escalated"),
                           midnight.addDays(-3).toUTC().toString(Qt::ISODate));
        // One hour before Tokyo's midnight. If it is 20:00 UTC on the 9th, Tokyo has 05:00 on the
        // 10th; its midnight is 15:00 UTC on the 9th and this session falls at 14:00 UTC on the
        // 9th. By UTC dates that is today, by the person's clock yesterday.
        m_desk->addSession(QStringLiteral("yesterday"), QStringLiteral("Audio only"), QStringLiteral("active"),
                           midnight.addSecs(-3600).toUTC().toString(Qt::ISODate));
        QVERIFY2(clickAndSettle(backOnBar), "back did not leave the chat");
        QVERIFY2(clickAndSettle(historyOnBar), "the history did not open");
        saveShot(QStringLiteral("assistant-history"));
        m_display->click(m_app->at(historySearch.x(), historySearch.y()));
        m_display->type(QStringLiteral("speed"));
        QVERIFY(settle());
        saveShot(QStringLiteral("assistant-history-speed"));
        // The list below the search field, not the field's own text.
        const QRect list(250, 160, 560, 540);
        const QImage lower = windowPicture().copy(list);
        // Selects the old text so that the next word replaces it.
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QStringLiteral("Speed"));
        QVERIFY(settle());
        QVERIFY2(windowPicture().copy(list) == lower, "Speed and speed found different sessions");
        // The search must be emptied before the oldest card is opened: its title, Subtitles, does
        // not match "speed".
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->key(QStringLiteral("BackSpace"));
        QVERIFY(clickAndSettle(escalatedChip));
        saveShot(QStringLiteral("assistant-history-escalated"));
        // The oldest session is active, so the Escalated filter would hide it.
        QVERIFY(clickAndSettle(allChip));

        // An escalation answered without a ticket refreshes the session without a toast.
        m_desk->answerEscalationsWithoutTicket(true);
        const QPoint oldest = m_app->at(oldestCard.x(), oldestCard.y());
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(oldest.x()), QString::number(oldest.y())});
        // Two presses 80 ms apart make a double click. Had another card been at this point, the
        // wait for the old session's path would fail.
        m_display->xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                            QStringLiteral("80"), QStringLiteral("1")});
        QVERIFY(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/assistant/sessions/old")).isEmpty(); },
                                roadBound(20000)));
        QVERIFY(settle());
        const QImage quietOld = windowPicture().copy(toastArea);
        const QImage unbadged = windowPicture().copy(barBadge);
        QVERIFY2(clickAndSettle(escalateOnBar), "the escalation dialog did not open again");
        m_display->type(QStringLiteral("Subtitles missing"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/assistant/sessions/old/escalate")).isEmpty(); },
                                roadBound(20000)));
        // The badge shows once the session is read again, and no toast with it.
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing() && windowPicture().copy(barBadge) != unbadged; }, roadBound(20000)),
                 "the escalated badge did not show");
        // Looked at before settling, because settling would outlast a toast and hide that one had
        // shown.
        QVERIFY2(windowPicture().copy(toastArea) == quietOld, "an escalation without a ticket raised a toast");
        QVERIFY(settle());
        saveShot(QStringLiteral("assistant-escalated-no-ticket"));

        // Desk down: starting gives the toast and the question comes back.
        m_desk->setDown(true);
        QVERIFY(clickAndSettle(backOnBar));
        m_display->click(m_app->at(welcomeInput.x(), welcomeInput.y()));
        m_display->type(QStringLiteral("Are you there?"));
        m_display->key(QStringLiteral("Return"));
        // The second start of the whole run. The desk records the request even while it is down.
        QVERIFY(QTest::qWaitFor([&] { return posts(QStringLiteral("/assistant/sessions")).size() == 2; },
                                roadBound(20000)));
        // The earlier pictures of this area show the chat, not the welcome screen, so the area is
        // judged by itself instead of against one of them.
        QVERIFY2(QTest::qWaitFor([&] { return !isPlain(windowPicture().copy(toastArea)); }, roadBound(20000)),
                 "no toast told that the chat did not start");
        saveShot(QStringLiteral("assistant-desk-down-toast"));
        QVERIFY(settle());
        saveShot(QStringLiteral("assistant-desk-down"));
        m_desk->setDown(false);
    }
};

KORVEL_TEST_CLASS(AssistantRoadTest);
#include "tst_assistant_road.moc"
