/*
 * Checks the messages panel's model and the QML drawn from it: the rows of the timeline, marking
 * answers read, deleting, ideas, the unread badge and dates. Most cases build a MessagesPanelModel
 * from a notifier that holds whether the panel is open, a notifier with this device's lines, a
 * function that words those lines, and a CountedPanelSources that plays the backend and counts
 * what the model asks of it. A case changes the sources or adds a line, then reads the model's
 * rows or looks up an item by name. What the model does at once is compared directly; what arrives
 * later, such as an item becoming visible, is polled with the QTRY macros.
 */
#include "core/l10n/app_localizations.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/utils/format/formatters.h"
#include "core/storage/preferences/preference_store.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_local_repository.h"
#include "features/support/presentation/messages_idea_texts.h"
#include "features/support/presentation/messages_panel_model.h"
#include "counted_panel_sources.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

// The support and localization plugins come in with the contact dialog test.

Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The manual clocks start here, and lines and messages are dated by their distance from it, so
// their order does not depend on when the tests run.
const Instant kNow = Instant(std::chrono::seconds(1'765'000'000));

// Lines of three kinds have a text here; any other kind stays out of the panel.
std::optional<QString> lineText(const LocalLine& line)
{
    // A text makes a line a row of the panel, and no value leaves it out, which is how the
    // pythonTooOld line below is kept off the timeline.
    if (line.kind == LocalLineKind::fixReady)
        return u"Fix available"_s;
    if (line.kind == LocalLineKind::crashFixOffered)
        return u"The crash is fixed in 2.5"_s;
    // The numbers come from the line's arguments by name: a count of 2 and a total of 3 read "2 of
    // 3 worked after retrying".
    if (line.kind == LocalLineKind::retryOutcome)
        return line.args.value(u"count"_s) + u" of "_s + line.args.value(u"total"_s) + u" worked after retrying"_s;
    return std::nullopt;
}

// Loads one QML file of the support module into its own window with the model as its property. The
// result is null when the file has errors or the window is not exposed in time, so callers check
// it before use. The view does not own the model, which has to outlive it.
std::unique_ptr<QQuickView> showView(QObject* model, const QString& file, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    // Has to come before setSource, which creates the root object and gives it these values.
    view->setInitialProperties({{u"model"_s, QVariant::fromValue(model)}});
    // The root item takes the window's size, so the size passed in is the size of the panel.
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setColor(Qt::white);
    view->setSource(QUrl(u"qrc:/qt/qml/Korvel/Support/"_s + file));
    // The errors are printed here because the caller sees no more than a null view.
    if (!view->errors().isEmpty()) {
        qWarning() << view->errors();
        return nullptr;
    }
    view->show();
    return QTest::qWaitForWindowExposed(view.get()) ? std::move(view) : nullptr;
}

} // namespace

// The store in m_preferences is shared by several tests, so a line added in one is still there for
// the next. The first test counts rows in it and is the first to add any; the later tests on this
// store add none. A test that compares whole rows and adds lines opens its own store.
class MessagesPanelTest : public QObject {
    Q_OBJECT

    std::shared_ptr<PreferenceStore> m_preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    // Optional, so that the texts are set up in initTestCase and taken down in cleanupTestCase
    // instead of living as long as the test object.
    std::optional<EnglishTranslations> m_english;

private Q_SLOTS:
    // The cases compare English words such as "Update" and "Received", so the texts have to be in
    // place before the first of them.
    void initTestCase() { m_english.emplace(); }
    void cleanupTestCase() { m_english.reset(); }

    // The strip button opens the panel over the timeline's lines that have
    // a text; opening refreshes the feed once, and a line added while open
    // shows at once.
    void theStripButtonOpensTheTimeline()
    {
        auto clock = std::make_shared<ManualClock>(kNow);
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(m_preferences), m_preferences, std::make_shared<ConversationDeletedHooks>(), clock});
        waitTask(local->addLine(LocalLineKind::fixReady, {}, kNow - std::chrono::hours(3), u"a"_s));
        // This kind has no text in lineText, so two lines are stored and one row is expected.
        waitTask(local->addLine(LocalLineKind::pythonTooOld, {}, std::nullopt, u"b"_s));
        // Captured by reference below, so the test can switch the feature off later while the
        // notifier stays the same.
        bool enabled = true;
        auto panel = std::make_shared<MessagesPanelNotifier>(
            MessagesPanelNotifier::Deps{[&enabled] { return enabled; }, [] {}});
        auto reading = std::make_shared<CountedPanelSources>();
        MessagesPanelModel model(panel, local, lineText, reading);
        QCOMPARE(model.lines()->rowCount(), 1);

        // The view is declared after the model and so destroyed before it, which keeps its
        // bindings from reading a model that is gone.
        const auto shown = showView(&model, u"MessagesPanel.qml"_s, QSize(360, 420));
        QVERIFY(shown);
        QQuickView& view = *shown;
        // The window is exposed, but the panel inside it hides itself while it is closed.
        QVERIFY(!view.rootObject()->isVisible());
        // Closed, an answer that comes in stays unread.
        Q_EMIT reading->conversationChanged();
        QCOMPARE(reading->marks, 0);

        model.toggle();
        QVERIFY(model.isOpen());
        // Opening does both at once: it asks for one refresh and marks the conversation read.
        QCOMPARE(reading->refreshes, 1);
        QCOMPARE(reading->marks, 1);
        // Open, what comes in is read as it shows.
        Q_EMIT reading->conversationChanged();
        QCOMPARE(reading->marks, 2);
        // The line has no date of its own, yet it comes after the one dated three hours back, so
        // it is the row at index 1.
        waitTask(local->addLine(LocalLineKind::retryOutcome, {{u"count"_s, u"2"_s}, {u"total"_s, u"3"_s}}, std::nullopt, u"c"_s));
        QCOMPARE(model.lines()->rowCount(), 2);
        QCOMPARE(model.lines()->lines().at(1).text, u"2 of 3 worked after retrying"_s);
        QTRY_VERIFY(view.rootObject()->isVisible());
        auto* timeline = view.rootObject()->findChild<QQuickItem*>(u"messages-timeline"_s);
        QVERIFY(timeline);
        // The model already has two rows. The list in the window catches up a little later, so its
        // count is polled.
        QTRY_COMPARE(timeline->property("count").toInt(), 2);
        QVERIFY(view.grabWindow().save(screenshotFolder() + u"/messages_panel.png"_s));

        model.toggle();
        QVERIFY(!model.isOpen());
        // Off: the strip button leads to the support screen instead.
        enabled = false;
        model.toggle();
        QVERIFY(!model.isOpen());
        // The toggle with the feature off neither refreshed nor marked anything, so both counts
        // stand where the open panel left them.
        QCOMPARE(reading->refreshes, 1);
        QCOMPARE(reading->marks, 2);
    }

    // One timeline of the team's conversation and this device's lines, by
    // time; a reload that changes nothing moves no row, and a new answer is
    // one inserted row. Authors show their way, server text as typed.
    // A crash-fix line carries the update button while an update is on
    // offer, and the button asks for the update dialog.
    void aCrashFixLineOffersTheUpdateWhileOneIsAvailable()
    {
        auto clock = std::make_shared<ManualClock>(kNow);
        // The checks below compare the flags of all rows, so lines left by another test would
        // break them.
        const std::shared_ptr<PreferenceStore> preferences =
            waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(preferences), preferences, std::make_shared<ConversationDeletedHooks>(), clock});
        // The crash line is an hour older than the other, which puts it first. The first flag in
        // the lists below is therefore the crash line's.
        waitTask(local->addLine(LocalLineKind::crashFixOffered, {}, kNow - std::chrono::hours(2), u"crash"_s));
        waitTask(local->addLine(LocalLineKind::fixReady, {}, kNow - std::chrono::hours(1), u"fix"_s));
        auto panel = std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
        auto reading = std::make_shared<CountedPanelSources>();
        MessagesPanelModel model(panel, local, lineText, reading);
        // Reads the rows again on every call, so one helper serves before and after the offer
        // changes.
        const auto updates = [&model] {
            QList<bool> shown;
            for (const TicketChatLine& line : model.lines()->lines())
                shown << line.update;
            return shown;
        };
        QCOMPARE(updates(), (QList<bool>{false, false}));
        // Setting the field tells nobody. The stateChanged signal after it is what makes the model
        // look at the offer again.
        reading->offered = true;
        Q_EMIT reading->stateChanged();
        QCOMPARE(updates(), (QList<bool>{true, false}));

        const auto shown = showView(&model, u"MessagesPanel.qml"_s, QSize(360, 420));
        QVERIFY(shown);
        model.toggle();
        // The button's name ends in the id of its line, here "crash". Rows are created once the
        // panel shows, so the item is waited for.
        QQuickItem* button = waitForItem(*shown, u"messages_line_update_crash"_s);
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->property("text").toString(), u"Update"_s);
        // The other row has the button as well, but hidden, because its kind offers no update.
        QVERIFY(!findItem(shown->contentItem(), u"messages_line_update_fix"_s)->isVisible());
        click(button);
        QCOMPARE(reading->updateAsks, 1);
        reading->offered = false;
        // Withdrawing the offer hides the button while the panel stays open, with no new row
        // needed.
        Q_EMIT reading->stateChanged();
        QTRY_VERIFY(!button->isVisible());
    }

    // One model goes through a conversation's stages in turn: nothing, loading, messages, an
    // unchanged reload, a new answer, a thread about an incident, and a failed load. The stages
    // build on the rows left by the ones before, so adding or moving a stage shifts the row
    // numbers expected further down.
    void theTimelineMergesTheConversationAndTheLines()
    {
        auto clock = std::make_shared<ManualClock>(kNow);
        // A store of its own: no line of another test.
        const auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(preferences), preferences, std::make_shared<ConversationDeletedHooks>(), clock});
        auto panel = std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
        auto reading = std::make_shared<CountedPanelSources>();
        MessagesPanelModel model(panel, local, lineText, reading);
        QVERIFY(model.empty());
        // The header names the team and when it answers, or that it answers when it can.
        QCOMPARE(model.teamLine(), u"Korvel team · We'll reply as soon as we can."_s);
        // No signal follows, and teamLine() shows the hours on the next call all the same.
        reading->hours = {SupportWindowDto{u"09:00"_s, u"17:30"_s}};
        const QDateTime now = QDateTime::currentDateTime();
        // The hours are given in UTC, so the expected start is moved to local time in minutes of
        // the day. Two hours ahead of UTC, 540 + 120 = 660, which is 11:00. Ten hours behind, 540
        // - 600 = -60; the remainder keeps its sign in C++, so a day is added to get 1380, which
        // is 23:00. The outer remainder brings sums of a day or more back into range.
        const qint64 startMinutes = ((9 * 60 + now.offsetFromUtc() / 60) % 1440 + 1440) % 1440;
        // Written in the short time format of the default locale, so the check holds on machines
        // with other settings.
        const QString start = QLocale().toString(QTime(int(startMinutes / 60), int(startMinutes % 60)), QLocale().timeFormat(QLocale::ShortFormat));
        QVERIFY2(model.teamLine().startsWith(u"Korvel team · We usually reply between "_s), qPrintable(model.teamLine()));
        QVERIFY2(model.teamLine().contains(start), qPrintable(model.teamLine() + u" lacks "_s + start));
        // The three values are loading, the threads and the error. A first load has no threads
        // yet, so the model is loading and empty at once.
        reading->setConversation({true, {}, std::nullopt});
        QVERIFY(model.loading() && model.empty());

        // Minutes from kNow, negative for the past, turned into the UTC date a message carries.
        const auto at = [](int minutes) { return toUtcDateTime(kNow + std::chrono::minutes(minutes)); };
        const auto message = [](QString id, QString author, QString content, QDateTime created) {
            ConversationMessageDto m;
            m.id = std::move(id);
            m.author = std::move(author);
            m.content = std::move(content);
            m.createdAt = std::move(created);
            return m;
        };
        ConversationThreadDto thread;
        thread.id = u"c1"_s;
        // The three messages try three cases: markup that has to stay as typed, a removal mark
        // that is shown in the user's words, and an author the panel does not know, whose message
        // becomes a system row.
        thread.messages = {message(u"m1"_s, u"you"_s, u"<b>It stops</b>"_s, at(-30)),
                           message(u"m2"_s, u"team"_s, u"Your [token removed] is safe"_s, at(-10)),
                           message(u"m3"_s, u"martian"_s, u"raw words"_s, at(-5))};
        thread.messages[1].authorName = u"Dana"_s;
        thread.messages[0].card = DeviceCardDto{};
        thread.messages[0].card->site = u"youtube"_s;
        reading->setConversation({false, {thread}, std::nullopt});
        // A line of this device, dated between two messages, sits between them.
        waitTask(local->addLine(LocalLineKind::fixReady, {}, kNow - std::chrono::minutes(20), u"l1"_s));
        QVERIFY(!model.empty() && !model.failed());
        // Writes each row as its side and its text. System is asked first, so a system row is
        // named so whatever its mine value is.
        const auto shown = [&model] {
            QStringList out;
            for (const TicketChatLine& line : model.lines()->lines())
                out << (line.system ? u"system: "_s : line.mine ? u"mine: "_s : u"theirs: "_s) + line.text;
            return out;
        };
        // In order of time: the messages at -30, -10 and -5 minutes, with the device's line at -20
        // as the second row.
        QCOMPARE(shown(), (QStringList{u"mine: <b>It stops</b>"_s, u"system: Fix available"_s,
                                      u"theirs: Your Hidden for your privacy is safe"_s, u"system: raw words"_s}));
        // The name that came with the message stands in the caption; the user's own message says
        // "You".
        QVERIFY(model.lines()->lines().at(2).caption.startsWith(u"Dana · "_s));
        QVERIFY(model.lines()->lines().at(0).caption.startsWith(u"You · "_s));
        // A message sent with a device card names its site above its words.
        QCOMPARE(model.lines()->lines().at(0).card, u"Problem on YOUTUBE"_s);
        QVERIFY(model.lines()->lines().at(2).card.isEmpty());

        // Attached after the first rows are in, so the spies count just the changes made from here
        // on.
        QSignalSpy inserted(model.lines(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model.lines(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(model.lines(), &QAbstractItemModel::dataChanged);
        reading->setConversation({false, {thread}, std::nullopt});
        // The same thread again gives no signal of any kind. Rows that were rebuilt or rewritten
        // would show up in this sum.
        QCOMPARE(inserted.size() + reset.size() + changed.size(), 0);
        thread.messages.append(message(u"m4"_s, u"automatic"_s, u"Try again"_s, at(-1)));
        reading->setConversation({false, {thread}, std::nullopt});
        QCOMPARE(inserted.size(), 1);
        // Argument 1 of rowsInserted is the first new row. Rows 0 to 3 were there, and the answer
        // at -1 minute is the latest, so it becomes row 4.
        QCOMPARE(inserted.at(0).at(1).toInt(), 4);
        QCOMPARE(reset.size(), 0);

        // A thread about an incident the feed lists says what it is about first,
        // cut at 40 characters; one the feed no longer lists says nothing.
        ConversationThreadDto linked;
        linked.id = u"c2"_s;
        linked.incidentId = u"inc-1"_s;
        linked.linkReason = u"card"_s;
        linked.createdAt = at(2);
        // One character over the limit of 40, to make the heading be cut.
        linked.messages = {message(u"m9"_s, u"you"_s, QString(41, u'x'), at(3))};
        reading->setConversation({false, {thread, linked}, std::nullopt});
        // Five rows and the new message make six. The feed does not list the incident yet, so the
        // thread has no heading row.
        QCOMPARE(model.lines()->rowCount(), 6);
        reading->incidents = {u"inc-1"_s};
        // The incidents were changed in a plain field, so this call is what lets the model notice
        // them. The heading then takes index 5, ahead of the thread's message.
        reading->set(0, true);
        QCOMPARE(model.lines()->rowCount(), 7);
        const TicketChatLine& about = model.lines()->lines().at(5);
        QVERIFY(about.linked);
        // The mark of omission counts towards the limit: 41 characters become 39 and the mark,
        // which makes 40.
        QCOMPARE(about.text, u"About: \""_s + QString(39, u'x') + u"…\""_s);
        QCOMPARE(about.caption, u"Attach problem details"_s);
        // The same message with exactly 40 characters, which still fits and is shown whole.
        linked.messages = {message(u"m9"_s, u"you"_s, QString(40, u'y'), at(3))};
        reading->setConversation({false, {thread, linked}, std::nullopt});
        QCOMPARE(model.lines()->lines().at(5).text, u"About: \""_s + QString(40, u'y') + u"\""_s);
        {
            const auto view = showView(&model, u"MessagesPanel.qml"_s, QSize(360, 520));
            QVERIFY(view);
            model.toggle();
            QTRY_VERIFY(view->rootObject()->isVisible());
            QVERIFY(view->grabWindow().save(screenshotFolder() + u"/messages_panel_timeline.png"_s));
            // The model is used again below, so the panel is closed while this window still
            // exists.
            model.close();
        }

        // A failed load keeps no thread; the lines stay under the failure, and retry reloads.
        reading->setConversation({false, {}, u"offline"_s});
        // Failed and empty are separate answers: the threads are gone, but this device's line
        // still fills the timeline. The heading row goes with its thread, though the incident is
        // still listed.
        QVERIFY(model.failed() && !model.empty());
        QCOMPARE(shown(), QStringList{u"system: Fix available"_s});
        model.retry();
        QCOMPARE(reading->reloads, 1);
    }

    // The conversation goes at the desk, then here; a refused delete keeps
    // everything and says so, and an answer after the panel closed changes
    // nothing here.
    void deletingTheConversation()
    {
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(m_preferences), m_preferences, std::make_shared<ConversationDeletedHooks>(), std::make_shared<ManualClock>(kNow)});
        auto panel = std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
        auto sources = std::make_shared<CountedPanelSources>();
        MessagesPanelModel model(panel, local, lineText, sources);
        model.toggle();

        // The desk refuses. The failure is shown, and the count of forgets staying at 0 means the
        // conversation here was not dropped.
        sources->deskDeletes = false;
        model.deleteConversation();
        QTRY_VERIFY(model.deleteFailed());
        QCOMPARE(sources->forgets, 0);

        sources->deskDeletes = true;
        // A new attempt that succeeds also takes back the failure shown for the last one.
        model.deleteConversation();
        QTRY_COMPARE(sources->forgets, 1);
        QVERIFY(!model.deleteFailed());

        // The desk's answer is now held until deskAnswers.done is emitted, which leaves time to
        // close the panel in between.
        sources->holdsDelete = true;
        model.deleteConversation();
        model.close();
        Q_EMIT sources->deskAnswers.done();
        // Lets whatever the answer set off run to its end. Without it the count could be compared
        // before a late forget had happened.
        QCoreApplication::processEvents();
        QCOMPARE(sources->forgets, 1);
        // The answer came: another delete now runs to its end while the panel is open.
        sources->holdsDelete = false;
        // The panel was closed above, so this opens it again. The count going from 1 to 2 shows
        // that the delete left behind does not block a new one.
        model.toggle();
        model.deleteConversation();
        QTRY_COMPARE(sources->forgets, 2);
    }

    // What the ideas list says under an idea's words.
    void ideasSayHowFarTheyGot_data()
    {
        QTest::addColumn<QString>("ladder");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<qint64>("people");
        QTest::addColumn<QStringList>("lines");
        // Nine people give no line about people and ten do, in the next row, so the two rows fix
        // where that line begins.
        QTest::newRow("received, 9 people") << u"new"_s << QString() << false << qint64(9) << QStringList{u"Received"_s};
        // The escapes are the invisible Unicode marks that isolate a piece of text, placed around
        // the number so that it keeps its order inside right-to-left text. They are part of the
        // expected string, as in the version below.
        QTest::newRow("seen, grouped, 10 people")
            << u"seen"_s << QString() << true << qint64(10)
            << QStringList{u"Seen by the team"_s, u"Grouped with similar ideas"_s, u"\u206610\u2069 people asked for this"_s};
        QTest::newRow("shipped") << u"shipped"_s << QString() << false << qint64(0)
                                 << QStringList{u"Shipped in Korvel \u20662.5.0\u2069"_s};
        // A reason with a wording of its own is shown with it; one without, such as "too_big",
        // falls back to the general sentence in the next row.
        QTest::newRow("not planned, known reason") << u"not_planned"_s << u"not_allowed"_s << false << qint64(0)
                                                   << QStringList{u"Not planned: The site doesn't allow it."_s};
        QTest::newRow("not planned, other reason") << u"not_planned"_s << u"too_big"_s << false << qint64(0)
                                                   << QStringList{u"Not planned: It's outside what the app is meant to do."_s};
    }
    void ideasSayHowFarTheyGot()
    {
        QFETCH(QString, ladder);
        QFETCH(QString, reason);
        QFETCH(bool, grouped);
        QFETCH(qint64, people);
        QFETCH(QStringList, lines);
        MyIdeaDto idea;
        idea.words = u"Dark mode"_s;
        idea.ladder = ladder;
        // An empty reason leaves the field unset, which is not the same as a reason that is an
        // empty text.
        if (!reason.isEmpty())
            idea.notPlanned = reason;
        // Set for every row, so the rows that are not shipped also check that the version is left
        // out.
        idea.shippedIn = u"2.5.0"_s;
        idea.grouped = grouped;
        idea.peopleBand = people;
        QCOMPARE(ideaLines(idea), lines);
    }

    // Opening the panel reads the ideas; they show under the timeline.
    void theIdeasShowWhenThePanelOpens()
    {
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(m_preferences), m_preferences, std::make_shared<ConversationDeletedHooks>(), std::make_shared<ManualClock>(kNow)});
        auto panel = std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
        auto sources = std::make_shared<CountedPanelSources>();
        MyIdeaDto idea;
        idea.words = u"Dark mode"_s;
        idea.ladder = u"seen"_s;
        sources->ideas = {idea};
        MessagesPanelModel model(panel, local, lineText, sources);
        // The ideas are ready at the source, but building the model does not ask for them; opening
        // the panel does.
        QCOMPARE(sources->ideaReads, 0);
        model.toggle();
        // The ideas arrive after toggle() has returned, so the list is polled until it has its one
        // entry.
        QTRY_COMPARE(model.ideas().size(), 1);
        const QVariantMap shown = model.ideas().first().toMap();
        // The idea is stored without quotes, and the model adds them for display.
        QCOMPARE(shown.value(u"words"_s).toString(), u"\u201CDark mode\u201D"_s);
        QCOMPARE(shown.value(u"lines"_s).toStringList(), QStringList{u"Seen by the team"_s});
        // The panel is already open when this window is created, so the ideas have to show from
        // the model's present state, not from a signal.
        const auto view = showView(&model, u"MessagesPanel.qml"_s, QSize(360, 420));
        QVERIFY(view);
        // The item may not exist in the first rounds of polling, so the first lookup guards the
        // second from a null pointer.
        QTRY_VERIFY(view->rootObject()->findChild<QQuickItem*>(u"messages-ideas"_s)
                    && view->rootObject()->findChild<QQuickItem*>(u"messages-ideas"_s)->isVisible());
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/messages_panel_ideas.png"_s));
    }

    // The strip button counts the unread answers, "99+" from 100 on while
    // the accessible name carries the number, and takes no space while the
    // feature is off.
    void theStripButtonCountsTheUnreadAnswers_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("enabled");
        // An empty badge means it is hidden. The rows at 99 and 100 fix where the number gives way
        // to "99+", and the last row has unread answers that must not show while the feature is
        // off.
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << 0 << true << QString() << u"Messages"_s;
        QTest::newRow("one") << 1 << true << u"1"_s << u"Messages (1)"_s;
        QTest::newRow("99") << 99 << true << u"99"_s << u"Messages (99)"_s;
        QTest::newRow("100") << 100 << true << u"99+"_s << u"Messages (100)"_s;
        QTest::newRow("off") << 3 << false << QString() << QString();
    }
    void theStripButtonCountsTheUnreadAnswers()
    {
        QFETCH(int, unread);
        QFETCH(bool, enabled);
        QFETCH(QString, badge);
        QFETCH(QString, name);
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(m_preferences), m_preferences, std::make_shared<ConversationDeletedHooks>(), std::make_shared<ManualClock>(kNow)});
        auto panel = std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
        auto reading = std::make_shared<CountedPanelSources>();
        MessagesPanelModel model(panel, local, lineText, reading);
        const auto view = showView(&model, u"MessagesStripButton.qml"_s, QSize(200, 40));
        QVERIFY(view);
        // From here on the window follows the button's size, the reverse of what showView sets, so
        // the button is not stretched to the window.
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        reading->set(unread, enabled);
        QQuickItem* button = view->rootObject();
        QCOMPARE(button->isVisible(), enabled);
        if (!enabled) {
            // Being hidden is not enough: a width left over would keep a gap in the strip. The
            // remaining checks are about a visible button, so this row ends here.
            QCOMPARE(button->implicitWidth(), 0.0);
            return;
        }
        auto* count = button->findChild<QQuickItem*>(u"messages-unread-count"_s);
        QVERIFY(count);
        // The item found by name is the text; its parent is the badge that is shown or hidden.
        QCOMPARE(count->parentItem()->isVisible(), !badge.isEmpty());
        if (!badge.isEmpty())
            QCOMPARE(count->property("text").toString(), badge);
        QCOMPARE(button->property("accessibleName").toString(), name);
        QVERIFY(button->implicitHeight() >= 32);
        if (unread == 100)
            QVERIFY(view->grabWindow().save(screenshotFolder() + u"/messages_strip_99plus.png"_s));
        // Pressing it opens the panel, and again closes it.
        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(model.isOpen());
        // The signal is invoked by name on the same thread, so its handler has run before the next
        // line and the model can be compared without polling.
        QMetaObject::invokeMethod(button, "clicked");
        QVERIFY(!model.isOpen());
    }

    // A message is dated in the language in force when it is drawn, as the
    // ticket chat dates it, also after the language changed.
    void datesFollowTheLanguageInForce()
    {
        // A copy of the default locale in force, put back at the end because the default applies
        // to the whole process.
        const QLocale before;
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(m_preferences), m_preferences, std::make_shared<ConversationDeletedHooks>(), std::make_shared<ManualClock>(kNow)});
        auto panel = std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
        auto sources = std::make_shared<CountedPanelSources>();
        ConversationMessageDto answer;
        answer.id = u"m1"_s;
        answer.author = u"team"_s;
        answer.content = u"Hello"_s;
        answer.createdAt = toUtcDateTime(kNow);
        ConversationThreadDto thread;
        thread.id = u"c1"_s;
        thread.messages = {answer};
        // A message's row has the id "message:" followed by the message's own id. When the row is
        // missing the caption is empty, and the comparison with a date fails.
        const auto caption = [](MessagesPanelModel& model) {
            for (const TicketChatLine& line : model.lines()->lines())
                if (line.id == u"message:m1"_s)
                    return line.caption;
            return QString();
        };
        // Takes the default locale at the time of the call, so the expected date changes language
        // together with the model.
        const auto dated = [&] {
            return Formatters(QLocale(), {}, nullptr).formatTimestampDateTime(answer.createdAt.toString(Qt::ISODate));
        };
        for (const char* name : {"en_US", "de_DE"}) {
            QLocale::setDefault(QLocale(QLatin1String(name)));
            // Built after the locale is set, so the first two rounds check a model that has known
            // one language.
            MessagesPanelModel model(panel, local, lineText, sources);
            sources->setConversation({false, {thread}, std::nullopt});
            QVERIFY2(caption(model).endsWith(dated()), qPrintable(caption(model) + u" against "_s + dated()));
        }
        MessagesPanelModel model(panel, local, lineText, sources);
        // This model was built while German, the last language of the loop, was in force. The same
        // conversation is then set again, so the language is the one thing that can change the
        // caption.
        QLocale::setDefault(QLocale(u"en_GB"_s));
        sources->setConversation({false, {thread}, std::nullopt});
        QVERIFY2(caption(model).endsWith(dated()), qPrintable(caption(model) + u" against "_s + dated()));
        QLocale::setDefault(before);
    }

    // The open panel under its strip button with "99+", a team answer, the
    // user's message and a line of this device, in each theme and mirrored.
    void thePanelShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << u"en_US"_s << false;
        QTest::newRow("dark") << u"en_US"_s << true;
        // Arabic is written from right to left, so these two rows show the mirrored layout.
        QTest::newRow("ar") << u"ar"_s << false;
        QTest::newRow("ar_dark") << u"ar"_s << true;
    }
    void thePanelShows()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Created before the model and the window, so both find their texts in the row's language.
        // It ends with the row.
        EnglishTranslations texts(language);
        const auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(preferences), preferences, std::make_shared<ConversationDeletedHooks>(), std::make_shared<ManualClock>(kNow)});
        auto panel = std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
        auto sources = std::make_shared<CountedPanelSources>();
        sources->hours = {SupportWindowDto{u"09:00"_s, u"17:30"_s}};
        MessagesPanelModel model(panel, local, lineText, sources);
        const auto message = [](QString id, QString author, QString content, int minutes) {
            ConversationMessageDto m;
            m.id = std::move(id);
            m.author = std::move(author);
            m.content = std::move(content);
            m.createdAt = toUtcDateTime(kNow + std::chrono::minutes(minutes));
            return m;
        };
        ConversationThreadDto thread;
        thread.id = u"c1"_s;
        thread.messages = {message(u"m1"_s, u"you"_s, u"Downloads stop at 99 %"_s, -30),
                           message(u"m2"_s, u"team"_s, u"Thanks, we are looking at it."_s, -10)};
        sources->setConversation({false, {thread}, std::nullopt});
        waitTask(local->addLine(LocalLineKind::fixReady, {}, kNow - std::chrono::minutes(20), u"l1"_s));
        // 120 is over the limit of the badge, so the strip button shows "99+" in the picture.
        sources->set(120, true);

        // The shared scene is changed by replacing text. QByteArray::replace does nothing when the
        // text is not found, so the lines searched for have to match the scene exactly, spaces and
        // line ends included.
        QByteArray scene = kThemedHostScene;
        scene.replace("import Korvel.L10n\n", "import Korvel.L10n\nimport Korvel.Support\n");
        // The root passes its model on to the strip button and the panel, so toggling that one
        // model is seen by both. The panel hangs below the button and fills the rest of the
        // height.
        scene.replace("    color: Theme.roles.background\n",
                      "    color: Theme.roles.background\n    required property MessagesPanelModel model\n"
                      "    MessagesStripButton { id: strip; anchors.right: parent.right; model: parent.model }\n"
                      "    MessagesPanel { anchors.top: strip.bottom; anchors.bottom: parent.bottom; anchors.right: parent.right;"
                      " width: 360; model: parent.model }\n");
        auto view = makeView(scene, {{u"dark"_s, dark}, {u"model"_s, QVariant::fromValue(&model)}}, QSize(420, 640));
        QVERIFY(view);
        model.toggle();
        auto* timeline = waitForItem(*view, u"messages-timeline"_s);
        QVERIFY(timeline);
        // Two messages and one line of this device, dated between them, make three rows. The
        // picture waits until the list has them all.
        QTRY_COMPARE(timeline->property("count").toInt(), 3);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/messages_panel_"_s + shotSuffix(*view) + u".png"_s));
    }
};

KORVEL_TEST_CLASS(MessagesPanelTest);

#include "tst_messages_panel.moc"
