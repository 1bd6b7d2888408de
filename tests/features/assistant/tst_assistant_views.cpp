/*
 * Shows the whole assistant screen in a Quick window on top of the fake backend and checks what is
 * drawn. assistantScene() puts the screen into the shared host scene, makeView() hands it the
 * fixture's screen model, and the tests then drive that model or the items and look items up by
 * name. One test saves pictures of each view in several languages, themes and widths; the others
 * use megabyte texts to check eliding, wrapping and drawing time.
 */
#include "assistant_fixture.h"
#include "features/assistant/presentation/assistant_session_loader.h"
#include "core/ui/text_wrap.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/test_registry.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QTextOption>

using namespace korvel;
using namespace korvel::test;

namespace {

// Makes the test scene by text replacement in the shared host scene. Both searched pieces must
// match it exactly, line ends included: QByteArray::replace() leaves the text alone when it finds
// nothing, and the window would then come up without the assistant screen. The model is a required
// property, so it has to be given when the scene is created.
QByteArray assistantScene()
{
    QByteArray scene = kThemedHostScene;
    scene.replace("import Korvel.L10n\n", "import Korvel.L10n\nimport Korvel.Assistant\n");
    scene.replace("    color: Theme.roles.background\n",
                  "    color: Theme.roles.background\n    required property AssistantScreenModel model\n"
                  "    AssistantScreen { anchors.fill: parent; model: parent.model }\n");
    return scene;
}

} // namespace

class AssistantViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 979 is one pixel below the width at which the context panel appears, while 1240 is well
    // above it. The Arabic row shows the same views laid out from right to left.
    void theViewsShow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light_wide") << u"en_US"_s << false << 1240;
        QTest::newRow("dark_wide") << u"en_US"_s << true << 1240;
        QTest::newRow("ar_wide") << u"ar"_s << false << 1240;
        QTest::newRow("light_979") << u"en_US"_s << false << 979;
    }
    void theViewsShow()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        EnglishTranslations texts(language);
        Fixture f;
        // Markup in an answer shows as text: nothing of it is loaded or linked.
        const std::string pixel = f.facade.backend.origin().toStdString() + "/api/v1/px";
        f.facade.backend.answerData(
            "GET", "/assistant/sessions/s-1",
            session("s-1", "active",
                    Json::array({message("m1", "user", "How do I get **1080p**?"),
                                 message("m2", "assistant",
                                         "<img src=" + pixel + "> Pick **Best** in `Quality`, then *download*.\n"
                                         "<a href=x>y</a> 2 * 3 stays")})));
        f.facade.backend.answerData("GET", "/assistant/sessions",
                                    Json::array({{{"id", "s-1"}, {"title", "Speed"}, {"status", "escalated"},
                                                  {"updated_at", "2020-01-01T10:00:00Z"}}}));
        // The view is declared after the fixture and so is destroyed before it, which keeps the
        // model alive for as long as the scene is bound to it.
        auto view = makeView(assistantScene(), {{u"dark"_s, dark}, {u"model"_s, QVariant::fromValue(&f.screen)}},
                             QSize(width, 760));
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"assistant-welcome"_s));
        const QString tag = shotSuffix(*view);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/assistant_welcome_"_s + tag + u".png"_s));

        // The chat is opened with the window already showing, so this also checks that the screen
        // follows the model from the welcome to the chat.
        QVERIFY(f.openChat());
        QVERIFY(waitForItem(*view, u"chat_msg_m2"_s));
        QQuickItem* panel = findItem(view->contentItem(), u"assistant-context-panel"_s);
        QVERIFY(panel);
        // The panel item exists at both widths and only its visibility changes, so the earlier
        // null check holds for the narrow row too.
        QTRY_COMPARE(panel->isVisible(), width >= 980);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/assistant_chat_"_s + tag + u".png"_s));
        // Checked after the chat has been drawn and saved, when a loaded image would already have
        // been asked for.
        QCOMPARE(f.facade.backend.count("/px"), size_t(0));

        QMetaObject::invokeMethod(findItem(view->contentItem(), u"assistant-screen"_s), "showEscalation",
                                  Q_ARG(QString, u"s-1"_s));
        QObject* dialog = openedDialog(*view, u"assistant-escalation-dialog"_s);
        QVERIFY(dialog);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/assistant_escalation_"_s + tag + u".png"_s));
        QMetaObject::invokeMethod(dialog, "close");

        f.screen.switchToHistory();
        QVERIFY(waitForItem(*view, u"assistant-session-s-1"_s));
        // Selecting through the state does what a click on the card would lead to: the reading
        // pane opens with its button to continue the chat.
        f.screen.state()->setSelectedSessionId(u"s-1"_s);
        QVERIFY(waitForItem(*view, u"assistant-continue"_s));
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/assistant_history_"_s + tag + u".png"_s));
    }

    // 10,000 sessions, titles of a megabyte with markup and bidi controls,
    // and a megabyte pasted into the question: shown as plain text on one
    // elided line, each drawn in the time printed.
    void hugeTitlesListsAndPastesStayPlainAndDraw()
    {
        EnglishTranslations texts;
        Fixture f;
        // Bold tags test that the title is not read as rich text, U+202E is the control that turns
        // the writing direction around, and the x's bring it to just over a megabyte.
        const std::string huge = "<b>Speed</b> \u202Eevil " + std::string(1 << 20, 'x');
        Json sessions = Json::array();
        for (int at = 0; at < 10000; ++at)
            sessions.push_back({{"id", "s-" + std::to_string(at)},
                                {"title", at < 3 ? huge : "Session " + std::to_string(at)},
                                {"status", at % 2 ? "active" : "escalated"},
                                {"updated_at", "2020-01-01T10:00:00Z"}});
        f.facade.backend.answerData("GET", "/assistant/sessions", sessions);
        Json hugeSession = session("s-0", "active", Json::array({message("m1", "user", "hi")}));
        // The chat reads its session separately from the list, so the long title has to be put
        // into this answer as well.
        hugeSession["title"] = huge;
        f.facade.backend.answerData("GET", "/assistant/sessions/s-0", hugeSession);
        auto view = makeView(assistantScene(), {{u"dark"_s, false}, {u"model"_s, QVariant::fromValue(&f.screen)}},
                             QSize(1240, 760));
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"assistant-welcome"_s));
        QElapsedTimer clock;
        // grabWindow() forces the frame to be rendered before it returns, and restart() gives the
        // time since the last call while starting the next measurement. Each figure therefore
        // includes the work done between two calls. The times here are printed, not limited.
        const auto drawn = [&](const char* what) {
            view->grabWindow();
            qInfo("%s: %lld ms", what, clock.restart());
        };

        clock.start();
        f.screen.switchToHistory();
        QQuickItem* card = waitForItem(*view, u"assistant-session-s-0"_s);
        QVERIFY(card);
        drawn("history of 10,000 sessions, three titles of 1 MB");
        f.screen.state()->setSelectedSessionId(u"s-0"_s);
        QQuickItem* paneTitle = waitForItem(*view, u"assistant-pane-title"_s);
        QVERIFY(paneTitle);
        drawn("the reading pane of a 1 MB title");
        // Plain text keeps the tags visible as characters, and truncated shows that the title was
        // cut with an ellipsis. The height limit catches a title that wraps over many lines
        // instead.
        QCOMPARE(paneTitle->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(paneTitle->property("truncated").toBool());
        QVERIFY(paneTitle->height() < 100);
        // Leaves 111 of the sessions: number 99, numbers 990 to 999 and numbers 9900 to 9999.
        f.screen.state()->setSearchQuery(u"Session 99"_s);
        drawn("a keystroke of the search over them");

        f.screen.continueChat(u"s-0"_s);
        QQuickItem* panelTitle = waitForItem(*view, u"assistant-panel-title"_s);
        QVERIFY(panelTitle);
        QTRY_VERIFY(panelTitle->property("truncated").toBool());
        drawn("the chat of a session with a 1 MB title");

        QQuickItem* input = waitForItem(*view, u"assistant-chat-input-field"_s);
        QVERIFY(input);
        // A little over a million characters, but with spaces and line ends throughout, so that no
        // single run is long.
        const QString paste = u"A log line of words pasted whole, 64 characters each and one more\n"_s.repeated(16384);
        input->setProperty("text", paste);
        drawn("a 1 MB paste in the question");
        QCOMPARE(input->property("text").toString(), paste);
        // However long the paste, short words keep the field wrapping at word boundaries. Only a
        // long unbroken run changes the mode.
        QCOMPARE(input->property("wrapMode").toInt(), int(QTextOption::WrapAtWordBoundaryOrAnywhere));
    }

    // What decides is the longest stretch without a place to break, not the length of the text.
    // Over a million characters of short words stay on word wrapping, while a run one character
    // longer than longestWord in a short text does not.
    void aRunWithoutABreakWrapsAnywhere_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("anywhere");
        const qsizetype word = TextWrap::longestWord;
        QTest::newRow("a sentence") << u"Why is my download slow?"_s << false;
        QTest::newRow("a megabyte of words") << u"words and more words "_s.repeated(50'000) << false;
        QTest::newRow("a megabyte without a break") << QString(1 << 20, u'x') << true;
        // The limit itself still counts as a word; the next row goes one past it. The short words
        // around the run show that it is measured on its own.
        QTest::newRow("the longest word") << u"a "_s + QString(word, u'x') + u" b"_s << false;
        QTest::newRow("one character longer") << u"a "_s + QString(word + 1, u'x') + u" b"_s << true;
        // No-break spaces offer no place to break, so the 1000 words count as one run of 5000
        // characters.
        QTest::newRow("words joined by no-break spaces") << u"word\u00A0"_s.repeated(1000) << true;
        // A line may break between any two of these characters, so 65,536 of them in a row hold no
        // long run.
        QTest::newRow("ideographs break between them") << QString(1 << 16, QChar(0x65E5)) << false;
    }
    void aRunWithoutABreakWrapsAnywhere()
    {
        QFETCH(QString, text);
        QFETCH(bool, anywhere);
        QCOMPARE(TextWrap::wrapsAnywhere(text), anywhere);
    }

    // A megabyte with no space or line break, pasted and then sent: the
    // window draws it in the time printed, and ordinary words typed after it
    // wrap between words again.
    void aMegabyteWithoutABreakDrawsInTheQuestionAndItsBubble()
    {
        EnglishTranslations texts;
        Fixture f;
        const std::string unbroken(1 << 20, 'x');
        f.facade.backend.answerData("GET", "/assistant/sessions/s-1",
                                    session("s-1", "active", Json::array({message("m1", "user", unbroken)})));
        auto view = makeView(assistantScene(), {{u"dark"_s, false}, {u"model"_s, QVariant::fromValue(&f.screen)}},
                             QSize(1240, 760));
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"assistant-welcome"_s));
        QElapsedTimer clock;
        // Returns the time as well as printing it, so the callers below can hold each step to five
        // seconds.
        const auto drawn = [&](const char* what) {
            view->grabWindow();
            const qint64 spent = clock.restart();
            qInfo("%s: %lld ms", what, spent);
            return spent;
        };

        // Two items are needed: the bar offers restore(), which puts a text into the question, and
        // the field inside it holds the text and the wrap mode.
        QQuickItem* bar = waitForItem(*view, u"assistant-welcome-input"_s);
        QQuickItem* input = waitForItem(*view, u"assistant-welcome-input-field"_s);
        QVERIFY(bar && input);
        input->forceActiveFocus();
        // Keys go to the item with active focus, so the paste below would miss the field if it
        // were sent before the focus has arrived.
        QTRY_VERIFY(input->hasActiveFocus());
        // The paste goes through the application's own clipboard and the paste shortcut, as a
        // person would do it, and not by setting the property.
        QGuiApplication::clipboard()->setText(QString::fromStdString(unbroken));
        // Started before the paste, so the limit covers inserting and laying out the text as well
        // as drawing it.
        clock.start();
        QTest::keySequence(view.get(), QKeySequence::Paste);
        QCOMPARE(input->property("text").toString().size(), qsizetype(1 << 20));
        QVERIFY(drawn("a 1 MB paste without a break in the question") < 5000);
        QCOMPARE(input->property("wrapMode").toInt(), int(QTextOption::WrapAnywhere));
        // Replacing the long run with ordinary words must bring word wrapping back; a mode that
        // stayed on would cut later words in the middle.
        QMetaObject::invokeMethod(bar, "restore", Q_ARG(QVariant, u"ordinary words typed after it"_s));
        QCOMPARE(input->property("wrapMode").toInt(), int(QTextOption::WrapAtWordBoundaryOrAnywhere));
        // A failed send puts the text back as the paste put it in.
        clock.restart();
        QMetaObject::invokeMethod(bar, "restore", Q_ARG(QVariant, QString::fromStdString(unbroken)));
        QVERIFY(drawn("the 1 MB question given back") < 5000);
        QCOMPARE(input->property("wrapMode").toInt(), int(QTextOption::WrapAnywhere));

        clock.restart();
        // The same unbroken text now comes from the backend as a sent message, so the bubble has
        // to choose its wrap mode without the input field's help.
        f.screen.continueChat(u"s-1"_s);
        QQuickItem* bubble = waitForItem(*view, u"chat_msg_m1"_s);
        QVERIFY(bubble);
        QVERIFY(drawn("the chat of a sent 1 MB message without a break") < 5000);
        QQuickItem* body = findItem(bubble, u"assistant-message-text"_s);
        QVERIFY(body);
        // The body holds all 1,048,576 characters; nothing is cut off to make the drawing faster.
        QCOMPARE(body->property("text").toString().size(), qsizetype(1 << 20));
        QCOMPARE(body->property("wrapMode").toInt(), int(QTextOption::WrapAnywhere));
        QCOMPARE(body->property("textFormat").toInt(), int(Qt::PlainText));
        // Wrapped within its column: as wide as it may be and many lines high.
        QVERIFY(body->width() <= bubble->property("columnWidth").toReal());
        // A single unwrapped line would be far lower than this, so the height shows that the text
        // really was broken into many lines.
        QVERIFY(body->height() > 1000);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/assistant_unbroken_message.png"_s));
    }
};

KORVEL_TEST_CLASS(AssistantViewsTest);
#include "tst_assistant_views.moc"
