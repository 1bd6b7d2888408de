/*
 * Runs the incident views' models against a container with failed downloads and published
 * incidents, and draws some of them in real QML windows. A test sets up the downloads, the
 * incident and any stored request first, then creates a model from the container's view sources,
 * so that the model's first state already reflects them. It then reads the model's texts, or
 * clicks items in the view and looks at what reached the container's local support state, messages
 * panel or navigation. Storing goes through the event loop, which is why those checks poll, while
 * the model's own answers are mostly compared at once. Pictures of the views are saved to the
 * screenshot folder but not compared with anything.
 */
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "features/incidents/presentation/failure_advice_model.h"
#include "features/incidents/presentation/incident_note_model.h"
#include "features/incidents/presentation/support_failure_section_model.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/incidents/wiring/incident_view_providers.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"
#include "incident_container.h"
#include "support/english_translations.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QtMath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Statically linked QML plugins have to be imported by name in the executable; without this the
// linker may drop them and the QML imports would fail at run time.
Q_IMPORT_QML_PLUGIN(Korvel_IncidentsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// Shows a view of the module with its inputs and saves what it draws.
QImage show(QQuickView& view, const QString& file, const QVariantMap& properties, const QString& name)
{
    // The modules are compiled into resources under this prefix, and the engine has to know it
    // before setSource() resolves the first import.
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    // setSource() creates the root object, so the initial properties must be in place before it; a
    // required property can't be supplied afterwards.
    view.setInitialProperties(properties);
    // The window follows the root item here, so setting the root's width below also sets the
    // window's, and the wrapped text then decides the height.
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setColor(Qt::white);
    view.setSource(QUrl(u"qrc:/qt/qml/Korvel/Incidents/"_s + file));
    // Loading and timing problems are printed and the function carries on, so a caller that
    // depends on the result has to check the image or the items itself.
    if (!view.errors().isEmpty())
        qWarning() << view.errors();
    if (view.rootObject())
        view.rootObject()->setWidth(420);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qWarning() << "the view was never exposed";
    // Wrapped lines settle the view's height after the first layout pass.
    if (QQuickItem* root = view.rootObject()) {
        // The window has whole pixels, so an implicit height of 100.4 is settled at 101. A height
        // below 1 counts as settled too, because a section with nothing to show gives the window
        // no height to match.
        if (!QTest::qWaitFor([&] { return root->implicitHeight() < 1 || view.height() == qCeil(root->implicitHeight()); }))
            qWarning() << "the view never took its content's height";
    }
    const QImage image = view.grabWindow();
    image.save(screenshotFolder() + QLatin1Char('/') + name + u".png"_s);
    return image;
}

// Both rows share a site and an error code, so they belong to the same incident and are counted
// together. Row 2 is the older one, by 35 minutes; the device card test relies on that.
QList<DownloadEntity> twoYouTubeFailures()
{
    return {IncidentContainer::failedDownload(1, u"youtube"_s, u"botWall"_s, kContainerStart - std::chrono::minutes(5)),
            IncidentContainer::failedDownload(2, u"youtube"_s, u"botWall"_s, kContainerStart - std::chrono::minutes(40))};
}

// Collects the marks in ladder order, so one comparison covers both the number of steps and the
// state of each.
QStringList ladderMarks(const IncidentNoteModel& note)
{
    QStringList marks;
    for (const IncidentLadderStep& step : note.ladder())
        marks << step.mark;
    return marks;
}

} // namespace

class IncidentViewsTest : public QObject {
    Q_OBJECT

    std::optional<EnglishTranslations> m_english;

private Q_SLOTS:
    // The optional ties the translations to the run of this class: they are created before its
    // first test and released after its last, whatever the lifetime of the test object.
    void initTestCase() { m_english.emplace(); }
    void cleanupTestCase() { m_english.reset(); }

    // An incident explains the failure: the note with its ladder and band,
    // the device card over both failures, and the tell-me control, which
    // stores the request and says so in the timeline.
    void theSectionExplainsTheFailureAndTakesTheRequest()
    {
        // Declared before the model, and so destroyed after it; the model is built from the
        // container's sources.
        IncidentContainer app(twoYouTubeFailures());
        app.cookies = {PlatformCookie{u"youtube"_s, u"SID=1"_s, kContainerStart, std::nullopt}};
        // The extra fields complete the incident for this test. The site and code match both
        // failed rows, which is what lets the section find the incident from row 1.
        app.publishIncident(u"youtube"_s, u"botWall"_s,
                            Json{{"band", 3}, {"state", "rolling_out"}, {"sign_in_unlikely", true}});
        std::unique_ptr<SupportFailureSectionModel> model(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        QVERIFY(model->isShown());
        QVERIFY(model->hasIncident());
        QCOMPARE(model->note()->cause(), u"YouTube changed how its pages work."_s);
        // A fix that is rolling out puts the third of the four steps in progress: the two before
        // it are done, the last is still open.
        QCOMPARE(ladderMarks(*model->note()), (QStringList{u"done"_s, u"done"_s, u"current"_s, u"open"_s}));
        // The number sits between U+2066 and U+2069, invisible characters that isolate its text
        // direction, so the expected string has to contain them too.
        QCOMPARE(model->note()->band(), u"About \u20663\u2069 people are affected."_s);
        QCOMPARE(model->note()->signInUnlikely(), u"Signing in is unlikely to help."_s);
        QVERIFY(model->note()->update().startsWith(u"Last update at"_s));
        const QList<SupportCardLine> lines = model->cardLines();
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.first().text.startsWith(u"2 downloads from YouTube failed"_s));
        // No request is stored for this site and code yet, so the control still offers to take
        // one.
        QCOMPARE(model->tellMe(), SupportFailureSectionModel::TellMe::Ask);

        QQuickView view;
        // The view gets a plain pointer while the unique_ptr keeps owning the model. The view is
        // declared later and so is destroyed first, before the object its bindings read.
        QVERIFY(!show(view, u"SupportFailureSection.qml"_s, {{u"model"_s, QVariant::fromValue<QObject*>(model.get())}},
                      u"support-failure-section"_s)
                     .isNull());
        // findChild() goes by objectName, so renaming an item in the QML makes this null.
        auto* note = view.rootObject()->findChild<QQuickItem*>(u"incident_note"_s);
        QVERIFY(note && note->isVisible());
        auto& local = app.container->read(supportLocalProvider);
        // Once shown, the note records the revision the user saw.
        QTRY_VERIFY(local.state().seenIncident(u"i1"_s).has_value());

        // Emits the control's signal directly instead of sending a mouse event, so the test
        // doesn't depend on where the control was laid out.
        QMetaObject::invokeMethod(view.rootObject()->findChild<QObject*>(u"support_failure_tell_me"_s), "clicked");
        // The request is stored through the event loop, so this first check polls. By the time the
        // timeline line appears, the flag and the control's new state are expected to be there,
        // and the checks after it don't wait.
        QTRY_COMPARE(lineKinds(local), QStringList{u"askedToBeTold"_s});
        QVERIFY(local.state().flag(u"youtube|botWall"_s));
        QCOMPARE(model->tellMe(), SupportFailureSectionModel::TellMe::Waiting);
        QCOMPARE(model->tellMeText(), u"Korvel will tell you when it's fixed."_s);
        QVERIFY(view.rootObject()->findChild<QQuickItem*>(u"support_failure_tell_me_state"_s)->isVisible());
        // A second window over the same model draws the section as it looks when created after the
        // request, rather than changed by it.
        QQuickView requested;
        show(requested, u"SupportFailureSection.qml"_s, {{u"model"_s, QVariant::fromValue<QObject*>(model.get())}},
             u"support-failure-section-requested"_s);
    }

    // The way to a person opens the messages panel on the failure with a
    // device card counted over the same failures, oldest first.
    void talkingToAPersonCarriesTheDeviceCard()
    {
        IncidentContainer app(twoYouTubeFailures());
        std::unique_ptr<SupportFailureSectionModel> model(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        // No incident was published, so this also shows that the way to a person needs nothing but
        // the failure.
        QVERIFY(!model->hasIncident());
        model->talkToPerson();
        const MessagesPanelState& panel = app.container->read(messagesPanelProvider).state();
        QVERIFY(panel.open);
        QCOMPARE(panel.failureId, u"1"_s);
        QCOMPARE(panel.card->site, u"youtube"_s);
        QCOMPARE(panel.card->errorCode, u"botWall"_s);
        QCOMPARE(panel.card->failedCount, 2);
        // Row 1 failed 5 minutes before the start and row 2 failed 40 minutes before it, so the
        // first time comes from row 2: the card goes by the times, not by the order of the rows.
        QCOMPARE(panel.card->firstFailedAt, toUtcDateTime(kContainerStart - std::chrono::minutes(40)));
        QCOMPARE(panel.card->lastFailedAt, toUtcDateTime(kContainerStart - std::chrono::minutes(5)));
        QVERIFY(!panel.card->proxyInUse);
        QVERIFY(!panel.card->videoTitle);
    }

    // With messages off the section shows nothing, yet its first frame still
    // asks for the feed within the usual limits.
    void withMessagesOffTheSectionIsEmptyButRefreshesTheFeed()
    {
        // The second argument turns messages off for the whole container.
        IncidentContainer app(twoYouTubeFailures(), false);
        std::unique_ptr<SupportFailureSectionModel> model(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        QQuickView view;
        show(view, u"SupportFailureSection.qml"_s, {{u"model"_s, QVariant::fromValue<QObject*>(model.get())}},
             u"support-failure-section-off"_s);
        // The fetch follows from the section being drawn, not from creating the model, so it can
        // arrive a little after show() returns.
        QTRY_COMPARE(app.feedFetches, 1);
        // The parts are hidden rather than left out, so findChild() still finds them and their
        // visibility can be asked for.
        QVERIFY(!view.rootObject()->findChild<QQuickItem*>(u"support_failure_talk_to_person"_s)->isVisible());
        QVERIFY(!view.rootObject()->findChild<QQuickItem*>(u"incident_note"_s)->isVisible());
    }

    void theTellMeControlFollowsTheRequest_data()
    {
        QTest::addColumn<QString>("incident");
        QTest::addColumn<bool>("failedHere");
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<SupportFailureSectionModel::TellMe>("control");
        QTest::addColumn<QString>("text");
        const Json fix{{"platform", "windows"}, {"engine_min", "2020.1.1"}};
        // The incident travels through the table as JSON text and is parsed again in the test,
        // which keeps the column a plain QString.
        const QString fixed = QString::fromStdString(Json{{"state", "fixed"}, {"fixed", Json::array({fix})}}.dump());
        QTest::newRow("waiting") << u"{}"_s << false << 1 << SupportFailureSectionModel::TellMe::Waiting
                                 << u"Korvel will tell you when it's fixed."_s;
        QTest::newRow("fix ready") << fixed << false << 1 << SupportFailureSectionModel::TellMe::TryAgain
                                   << u"Try again"_s;
        // Same incident and same age as the row before; the recorded failure alone changes the
        // result, so it takes precedence over the offer to try again.
        QTest::newRow("failed here") << fixed << true << 1 << SupportFailureSectionModel::TellMe::FailedHere
                                     << u"The fix didn't work for this download."_s;
        // A request eight days old has expired while one of a single day has not. The rows don't
        // pin down the exact limit in between.
        QTest::newRow("out of date") << u"{}"_s << false << 8 << SupportFailureSectionModel::TellMe::Expired
                                     << u"This notice is out of date."_s;
    }

    void theTellMeControlFollowsTheRequest()
    {
        QFETCH(QString, incident);
        QFETCH(bool, failedHere);
        QFETCH(int, ageDays);
        QFETCH(SupportFailureSectionModel::TellMe, control);
        QFETCH(QString, text);
        IncidentContainer app(twoYouTubeFailures());
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json::parse(incident.toStdString()));
        // The request is dated back from the container's start, so its age in days doesn't depend
        // on the real date.
        TellMeFlag flag{u"youtube"_s, u"botWall"_s, kContainerStart - std::chrono::days(ageDays)};
        if (failedHere)
            flag.failedHereAt = kContainerStart;
        // Waiting here matters: the model is created next and compared without polling, so the
        // flag must already be stored.
        waitTask(app.container->read(supportLocalProvider).setFlag(flag));
        std::unique_ptr<SupportFailureSectionModel> model(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        QCOMPARE(model->tellMe(), control);
        QCOMPARE(model->tellMeText(), text);
    }

    // A note that corrects what the user saw says so once: opened twice in
    // quick succession it writes one correction line, and once the new
    // revision is stored the correction is no longer shown.
    void aCorrectionIsShownUntilItsRevisionIsSeen()
    {
        IncidentContainer app(twoYouTubeFailures());
        auto& local = app.container->read(supportLocalProvider);
        // The user is on record as having seen revision 1, with the site_check cause, three hours
        // before the start. The correction published next names that same cause as the earlier
        // one, so it concerns something this user really saw.
        waitTask(local.markSeen({u"i1"_s, 1, u"site_check"_s, u"wait_for_fix"_s, false, kContainerStart - std::chrono::hours(3)}));
        app.publishIncident(u"youtube"_s, u"botWall"_s,
                            Json{{"rev", 2}, {"corrections", Json::array({Json{{"rev", 2}, {"field", "cause"},
                                                                               {"was", "site_check"}}})}});
        std::unique_ptr<SupportFailureSectionModel> first(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        // Row 2 has the same site and code as row 1, so both models show incident i1, as if the
        // note had been opened twice.
        std::unique_ptr<SupportFailureSectionModel> second(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(2), nullptr));
        QCOMPARE(first->note()->corrections(),
                 QStringList{u"Earlier we said: YouTube is checking Korvel for automated access."_s});
        // Both calls are made with no wait in between, so the second can start before the first
        // has been stored. Even so, a single correction line may result.
        first->note()->recordSeen();
        second->note()->recordSeen();
        // value_or() turns a missing entry into a default one, so the poll goes on comparing
        // instead of reading an empty optional.
        QTRY_COMPARE(local.state().seenIncident(u"i1"_s).value_or(IncidentSeen{}).rev, 2);
        QCOMPARE(lineKinds(local), QStringList{u"correctionSeen"_s});
        // Seeing a newer revision raises the number from 1 to 2 but keeps the time of the first
        // sighting, still three hours before the start.
        QCOMPARE(local.state().seenIncident(u"i1"_s).value_or(IncidentSeen{}).at, kContainerStart - std::chrono::hours(3));
        QVERIFY(first->note()->corrections().isEmpty());
    }

    // A download that is no longer among the failed rows still gets the
    // failed line of its own, except for an open circuit breaker.
    void aDownloadNoLongerFailedKeepsItsOwnLine_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("lines");
        QTest::newRow("ssl error") << u"sslError"_s << 2;
        // An open circuit breaker gives no card lines at all, not merely a shorter card.
        QTest::newRow("circuit breaker") << u"circuitBreakerOpen"_s << 0;
    }

    void aDownloadNoLongerFailedKeepsItsOwnLine()
    {
        QFETCH(QString, code);
        QFETCH(int, lines);
        // The row keeps its error code and failure time but is moved back to the queue, so a
        // search through the failed rows doesn't find it. The model has to work from the entity it
        // is given.
        DownloadEntity retried = IncidentContainer::failedDownload(5, u"vimeo"_s, code, kContainerStart);
        retried.status = DownloadStatus::queued;
        IncidentContainer app({retried});
        std::unique_ptr<SupportFailureSectionModel> model(
            createSupportFailureSection(FailureViewSources::of(*app.container), retried, nullptr));
        const QList<SupportCardLine> shown = model->cardLines();
        QCOMPARE(shown.size(), lines);
        // first() on an empty list isn't allowed, so the circuit breaker row ends with the size
        // check.
        if (lines > 0)
            QVERIFY(shown.first().text.startsWith(u"A download from Vimeo failed at"_s));
    }

    void aQuietIncidentSaysThereIsNoNews()
    {
        IncidentContainer app(twoYouTubeFailures());
        // The last update lies 25 hours back, just over a day, and that changes the wording from
        // "Last update at" to "No news since".
        const QString dayAgo = toUtcDateTime(kContainerStart - std::chrono::hours(25)).toString(Qt::ISODateWithMs);
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"last_update_at", dayAgo.toStdString()}});
        std::unique_ptr<SupportFailureSectionModel> model(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        QVERIFY(model->note()->update().startsWith(u"No news since"_s));
        // The incident doesn't set sign_in_unlikely here, and the hint is then empty text rather
        // than a statement that signing in may help.
        QVERIFY(model->note()->signInUnlikely().isEmpty());
    }

    void anIncidentThatCantBeFixedShowsOneLine()
    {
        IncidentContainer app(twoYouTubeFailures());
        app.publishIncident(u"youtube"_s, u"botWall"_s, Json{{"state", "cant_fix"}});
        std::unique_ptr<SupportFailureSectionModel> model(
            createSupportFailureSection(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        // The usual steps give way to a single one with a mark of its own, so a view can't show
        // progress towards a fix that won't come.
        QCOMPARE(ladderMarks(*model->note()), QStringList{u"only"_s});
        QCOMPARE(model->note()->ladder().first().label, u"Can't be fixed on our side"_s);
        QVERIFY(model->note()->band().isEmpty());
    }

    // The failure card's parts: the marker records the first showing once
    // it is on screen; the same-error line appears once the advice is
    // disproven and leads to a person.
    void theAdviceMarkerAndTheSameErrorLine()
    {
        IncidentContainer app({IncidentContainer::failedDownload(1, u"youtube"_s, u"networkTimeout"_s, kContainerStart)});
        std::unique_ptr<FailureAdviceModel> advice(
            createFailureAdvice(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        QCOMPARE(advice->adviceId(), u"networkTimeout"_s);
        QVERIFY(!advice->adviceText().isEmpty());
        QVERIFY(!advice->sameErrorLine());

        // The engine comes before the component and the card, and the advice model before all
        // three, so the card is destroyed first and its bindings don't outlive what they read.
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        // Both parts are bound to one advice model. The property is required, so the card can't be
        // created without a model, and the marker is visible only while there is an advice id to
        // record.
        component.setData(
                          "import QtQuick\n"
                          "import QtQuick.Layouts\n"
                          "import Korvel.Incidents\n"
                          "ColumnLayout {\n"
                          "    id: card\n"
                          "    required property FailureAdviceModel advice\n"
                          "    width: 420\n"
                          "    AdviceShownMarker {\n"
                          "        visible: card.advice.adviceId.length > 0\n"
                          "        advice: card.advice\n"
                          "        downloadKey: card.advice.downloadKey\n"
                          "        errorCode: card.advice.errorCode\n"
                          "        adviceId: card.advice.adviceId\n"
                          "    }\n"
                          "    SameErrorAdviceLine {\n"
                          "        Layout.fillWidth: true\n"
                          "        advice: card.advice\n"
                          "    }\n"
                          "}\n",
                          QUrl(u"qrc:/failure_card.qml"_s));
        // The card isn't placed in a window, so isVisible() below answers from the visible flags
        // of the item and its parents, not from what is on a screen.
        std::unique_ptr<QObject> card(
            component.createWithInitialProperties({{u"advice"_s, QVariant::fromValue<QObject*>(advice.get())}}));
        QVERIFY2(card, qPrintable(component.errorString()));
        auto& notifier = app.container->read(failureAdviceProvider);
        const QString key = advice->downloadKey();
        // The marker does the recording by itself, so the test polls for it. The rest depends on
        // this time: without a recorded showing there is no advice to disprove.
        QTRY_VERIFY(notifier.firstShownAt(u"networkTimeout"_s, key, u"networkTimeout"_s));
        auto* line = card->findChild<QQuickItem*>(u"failure_same_error_line"_s);
        QVERIFY(!line->isVisible());

        // The clock moves before the retry, so the advice was first shown 61 seconds earlier when
        // the user tries again.
        app.clock->advance(std::chrono::seconds(61));
        notifier.cardRetried(1, u"networkTimeout"_s, key, u"networkTimeout"_s);
        app.setStatus(1, DownloadStatus::downloading);
        // Passing through downloading makes this a new failure and not the old one seen again. The
        // text after the colon differs from the first error, yet it still counts as the same one.
        app.setStatus(1, DownloadStatus::failed, u"networkTimeout:again"_s);
        QVERIFY(advice->sameErrorLine());
        QVERIFY(line->isVisible());
        QVERIFY(card->findChild<QQuickItem*>(u"failure_same_error_talk_to_person"_s)->isVisible());

        QQuickView view;
        show(view, u"SameErrorAdviceLine.qml"_s, {{u"advice"_s, QVariant::fromValue<QObject*>(advice.get())}},
             u"same-error-advice-line"_s);
        // The click acts within the call, so the panel is read right away; it opens on download 1,
        // the failure the advice belongs to.
        QMetaObject::invokeMethod(view.rootObject()->findChild<QObject*>(u"failure_same_error_talk_to_person"_s),
                                  "clicked");
        QCOMPARE(app.container->read(messagesPanelProvider).state().failureId, u"1"_s);
    }

    void theAdvicesHelpOpensItsSupportEntry()
    {
        IncidentContainer app({IncidentContainer::failedDownload(1, u"youtube"_s, u"sslError"_s, kContainerStart)});
        std::unique_ptr<FailureAdviceModel> advice(
            createFailureAdvice(FailureViewSources::of(*app.container), *app.store->find(1), nullptr));
        advice->openHelp();
        // Opening help does two things, choosing the entry to focus and moving to the support
        // page; one without the other would leave the user in the wrong place.
        QCOMPARE(app.container->read(supportFaqFocusProvider).state(), u"sslError"_s);
        QCOMPARE(app.container->read(navigationProvider).index(), Destination::support);
    }
};

KORVEL_TEST_CLASS(IncidentViewsTest);
#include "tst_incident_views.moc"
