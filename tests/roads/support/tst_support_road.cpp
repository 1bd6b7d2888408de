#include "road_fixture.h"
#include "support/fake_support_desk.h"
#include "support/test_registry.h"

#include <QDir>
#include <functional>
#include <QJsonDocument>
#include <csignal>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <httplib.h>

using namespace korvel::test;
using namespace Qt::StringLiterals;

// A person's download fails; they open Support from the rail and find the
// problem with what went wrong and what to do, dismiss it and bring it back,
// then look for help about cookies in the FAQ, open an answer, send a
// ticket about the problem that a support desk of the road's own receives,
// find it in their tickets and talk with the team in its chat. In Dunvale
// the same problem is a row under underlined tabs.
class SupportRoadTest : public RoadFixture {
    Q_OBJECT

    static constexpr QPoint supportOnRail{100, 282};
    // Below the rail's items, over nothing that hovers.
    static constexpr QPoint restingPlace{120, 480};

    bool settle() { return QTest::qWaitFor([&] { return screenSettled(); }, roadBound(15000)); }

    static constexpr QPoint dismissOnCard{1100, 334};
    static constexpr QPoint retryOnCard{311, 471};
    static constexpr QPoint restoreDismissed{335, 410};
    static constexpr QPoint helpTab{410, 124};
    static constexpr QPoint faqSearch{600, 500};
    static constexpr QPoint firstFaqRow{600, 644};
    static constexpr QPoint problemsTab{305, 124};
    static constexpr QPoint newTicketOnCard{420, 471};
    static constexpr QPoint ticketsOnHelp{990, 330};
    static constexpr QPoint firstTicketRow{600, 250};
    static constexpr QPoint replyField{600, 664};
    static constexpr QPoint backOnPage{284, 138};
    static constexpr QRect messagesArea{256, 170, 880, 450};
    static constexpr QPoint writeToUs{780, 660};
    static constexpr QPoint descriptionField{575, 395};
    static constexpr QPoint openMailApp{763, 540};
    static constexpr QPoint messagesOnStrip{946, 20};
    static constexpr QRect stripArea{700, 0, 320, 40};
    static constexpr QPoint messageField{970, 637};
    static constexpr QPoint sendMessage{1095, 684};
    static constexpr QPoint deleteConversation{847, 684};
    // Dunvale's URL field.
    static constexpr QPoint dunvaleUrlField{450, 85};
    static constexpr QPoint dunvaleSupportOnRail{112, 508};
    static constexpr QPoint dunvaleRailDark{100, 690};
    // The tabs, and the open problem row's buttons.
    static constexpr QPoint dunvaleHelpTab{372, 131};
    static constexpr QPoint dunvaleRetry{869, 281};
    static constexpr QPoint dunvaleNewTicket{978, 281};
    static constexpr QPoint dunvaleCollapse{1060, 281};
    static constexpr QPoint dunvaleDismiss{1100, 281};
    static constexpr QPoint dunvaleRestore{330, 330};
    static constexpr QPoint dunvaleQuickFailed{400, 230};
    // Around the problem row's error mark, and its explanation.
    static constexpr QRect dunvaleRowMark{270, 268, 26, 26};
    static constexpr QRect dunvaleRowDetails{310, 325, 450, 45};
    static inline const QColor unreadBadge{0x18, 0xA0, 0xFB};

    // The unread badge is drawn in its own blue somewhere in the top strip.
    bool badgeShows()
    {
        const QImage strip = windowPicture().copy(stripArea).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (strip.pixel(x, y) == unreadBadge.rgb())
                    return true;
        return false;
    }

    // Whether any pixel of `area` passes `test`.
    bool anyPixel(QRect area, const std::function<bool(QColor)>& test) const
    {
        const QImage picture = windowPicture().copy(area).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (test(picture.pixelColor(x, y)))
                    return true;
        return false;
    }
    // The problem row's red error mark, undimmed by any dialog.
    bool problemRowShows() const
    {
        return anyPixel(dunvaleRowMark, [](QColor c) { return c.red() > 190 && c.green() < 70 && c.blue() < 70; });
    }
    // The open row's explanation under its name.
    bool rowDetailsShow() const
    {
        return anyPixel(dunvaleRowDetails, [](QColor c) { return c.lightness() < 160; });
    }

    std::unique_ptr<FakeSupportDesk> m_desk;
    static inline const QString dismissedKey = QStringLiteral("support_dismissed_failures");

    void restPointer() const
    {
        const QPoint rest = m_app->at(restingPlace.x(), restingPlace.y());
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(rest.x()), QString::number(rest.y())});
    }

    // Clicks, then rests the pointer where it hovers nothing, so only what
    // the click did changes the window.
    bool clickChanges(QPoint at)
    {
        const QImage before = windowPicture();
        m_display->click(m_app->at(at.x(), at.y()));
        restPointer();
        return QTest::qWaitFor([&] { return windowPicture() != before; }, roadBound(10000)) && settle();
    }

    // A toast shows at the window's bottom end corner, known by the colour of
    // the stripe along its start edge. It is looked for as soon as it may
    // show: its countdown line keeps the window moving until it is gone, so
    // a steady window has no toast any more.
    bool toastShows(QColor accent)
    {
        return QTest::qWaitFor([&] {
            const QImage picture = windowPicture().convertToFormat(QImage::Format_RGB32);
            // The card is 420 px wide, 16 px from the edges; its stripe starts 1 px in.
            const int stripe = picture.width() - 16 - 420 + 2;
            for (int y = picture.height() - 120; y < picture.height() - 16; ++y) {
                const QColor seen = picture.pixelColor(stripe, y);
                if (std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green())
                        + std::abs(seen.blue() - accent.blue()) < 24)
                    return true;
            }
            return false;
        }, roadBound(10000));
    }
    static inline const QColor errorToast{0xDC, 0x26, 0x26};
    static inline const QColor infoToast{0x3B, 0x82, 0xF6};

private Q_SLOTS:
    void initTestCase()
    {
        ROAD_STEP(prepareSuite());
        m_server.server().Get("/gone/.*", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html><body><h1>Not here any more</h1></body></html>", "text/html");
        });
        m_server.start();
        m_desk = std::make_unique<FakeSupportDesk>(m_work.path());
    }
    void cleanup() { finishRoad(); }

    void aFailedDownloadShowsUpInSupport()
    {
        const QString url = m_server.baseUrl() + QStringLiteral("/gone/page");
        ROAD_STEP(useSeasonedHome());
        // A mail opener that finds no mail program, as xdg-open answers on a desktop without one.
        const QString stubs = m_work.path() + QStringLiteral("/stubs");
        QVERIFY(QDir().mkpath(stubs));
        QFile opener(stubs + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1/opened'\nexit 3\n").arg(stubs).toUtf8());
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = m_desk->environment();
        environment.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(startFromUrlField(url));
        QVERIFY(waitForStatus(url, {QStringLiteral("failed")}, roadBound(90000)));

        QVERIFY2(clickChanges(supportOnRail), "the rail's support item showed nothing");
        saveShot(QStringLiteral("support-problems"));
        const qint64 id = rows().first().id;

        // The retry says it started; the gone page fails it again.
        const QImage beforeRetry = windowPicture();
        m_display->click(m_app->at(retryOnCard.x(), retryOnCard.y()));
        restPointer();
        // The card stays as it was; only the toast changes the window.
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != beforeRetry; }, roadBound(10000)), "the retry said nothing");
        QVERIFY2(toastShows(infoToast), "the retry showed no toast");
        saveShot(QStringLiteral("support-retry-started"));
        QVERIFY(waitForStatus(m_server.baseUrl() + QStringLiteral("/gone/page"), {QStringLiteral("failed")}, roadBound(90000)));

        QVERIFY2(clickChanges(dismissOnCard), "dismissing the problem changed nothing");
        saveShot(QStringLiteral("support-dismissed"));
        QVERIFY2(QTest::qWaitFor([&] {
                     return storedValues().value(dismissedKey).toArray() == QJsonArray{QString::number(id)};
                 }, roadBound(10000)),
                 "the dismissed problem was not stored");

        QVERIFY2(clickChanges(restoreDismissed), "bringing the problem back changed nothing");
        QVERIFY2(QTest::qWaitFor([&] { return !storedValues().contains(dismissedKey); }, roadBound(10000)),
                 "the dismissed problems were still stored");
        saveShot(QStringLiteral("support-restored"));

        QVERIFY2(clickChanges(helpTab), "the help tab showed nothing");
        saveShot(QStringLiteral("support-help"));
        m_display->click(m_app->at(faqSearch.x(), faqSearch.y()));
        const QImage before = windowPicture();
        m_display->type(QStringLiteral("cookie"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != before; }, roadBound(10000)) && settle(),
                 "the FAQ search changed nothing");
        saveShot(QStringLiteral("support-faq-cookie"));
        QVERIFY2(clickChanges(firstFaqRow), "the FAQ entry did not open");
        saveShot(QStringLiteral("support-faq-open"));

        // A ticket about the problem reaches the desk with the diagnosis and is watched for replies.
        QVERIFY2(clickChanges(problemsTab), "the problems tab showed nothing");
        saveShot(QStringLiteral("support-problems-again"));
        QVERIFY2(clickChanges(newTicketOnCard), "the new ticket dialog did not open");
        saveShot(QStringLiteral("support-new-ticket"));
        m_display->key(QStringLiteral("ctrl+Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/tickets")).isEmpty(); }, roadBound(20000)),
                 "the desk received no ticket");
        const QJsonObject ticket = m_desk->received(QStringLiteral("/tickets")).first().body;
        QCOMPARE(ticket.value(QStringLiteral("category")).toString(), QStringLiteral("technical"));
        QVERIFY2(ticket.value(QStringLiteral("message")).toString().endsWith(url), qPrintable(ticket.value(QStringLiteral("message")).toString()));
        QVERIFY2(QTest::qWaitFor([&] {
                     return storedValues().value(QStringLiteral("ticket_poll_last_reply_ids")).toString().contains(QStringLiteral("t-1"));
                 }, roadBound(10000)),
                 "the new ticket is not watched for replies");
        QVERIFY(settle());
        saveShot(QStringLiteral("support-ticket-sent"));

        // The ticket shows in the list; its chat takes a reply, shows the team's
        // answer once a reload brings it, and keeps what it showed while the desk is away.
        QVERIFY2(clickChanges(helpTab), "the help tab showed nothing");
        QVERIFY2(clickChanges(ticketsOnHelp), "the tickets list did not open");
        saveShot(QStringLiteral("support-tickets"));
        QVERIFY2(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/tickets")).isEmpty(); }, roadBound(10000)),
                 "the list asked the desk nothing");
        QVERIFY2(clickChanges(firstTicketRow), "the ticket's chat did not open");
        saveShot(QStringLiteral("support-ticket-chat"));

        m_display->click(m_app->at(replyField.x(), replyField.y()));
        m_display->type(QStringLiteral("It still stops at 99"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/tickets/t-1/messages")).isEmpty(); },
                                 roadBound(10000)),
                 "the desk received no reply");
        QCOMPARE(m_desk->received(QStringLiteral("/tickets/t-1/messages")).first().body.value(QStringLiteral("content")).toString(),
                 QStringLiteral("It still stops at 99"));
        QVERIFY(settle());
        saveShot(QStringLiteral("support-ticket-replied"));

        // The team's answer comes with the next timed reload. Only the messages are
        // compared: the reply field below them blinks its caret.
        const auto messages = [&] { return windowPicture().copy(messagesArea); };
        const QImage beforeAnswer = messages();
        m_desk->teamReplies(QStringLiteral("t-1"), QStringLiteral("Thanks, we are looking at it."));
        QVERIFY2(QTest::qWaitFor([&] { return messages() != beforeAnswer; }, roadBound(15000)) && settle(),
                 "the team's answer did not show");
        saveShot(QStringLiteral("support-ticket-answered"));

        // The desk goes away: the messages stay under an error line, and come back clean.
        const QImage beforeDown = messages();
        m_desk->setDown(true);
        QVERIFY2(QTest::qWaitFor([&] { return messages() != beforeDown; }, roadBound(15000)) && settle(),
                 "a failed reload said nothing");
        saveShot(QStringLiteral("support-ticket-desk-down"));
        m_desk->setDown(false);
        QVERIFY2(QTest::qWaitFor([&] { return messages() == beforeDown; }, roadBound(15000)),
                 "the chat did not come back once the desk did");

        // A reply the desk refuses shows no bubble; the words stay in the field.
        m_desk->failNext(QStringLiteral("POST"), QStringLiteral("/tickets/t-1/messages"), 403, QStringLiteral("TICKET_CLOSED"));
        m_display->click(m_app->at(replyField.x(), replyField.y()));
        m_display->type(QStringLiteral("Still there?"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return m_desk->received(QStringLiteral("/tickets/t-1/messages")).size() == 2; },
                                 roadBound(10000)),
                 "the refused reply never reached the desk");
        QVERIFY2(toastShows(errorToast), "the refused reply showed no error toast");
        saveShot(QStringLiteral("support-ticket-reply-refused"));
        QVERIFY(settle());
        QVERIFY2(messages() == beforeDown, "a refused reply showed as sent");

        QVERIFY2(clickChanges(backOnPage), "back did not leave the chat");
        QVERIFY2(clickChanges(backOnPage), "back did not leave the tickets list");
        saveShot(QStringLiteral("support-back-on-help"));

        // A mail to support with no mail program: the message waits on the clipboard.
        const QPoint overHelp = m_app->at(700, 400);
        m_display->xdotool({QStringLiteral("mousemove"), QString::number(overHelp.x()), QString::number(overHelp.y())});
        m_display->xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("--delay"),
                            QStringLiteral("20"), QStringLiteral("5")});
        QVERIFY(settle());
        saveShot(QStringLiteral("support-help-bottom"));
        QVERIFY2(clickChanges(writeToUs), "the mail dialog did not open");
        saveShot(QStringLiteral("support-mail"));
        m_display->click(m_app->at(descriptionField.x(), descriptionField.y()));
        m_display->type(QStringLiteral("Downloads stop"));
        const QImage beforeSend = windowPicture();
        m_display->click(m_app->at(openMailApp.x(), openMailApp.y()));
        restPointer();
        // The dialog closes, with the message on the clipboard, and a toast says so.
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != beforeSend; }, roadBound(10000)), "the mail button said nothing");
        QVERIFY2(toastShows(infoToast), "no toast said the mail program was missing");
        saveShot(QStringLiteral("support-mail-no-client"));
        QVERIFY2(QTest::qWaitFor([&] { return readClipboard().startsWith(QStringLiteral("Downloads stop\n\n--- Korvel diagnostics ---")); },
                                 roadBound(10000)),
                 qPrintable(QStringLiteral("the clipboard holds: ") + readClipboard()));
        QFile opened(stubs + QStringLiteral("/opened"));
        QVERIFY2(opened.open(QIODevice::ReadOnly), "the mail link never reached the opener");
        QVERIFY2(opened.readAll().startsWith("mailto:"), "the opener was handed no mail link");

        // Killed outright, the app has already stored the failure's facts, and
        // the next start keeps them.
        const auto storedFacts = [&] {
            const QJsonObject local =
                QJsonDocument::fromJson(storedValues().value(QStringLiteral("messages.local.v1")).toString().toUtf8()).object();
            for (const QJsonValue& facts : local.value(QStringLiteral("facts")).toArray())
                if (facts.toObject().value(QStringLiteral("id")).toString() == QString::number(id))
                    return facts.toObject();
            return QJsonObject();
        };
        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(10000));
        const QJsonObject facts = storedFacts();
        QVERIFY2(!facts.isEmpty(), qPrintable(QStringLiteral("no facts of the failure were stored: ")
                                              + storedValues().value(QStringLiteral("messages.local.v1")).toString()));
        ROAD_STEP(startApp({}, environment));
        QVERIFY(settle());
        saveShot(QStringLiteral("support-after-kill"));
        QCOMPARE(storedFacts(), facts);
    }

    // With the messages feature on, the strip button opens the panel; a
    // message to the team opens the conversation; the team's answer, found
    // by the next ticket poll, shows as a badge on the strip button until the
    // panel is opened, which reads it.
    void theTeamsAnswerCountsUntilItIsRead()
    {
        ROAD_STEP(useSeasonedHome());
        m_desk->messagesOn();
        // The backend served the messages routes at an earlier start.
        storePreferences({{QStringLiteral("messages.server.v1"), true}});
        ROAD_STEP(startApp({}, m_desk->environment()));
        QVERIFY2(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/config/flags")).isEmpty(); }, roadBound(30000)),
                 "the app never asked for its flags");
        QVERIFY(settle());
        saveShot(QStringLiteral("messages-strip"));
        QVERIFY2(clickChanges(messagesOnStrip), "the strip button opened nothing");
        saveShot(QStringLiteral("messages-panel-open"));
        QVERIFY(!badgeShows());

        m_display->click(m_app->at(messageField.x(), messageField.y()));
        m_display->type(QStringLiteral("Hello, downloads stop at 99"));
        m_display->click(m_app->at(sendMessage.x(), sendMessage.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !m_desk->received(QStringLiteral("/conversation/messages")).isEmpty(); },
                                 roadBound(10000)),
                 "the desk received no message");
        QCOMPARE(m_desk->received(QStringLiteral("/conversation/messages")).first().body.value(QStringLiteral("text")).toString(),
                 QStringLiteral("Hello, downloads stop at 99"));
        QVERIFY(settle());
        saveShot(QStringLiteral("messages-sent"));
        QVERIFY2(clickChanges(messagesOnStrip), "the strip button did not close the panel");

        // The next ticket poll finds the answer and reloads the conversation.
        m_desk->teamAnswersInConversation(QStringLiteral("Thanks, we are on it."));
        QVERIFY2(QTest::qWaitFor([&] { return badgeShows(); }, roadBound(60000)), "the team's answer showed no badge");
        QVERIFY(settle());
        saveShot(QStringLiteral("messages-unread"));

        QVERIFY2(clickChanges(messagesOnStrip), "the strip button did not open the panel");
        saveShot(QStringLiteral("messages-read"));
        QVERIFY2(!badgeShows(), "the badge stayed with the panel open");
        QVERIFY2(QTest::qWaitFor([&] { return storedValues().contains(QStringLiteral("messages.lastReadAt")); }, roadBound(10000)),
                 "the time of reading was not stored");

        // Deleting the conversation asks first, then the desk and the panel forget it.
        QVERIFY2(clickChanges(deleteConversation), "the delete button asked nothing");
        saveShot(QStringLiteral("messages-delete-confirm"));
        m_display->key(QStringLiteral("Tab"));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] {
                     const auto deletes = m_desk->received(QStringLiteral("/conversation"));
                     return std::any_of(deletes.begin(), deletes.end(),
                                        [](const FakeSupportDesk::Received& r) { return r.method == QLatin1String("DELETE"); });
                 }, roadBound(10000)),
                 "the desk was never asked to delete the conversation");
        QVERIFY2(QTest::qWaitFor([&] {
                     return !storedValues().value(QStringLiteral("ticket_poll_last_reply_ids")).toString().contains(QStringLiteral("c-1"));
                 }, roadBound(10000)),
                 "the deleted conversation is still watched for replies");
        QVERIFY(settle());
        saveShot(QStringLiteral("messages-deleted"));
        QVERIFY2(clickChanges(messagesOnStrip), "the strip button did not close the panel");
        QVERIFY2(!badgeShows(), "the read answer came back as unread");
        saveShot(QStringLiteral("messages-closed-read"));
    }

    // In Dunvale the same failure shows under underlined tabs as a row that
    // opens and closes, with its buttons beside its name.
    void dunvaleShowsTheProblemAsARow()
    {
        const QString url = m_server.baseUrl() + QStringLiteral("/gone/dunvale");
        m_home->reset();
        m_desk->setDown(true);
        QProcessEnvironment environment = m_desk->environment();
        environment.insert(QStringLiteral("KORVEL_TEST_BRAND"), QStringLiteral("dunvale"));
        ROAD_STEP(startApp({}, environment));
        ROAD_STEP(waitForHomeScreen());
        saveShot(QStringLiteral("dunvale-home"));
        copyToClipboard(url);
        QVERIFY(clickChanges(dunvaleUrlField));
        ROAD_STEP(pasteOverFocusedField([&] { return screenSettled(); }));
        m_display->key(QStringLiteral("Return"));
        QVERIFY(waitForStatus(url, {QStringLiteral("failed")}, roadBound(90000)));
        QVERIFY(settle());
        saveShot(QStringLiteral("dunvale-failed"));
        QVERIFY2(clickChanges(dunvaleSupportOnRail), "the rail's support item showed nothing");
        saveShot(QStringLiteral("dunvale-support-problems"));
        const qint64 id = rows().first().id;

        const QImage beforeRetry = windowPicture();
        m_display->click(m_app->at(dunvaleRetry.x(), dunvaleRetry.y()));
        restPointer();
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != beforeRetry; }, roadBound(10000)), "the retry said nothing");
        QVERIFY2(toastShows(infoToast), "the retry showed no toast");
        saveShot(QStringLiteral("dunvale-retry-started"));
        QVERIFY(waitForStatus(url, {QStringLiteral("failed")}, roadBound(90000)));
        QVERIFY(settle());

        // The row closes to its name and opens again.
        QVERIFY(problemRowShows() && rowDetailsShow());
        QVERIFY2(clickChanges(dunvaleCollapse), "collapsing the row changed nothing");
        saveShot(QStringLiteral("dunvale-row-collapsed"));
        QVERIFY2(!rowDetailsShow(), "the collapsed row still explains itself");
        QVERIFY2(clickChanges(dunvaleCollapse), "expanding the row changed nothing");
        QVERIFY2(rowDetailsShow(), "the row did not open again");

        QVERIFY2(clickChanges(dunvaleDismiss), "dismissing the problem changed nothing");
        saveShot(QStringLiteral("dunvale-dismissed"));
        QVERIFY(!problemRowShows());
        QVERIFY2(QTest::qWaitFor([&] {
                     return storedValues().value(dismissedKey).toArray() == QJsonArray{QString::number(id)};
                 }, roadBound(10000)),
                 "the dismissed problem was not stored");
        QVERIFY2(clickChanges(dunvaleRestore), "bringing the problem back changed nothing");
        QVERIFY2(QTest::qWaitFor([&] { return !storedValues().contains(dismissedKey); }, roadBound(10000)),
                 "the dismissed problems were still stored");
        QVERIFY2(problemRowShows(), "the problem did not come back");

        QVERIFY2(clickChanges(dunvaleHelpTab), "the help tab showed nothing");
        saveShot(QStringLiteral("dunvale-support-help"));
        QVERIFY(!problemRowShows());
        // The first quick-help row leads back to the problems.
        QVERIFY2(clickChanges(dunvaleQuickFailed), "the failed downloads row led nowhere");
        QVERIFY2(problemRowShows(), "the failed downloads row did not lead to the problems");

        QVERIFY2(clickChanges(dunvaleNewTicket), "the new ticket dialog did not open");
        saveShot(QStringLiteral("dunvale-new-ticket"));
        QVERIFY2(!problemRowShows(), "no dialog stood over the problem");
        m_display->key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return problemRowShows(); }, roadBound(10000)), "the new ticket dialog stayed");
        QVERIFY(settle());

        QVERIFY2(clickChanges(dunvaleRailDark), "the dark theme changed nothing");
        saveShot(QStringLiteral("dunvale-support-problems-dark"));
        QVERIFY2(clickChanges(dunvaleHelpTab), "the help tab showed nothing in the dark");
        saveShot(QStringLiteral("dunvale-support-help-dark"));
    }
};

KORVEL_TEST_CLASS(SupportRoadTest);

#include "tst_support_road.moc"
