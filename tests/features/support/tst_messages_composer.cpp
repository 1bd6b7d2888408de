/*
 * Tests the message composer in three layers: the plain rules, the model over a bench with a real
 * backend service, and the panel on screen. The bench owns the shared state, and the composer
 * reaches it through the services and a port, so a test arranges the panel and the backend's
 * answer, sends, and reads the result back from the bench. A successful send touches the
 * conversation, the local support state, the ticket poll's preference and the panel. A failed one
 * must leave the composition as it was. The panel view puts the same model under the real QML to
 * check visibility, focus, wrapping and speed.
 */
#include "backend_fixture.h"
#include "core/errors/app_exception.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/services/tickets/ticket_poll_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/support/data/conversation_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_local_repository.h"
#include "features/support/presentation/messages_composer_model.h"
#include "features/support/presentation/messages_composer_rules.h"
#include "features/support/presentation/messages_panel_model.h"
#include "counted_panel_sources.h"
#include "support/english_translations.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextOption>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// A fixed present from which the ages below are counted back, so the one-day limit gives the same
// result whenever the tests run.
const Instant kComposerNow = Instant(std::chrono::seconds(1'765'000'000));

// Rows differ in id and time alone. A negative age puts the failure after kComposerNow, as a clock
// that was set back would.
FailedRow composerFailure(const QString& id, Microseconds age) {
    return {id, u"youtube"_s, u"botWall"_s, kComposerNow - age};
}

DeviceCardDto composerCard() {
    DeviceCardDto card;
    card.site = u"youtube"_s;
    card.errorCode = u"botWall"_s;
    card.failedCount = 2;
    return card;
}

// The composer over a real facade on a local HTTPS server, with the panel,
// the conversation and the support state of a fresh device.
struct ComposerBench {
    // Members are initialised in the order they are declared, and later ones use earlier ones:
    // backend comes from facade, and local needs preferences and clock. Keep that order when
    // adding a member.
    FacadeFixture facade;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kComposerNow);
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<BackendService> backend = facade.service();
    std::shared_ptr<MessagesPanelNotifier> panel =
        std::make_shared<MessagesPanelNotifier>(MessagesPanelNotifier::Deps{[] { return true; }, [] {}});
    // The loader answers with an empty list, so the threads a test finds in the state were put
    // there by the test itself or by a send.
    std::shared_ptr<ConversationNotifier> conversation =
        std::make_shared<ConversationNotifier>([]() -> QCoro::Task<Result<QList<ConversationThreadDto>>> {
            co_return Result<QList<ConversationThreadDto>>::success({});
        });
    std::shared_ptr<SupportLocalNotifier> local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(preferences), preferences, std::make_shared<ConversationDeletedHooks>(), clock});
    QList<FailedRow> failed;
    QList<FailedRow> talkedAbout;
    QString log;
    QList<std::pair<QString, QVariantMap>> tracked;

    // The rest of the application as the bench stands in for it.
    class Port final : public MessagesComposerPort {
    public:
        // Holds a plain reference, so the bench has to outlive the composers made from it and
        // their unfinished sends.
        explicit Port(ComposerBench& bench) : m_bench(bench) {}
        QList<FailedRow> failedRows() const override { return m_bench.failed; }
        void talkAbout(const FailedRow& row) override { m_bench.talkedAbout.append(row); }
        // Id 7 alone has a title. A test that wants the title in its card opens the panel with
        // failure "7".
        std::optional<QString> downloadTitle(qint64 id) const override
        {
            return id == 7 ? std::optional(u"Owl at dusk"_s) : std::nullopt;
        }
        QCoro::Task<QString> recentLogs() override { co_return m_bench.log; }
        // Goes through the real service, so a refused send fails with the error the application
        // would get, status included.
        QCoro::Task<Result<ConversationThreadDto>> send(ConversationMessageRequest message) override
        {
            return m_bench.backend->sendConversationMessage(std::move(message));
        }
        // Writes to the bench's own preferences, where a test can read the remembered reply back.
        QCoro::Task<> watchThread(QString id, QString latest) override
        {
            return TicketPollService::watchThread(m_bench.preferences, std::move(id), std::move(latest));
        }
        void trackDiagnostic(const QString& event, const QVariantMap& properties) override
        {
            m_bench.tracked.append({event, properties});
        }
        QString languageTag() const override { return u"en-US"_s; }
        QString siteLabel(const QString& site) const override { return site == u"youtube"_s ? u"YouTube"_s : site; }

    private:
        ComposerBench& m_bench;
    };

    // Each call makes a new port but hands out the same notifiers, so two composers from one bench
    // see the same panel and conversation.
    MessagesComposerModel::Services services() {
        MessagesComposerModel::Services s;
        s.panel = panel;
        s.conversation = conversation;
        s.local = local;
        s.clock = clock;
        s.port = std::make_shared<Port>(*this);
        return s;
    }

    // The thread comes back with two messages. The later one, m2, is the id the ticket poll has to
    // remember.
    void answerThread(const std::string& id) {
        facade.backend.answerData(
            "POST", "/conversation/messages",
            Json{{"id", id},
                 {"messages",
                  Json::array({Json{{"id", "m1"}, {"author", "you"}, {"content", "hi"}},
                               Json{{"id", "m2"}, {"author", "automatic"}, {"content", "thanks"}}})}});
    }
    // Call it only after a request has arrived: back() needs at least one entry.
    Json lastBody() const { return facade.backend.requests("/conversation/messages").back().body; }
};

// The messages panel with its composer over the bench, in a view of its own.
struct PanelView {
    // The order of the members matters. The composer is made first because the panel takes it, and
    // the view comes last so that it is destroyed first, while the model its QML is bound to still
    // exists.
    MessagesComposerModel* composer;
    MessagesPanelModel panel;
    QQuickView view;

    explicit PanelView(ComposerBench& bench)
        : composer(new MessagesComposerModel(bench.services()))
        , panel(bench.panel, bench.local, [](const LocalLine&) { return std::nullopt; },
                std::make_shared<CountedPanelSources>(), composer)
    {
        // The panel owns the composer from here, which is why the member can be a plain pointer.
        composer->setParent(&panel);
        view.engine()->addImportPath(u"qrc:/qt/qml"_s);
        // Has to come before setSource, which creates the root object: initial properties set
        // later would not reach it.
        view.setInitialProperties({{u"model"_s, QVariant::fromValue(&panel)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(360, 640);
        view.setSource(QUrl(u"qrc:/qt/qml/Korvel/Support/MessagesPanel.qml"_s));
    }

    // Whether the panel loaded and its window is up; the load's errors are logged.
    bool show()
    {
        if (!view.errors().isEmpty()) {
            qWarning() << view.errors();
            return false;
        }
        view.show();
        // Focus, visibility and window grabs need a window that is really on screen.
        return QTest::qWaitForWindowExposed(&view);
    }
};

} // namespace

class MessagesComposerTest : public QObject {
    Q_OBJECT

    std::optional<EnglishTranslations> m_english;

private Q_SLOTS:
    // The translations live from the first test to the last and are dropped in cleanupTestCase,
    // not with the test object.
    void initTestCase() { m_english.emplace(); }
    void cleanupTestCase() { m_english.reset(); }

    void theNewestRecentFailureIsOffered_data() {
        QTest::addColumn<QList<FailedRow>>("rows");
        QTest::addColumn<QString>("dismissed");
        QTest::addColumn<QString>("offered");
        const auto day = std::chrono::hours(24);
        // One microsecond over the limit. Together with the next row it pins the limit as
        // inclusive: 24 hours count, 24 hours and a microsecond do not.
        const FailedRow old = composerFailure(u"1"_s, day + std::chrono::microseconds(1));
        const FailedRow edge = composerFailure(u"2"_s, day);
        const FailedRow fresh = composerFailure(u"3"_s, std::chrono::minutes(5));
        const FailedRow twin = composerFailure(u"4"_s, std::chrono::minutes(5));
        const FailedRow ahead = composerFailure(u"5"_s, -std::chrono::minutes(1));
        QTest::newRow("none") << QList<FailedRow>{} << QString() << QString();
        QTest::newRow("a day and a microsecond is too old")
            << QList<FailedRow>{old} << QString() << QString();
        QTest::newRow("exactly a day still counts") << QList<FailedRow>{old, edge} << QString() << u"2"_s;
        QTest::newRow("the newest wins") << QList<FailedRow>{edge, fresh} << QString() << u"3"_s;
        // Rows 4 and 3 are both five minutes old and the first in the list is kept, so a later row
        // may replace the choice only when it is strictly newer.
        QTest::newRow("equal times: the first") << QList<FailedRow>{twin, fresh} << QString() << u"4"_s;
        // Row 5 lies a minute ahead of now. Its age is negative, so it passes the limit and is
        // also the newest.
        QTest::newRow("a later clock's row stays") << QList<FailedRow>{fresh, ahead} << QString() << u"5"_s;
        // With 3 dismissed the choice falls back to 2, the next newest, and not to nothing.
        QTest::newRow("the dismissed one never") << QList<FailedRow>{edge, fresh} << u"3"_s << u"2"_s;
    }
    void theNewestRecentFailureIsOffered() {
        QFETCH(QList<FailedRow>, rows);
        QFETCH(QString, dismissed);
        QFETCH(QString, offered);
        // The table writes "nothing dismissed" as an empty string; the rule itself takes an empty
        // optional.
        const auto row = attachableFailure(
            rows, dismissed.isEmpty() ? std::nullopt : std::optional(dismissed), kComposerNow);
        QCOMPARE(row ? row->id : QString(), offered);
    }

    void wordsOrACardMakeAMessage() {
        QVERIFY(!composerCanSend(u"  \n "_s, false, false));
        QVERIFY(composerCanSend(QString(), true, false));
        QVERIFY(composerCanSend(u"hello"_s, false, false));
        // The last flag refuses even a message that has both words and a card, which keeps a
        // second send from starting beside the first.
        QVERIFY(!composerCanSend(u"hello"_s, true, true));
    }

    // A message about a failure goes out with its card, the download's
    // title and the mark; the thread comes first in the conversation, the
    // ticket poll watches it, and the composition starts afresh.
    void aSentMessageIsRecordedAndTheCompositionResets() {
        ComposerBench bench;
        bench.answerThread("t-new");
        // An older thread is there beforehand, so the test can tell that the new one is put in
        // front and does not replace it.
        bench.conversation->replaceThread(ConversationThreadDto{u"t-old"_s, {}, {}, {}, {}});
        MessagesComposerModel composer(bench.services());
        // The failure id leads to the title: the port knows "Owl at dusk" for 7.
        bench.panel->openWithCard(composerCard(), u"7"_s);
        bench.panel->setMineDifferent(true);
        composer.setText(u"  It stopped working  "_s);
        composer.setIncludeTitle(true);
        composer.setIncludeLog(true);
        // The list names what was switched on, in the order shown to the user, and ends with the
        // recipient.
        QCOMPARE(composer.sentItems(),
                 (QStringList{u"messages.sentWords"_s, u"messages.sentCard"_s, u"messages.sentTitle"_s,
                              u"messages.sentLog"_s, u"messages.sentTo"_s}));
        waitTask(composer.sendMessage());

        const Json body = bench.lastBody();
        QVERIFY(body.at("text") == Json("It stopped working"));
        // No kind was picked by hand here: a message with a card goes out as a problem.
        QVERIFY(body.at("kind") == Json("problem"));
        QVERIFY(body.at("card").at("video_title") == Json("Owl at dusk"));
        QVERIFY(body.at("mine_seems_different") == Json(true));
        QVERIFY(body.at("ui_locale") == Json("en-US"));
        // The log chip was on but the log was empty: nothing of it is sent.
        QVERIFY(!body.contains("diagnostic_log"));
        QCOMPARE(bench.tracked.size(), 1);
        QCOMPARE(bench.tracked[0].first, u"messages_send_result"_s);
        QCOMPARE(bench.tracked[0].second.value(u"outcome"_s), QVariant(u"ok"_s));
        // Tells that the chip was on, not that a log went out: it is true here although the body
        // has no diagnostic_log.
        QCOMPARE(bench.tracked[0].second.value(u"has_log"_s), QVariant(true));
        QCOMPARE(bench.tracked[0].second.value(u"has_card"_s), QVariant(true));
        // The status belongs to failures; a successful send leaves the key out.
        QVERIFY(!bench.tracked[0].second.contains(u"status"_s));

        QVERIFY(bench.local->state().hasConversation);
        // The mark is remembered under the failure's id, so it is tied to this one failure and
        // outlasts the panel's reset below.
        QVERIFY(bench.local->state().mineDifferent.contains(u"7"_s));
        QCOMPARE(bench.conversation->state().threads.size(), 2);
        QCOMPARE(bench.conversation->state().threads.first().id, u"t-new"_s);
        // The newest message id of the answer, m2, is stored under the poll's key, so watching
        // begins from that reply.
        QVERIFY(bench.preferences->getString(u"ticket_poll_last_reply_ids"_s)
                    .value_or(QString())
                    .contains(u"m2"_s));
        // The panel stays open while its kind, card, failure id and mark are cleared: the user can
        // write the next message at once.
        const MessagesPanelState& panel = bench.panel->state();
        QVERIFY(panel.open && panel.kind.isEmpty() && !panel.card && panel.failureId.isEmpty() &&
                !panel.mineDifferent);
        QVERIFY(composer.text().isEmpty() && !composer.includeLog() && !composer.includeTitle());
        QVERIFY(!composer.sending() && !composer.sendFailed());
    }

    // A refused send keeps everything the user entered and says so; the
    // analytics event tells the network's answer from any other failure.
    void aFailedSendKeepsTheComposition() {
        ComposerBench bench;
        bench.facade.backend.answer(
            "POST", "/conversation/messages",
            {429, Json{{"success", false}, {"error", {{"code", "RATE_LIMITED"}, {"message", "slow"}}}}});
        MessagesComposerModel composer(bench.services());
        bench.panel->open();
        composer.setKind(u"idea"_s);
        composer.setText(u"Dark mode for the tray"_s);
        waitTask(composer.sendMessage());
        QVERIFY(composer.sendFailed() && !composer.sending());
        QCOMPARE(composer.text(), u"Dark mode for the tray"_s);
        QCOMPARE(bench.panel->state().kind, u"idea"_s);
        QVERIFY(!bench.local->state().hasConversation);
        // value(0) gives an empty pair when nothing was tracked, so a missing event fails the
        // comparisons below and does not end the run.
        const QVariantMap failed = bench.tracked.value(0).second;
        QCOMPARE(failed.value(u"outcome"_s), QVariant(u"failed"_s));
        QCOMPARE(failed.value(u"status"_s), QVariant(429));
        QCOMPARE(failed.value(u"kind"_s), QVariant(u"idea"_s));

        // An error that did not come from the network has no status to report. It is told apart by
        // the code not_network and a status of 0.
        const QVariantMap other = sendResultProperties(std::make_exception_ptr(std::runtime_error("disk")),
                                                       false, false, QString(), 3);
        QCOMPARE(other.value(u"code"_s), QVariant(u"not_network"_s));
        QCOMPARE(other.value(u"status"_s), QVariant(0));
        // The status is fine here, but the code is 41 characters long. It is reported as an empty
        // string, neither whole nor cut short.
        const QVariantMap longCode = sendResultProperties(
            std::make_exception_ptr(AppException::network(u"x"_s, 500, Json(std::string(41, 'X')))), false,
            false, QString(), 3);
        QCOMPARE(longCode.value(u"code"_s), QVariant(QString()));
    }

    // What the user started keeps going after the composer is gone.
    void aSendThatSucceedsAfterThePanelWentStillRecords() {
        ComposerBench bench;
        bench.answerThread("t-1");
        auto composer = std::make_unique<MessagesComposerModel>(bench.services());
        bench.panel->openWithCard(composerCard(), u"9"_s);
        // The send is started but not awaited, and the card alone is enough for it. The composer
        // and the panel then go before the task is waited for, so what the task does after the
        // answer must not reach into the composer.
        auto sending = composer->sendMessage();
        composer.reset();
        bench.panel->close();
        waitTask(std::move(sending));
        QCOMPARE(bench.conversation->state().threads.value(0).id, u"t-1"_s);
        QVERIFY(bench.local->state().hasConversation);
        // Clearing the panel after the send must not open it again.
        QVERIFY(!bench.panel->state().open && !bench.panel->state().card);
    }

    // Taking the card off offers the next newest failure, never that one again.
    void aRemovedCardIsNotOfferedAgain() {
        ComposerBench bench;
        // Failure 7 is an hour old and 6 is two hours old, so 7 is offered first and 6 comes next.
        bench.failed = {composerFailure(u"6"_s, std::chrono::hours(2)),
                        composerFailure(u"7"_s, std::chrono::hours(1))};
        MessagesComposerModel composer(bench.services());
        QCOMPARE(composer.attachableSite(), u"YouTube"_s);
        composer.attachFailure();
        QCOMPARE(bench.talkedAbout.value(0).id, u"7"_s);
        // The port only notes talkAbout, so the test puts the card on the panel itself.
        bench.panel->openWithCard(composerCard(), u"7"_s);
        // While a card is attached no further failure is offered.
        QVERIFY(composer.attachableSite().isEmpty());
        // Removing the card also dismisses failure 7. Without that the next attachFailure would
        // pick 7 again, as it is still the newest row.
        composer.removeCard();
        composer.attachFailure();
        QCOMPARE(bench.talkedAbout.value(1).id, u"6"_s);
        // Another topic than a problem offers nothing.
        composer.setKind(u"money"_s);
        QVERIFY(composer.attachableSite().isEmpty());
    }

    // A question about money links the brand's terms; a page that does not
    // open says so, and a brand without a page shows no link.
    void aMoneyQuestionLinksTheTerms() {
        struct TermsOpener final : DesktopFiles {
            bool opens = false;
            QStringList opened;
            QCoro::Task<DesktopLaunchResult> reveal(QString) override { co_return {}; }
            QCoro::Task<DesktopLaunchResult> open(QString target) override {
                opened << target;
                co_return DesktopLaunchResult{opens, opens ? 0 : 3, {}, false};
            }
        };
        ComposerBench bench;
        auto opener = std::make_shared<TermsOpener>();
        // The bench's services come without a desktop and a terms page, so both are filled in
        // before the composer is made.
        MessagesComposerModel::Services services = bench.services();
        services.desktop = opener;
        services.termsPage = QUrl(u"https://korvel.app/terms"_s);
        MessagesComposerModel composer(services);
        // The link depends on the kind as well as on the page: here the page is set but no money
        // question has been chosen.
        QVERIFY(!composer.showsTerms());
        composer.setKind(u"money"_s);
        QVERIFY(composer.showsTerms());
        composer.openTerms();
        // Opening answers through the event loop, so the flag is waited for.
        QTRY_VERIFY(composer.termsOpenFailed());
        QCOMPARE(opener->opened, QStringList{u"https://korvel.app/terms"_s});
        // The second try succeeds, and the earlier failure must be taken back with it.
        opener->opens = true;
        composer.openTerms();
        QTRY_VERIFY(!composer.termsOpenFailed());

        services.termsPage.reset();
        MessagesComposerModel withoutPage(services);
        withoutPage.setKind(u"money"_s);
        QVERIFY(!withoutPage.showsTerms());
    }

    // The composer at the panel's foot: the card and its chips, the
    // pasted-secret warning, what will be sent; the send answers in place.
    void theComposerSitsAtThePanelsFoot() {
        ComposerBench bench;
        // The answer carries no error object, just a status and success false. The send still has
        // to end as failed.
        bench.facade.backend.answer("POST", "/conversation/messages", {503, Json{{"success", false}}});
        PanelView shown(bench);
        QVERIFY(shown.show());
        MessagesComposerModel* composer = shown.composer;
        QQuickView& view = shown.view;
        // Looks the item up by its object name on each call, because parts of the panel may appear
        // only after it opens. It gives null for an item that is not there yet, so the first use
        // waits for the item.
        const auto item = [&view](const QString& name) {
            return view.rootObject()->findChild<QQuickItem*>(name);
        };
        bench.panel->open();
        QTRY_VERIFY(item(u"messages_send"_s));
        QTRY_VERIFY(item(u"messages_starters"_s)->isVisible());
        // With neither words nor a card there is nothing to send.
        QVERIFY(!item(u"messages_send"_s)->isEnabled());

        // The card takes the place of the starters and makes the message sendable before a word is
        // typed.
        bench.panel->openWithCard(composerCard(), u"7"_s);
        QVERIFY(!item(u"messages_starters"_s)->isVisible());
        QVERIFY(item(u"messages_card_chip"_s)->isVisible());
        QVERIFY(item(u"messages_send"_s)->isEnabled());
        // The mail address in the text is what sets off the warning.
        composer->setText(u"It fails, write to owl@example.com"_s);
        QVERIFY(item(u"messages_secret_warning"_s)->isVisible());
        composer->setIncludeLog(true);
        // Emits the button's signal directly, so the step does not depend on where the button lies
        // in the panel.
        QMetaObject::invokeMethod(item(u"messages_what_is_sent"_s), "clicked");
        QTRY_VERIFY(item(u"messages_what_is_sent_list"_s)->isVisible());
        QVERIFY(view.grabWindow().save(screenshotFolder() + u"/messages_composer.png"_s));

        composer->removeSecrets();
        // The address goes and so does the space before it, leaving "It fails, write to".
        QCOMPARE(composer->text(), u"It fails, write to"_s);
        // Unlike sendMessage, this gives no task to wait for, so the failure is polled for, first
        // in the model and then on screen.
        composer->send();
        QTRY_VERIFY(composer->sendFailed());
        QTRY_VERIFY(item(u"messages_send_failed"_s)->isVisible());
        QVERIFY(view.grabWindow().save(screenshotFolder() + u"/messages_composer_failed.png"_s));
    }

    // A megabyte pasted without a break goes into the field without holding
    // the window and wraps anywhere, and so does the same text coming from
    // the model; ordinary words still wrap between words.
    void aMegabyteWithoutABreakPastesIntoTheField() {
        ComposerBench bench;
        PanelView shown(bench);
        QVERIFY(shown.show());
        MessagesComposerModel* composer = shown.composer;
        QQuickView& view = shown.view;
        const auto field = [&view] { return view.rootObject()->findChild<QQuickItem*>(u"messages_text"_s); };
        bench.panel->open();
        QTRY_VERIFY(field());
        // The pasted keys go to the item with the focus, so the test waits until the field really
        // has it.
        field()->forceActiveFocus();
        QTRY_VERIFY(field()->hasActiveFocus());

        // 1 << 20 is 1,048,576 characters without a single place to break a line, which is costly
        // for a layout that looks for word boundaries.
        const QString unbroken(1 << 20, u'x');
        QGuiApplication::clipboard()->setText(unbroken);
        QElapsedTimer clock;
        clock.start();
        QTest::keySequence(&view, QKeySequence::Paste);
        // Grabbing the window forces a full layout and render, so the measured time covers what
        // the user would wait for and not just the insertion.
        view.grabWindow();
        qInfo("a 1 MB paste without a break: %lld ms", clock.elapsed());
        // A wide bound: it catches a paste that holds the window and leaves room for slow
        // machines.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(composer->text().size(), unbroken.size());
        // Such a text has no words to keep whole, so the field changes to breaking at any
        // character.
        QCOMPARE(field()->property("wrapMode").toInt(), int(QTextOption::WrapAnywhere));
        QVERIFY(view.grabWindow().save(screenshotFolder() + u"/messages_composer_unbroken.png"_s));

        // The model's own text, as removing a pasted secret gives it, goes in the same way.
        composer->setText(QString());
        // The field has to be empty first, or the same text set again might change nothing and the
        // second measurement would mean little.
        QVERIFY(field()->property("text").toString().isEmpty());
        clock.restart();
        composer->setText(unbroken);
        view.grabWindow();
        qInfo("the same text from the model: %lld ms", clock.elapsed());
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(field()->property("text").toString().size(), unbroken.size());
        QCOMPARE(field()->property("wrapMode").toInt(), int(QTextOption::WrapAnywhere));

        composer->setText(u"ordinary words typed after it"_s);
        QCOMPARE(field()->property("text").toString(), u"ordinary words typed after it"_s);
        // The wrap mode follows the present text and does not stick: once ordinary words are back,
        // lines break between words again.
        QCOMPARE(field()->property("wrapMode").toInt(), int(QTextOption::WrapAtWordBoundaryOrAnywhere));
    }
};

KORVEL_TEST_CLASS(MessagesComposerTest);
#include "tst_messages_composer.moc"
