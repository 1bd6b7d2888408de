/*
 * Drives the detail model of a single download, and the QML view over it, against fake or
 * recording parts, and checks the card, texts, buttons and panel moves that come out. Rows start
 * in an IncidentContainer, pass through its downloads notifier and reach the model, while live
 * byte counts take a second path through the progress registry. The notifier fills as the event
 * loop runs, so a test waits for its rows before it reads the first one. Commands travel the other
 * way: a test looks up a button by its label, triggers its index and then reads the counts or
 * calls the recorders kept.
 */
#include "../incidents/incident_container.h"
#include "detail_fakes.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "panel_fixture.h"
#include "core/l10n/app_localizations.h"
#include "features/download_model/domain/entities/listed_download.h"
#include "features/download_detail/wiring/download_detail_binding.h"
#include "features/download_detail/presentation/download_detail_host.h"
#include "features/download_detail/presentation/download_detail_model.h"
#include "features/download_detail/presentation/frame_scheduler.h"
#include "features/site_sign_in/domain/site_login.h"
#include "features/download_runtime/data/download_store/queue_store_rows.h"
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "repository_test_support.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/shell/wiring/right_panel_provider.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/media_output/domain/media_output_progress.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// What a detail model asked of its panel.
struct DetailPanelCalls {
    // The recorders are shared pointers because the model's deps take a copy of them: the test
    // goes on reading the very objects that the model writes to.
    std::shared_ptr<FakeDetailPanel> panel = std::make_shared<FakeDetailPanel>();
    std::shared_ptr<CountedNetworkSettings> networkSettings = std::make_shared<CountedNetworkSettings>();
    std::shared_ptr<RecordedDetailActions> actions = std::make_shared<RecordedDetailActions>();
};

// Starts from the stock fakes and puts in the four parts that a test reads back or that need the
// app. The notifier and the progress registry come from the app's own container, so a status
// change or live report made through the app reaches a model built from these deps.
DownloadDetailModel::Deps detailViewDeps(IncidentContainer& app, DetailPanelCalls& calls) {
    DownloadDetailModel::Deps deps =
        fakeDetailDeps(app.container->readShared(downloadsNotifierProvider),
                       app.container->readShared(downloadProgressRegistryProvider), app.clock, app.timers);
    deps.actions = calls.actions;
    deps.failureViews = failureViews(*app.container);
    deps.panel = calls.panel;
    deps.networkSettings = calls.networkSettings;
    return deps;
}

// Finds the index that trigger() takes from the text the button shows, so the tests don't depend
// on the order of buttons. The first match counts and an absent label gives -1, which callers
// check for before they press.
int detailActionIndex(const DownloadDetailModel& model, const QString& label) {
    const QList<DetailCardButton> actions = model.actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions[i].label == label)
            return i;
    }
    return -1;
}

// The downloads state over the rows once it holds them, and the parts of a
// detail view over it; the view reads its rows whole from `stored`.
struct ListedRows {
    // The order of these members matters, since initialisers run in declaration order: the
    // notifier needs the container, and the deps need both the app and the recorders.
    IncidentContainer app;
    std::shared_ptr<DownloadsNotifier> downloads = app.container->readShared(downloadsNotifierProvider);
    DetailPanelCalls calls;
    DownloadDetailModel::Deps deps = detailViewDeps(app, calls);

    // Puts the stored rows into the deps after the defaults are made, so a model has to be built
    // after this constructor for it to read them. The wait compares against the rows passed in, so
    // the state is full when first() is used.
    ListedRows(QList<DownloadEntity> rows, std::shared_ptr<StoredDownloadRows> stored) : app(rows) {
        deps.stored = std::move(stored);
        QVERIFY(QTest::qWaitFor([&] { return downloads->state().downloads.size() == rows.size(); }));
    }
    // Needs at least one listed row, as QList::first() must not be called on an empty list.
    const DownloadEntity& first() const { return downloads->state().downloads.first(); }
};

// Deletes a row behind the model's back: it goes from the fake store, the store sends its list
// again, and the event loop runs once so that queued deliveries arrive. An id that no row has
// still sends the list.
void removeDetailRow(IncidentContainer& app, qint64 id) {
    app.store->rows.removeIf([id](const DownloadEntity& row) { return row.id == id; });
    app.store->emitRows();
    QCoreApplication::processEvents();
}

} // namespace

class DownloadDetailViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sign-in card says the sign-in ran out when the site still has one
    // kept, and asks for one when it has none.
    void aSignInCardKnowsAnExpiredSignIn_data() {
        // The key column names a translation, not the finished text; the test fills in the site's
        // name before it compares.
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("key");
        QTest::newRow("kept") << true << u"downloads.signInExpired"_qs;
        QTest::newRow("none") << false << u"downloads.needsSignIn"_qs;
    }
    void aSignInCardKnowsAnExpiredSignIn() {
        QFETCH(bool, kept);
        QFETCH(QString, key);
        EnglishTranslations english;
        DownloadEntity row = IncidentContainer::failedDownload(9, u"youtube"_qs, u"loginRequired"_qs, kContainerStart);
        row.url = u"https://www.youtube.com/watch?v=abc"_qs;
        IncidentContainer app({row});
        if (kept)
            app.cookies = {PlatformCookie{u"YouTube"_qs, u"SID=1"_qs, kContainerStart, std::nullopt}};
        auto downloads = app.container->readShared(downloadsNotifierProvider);
        // The rows come in through the event loop, so this wait has to precede first() below.
        QTRY_COMPARE(downloads->state().downloads.size(), 1);
        DetailPanelCalls calls;
        DownloadDetailModel model(detailViewDeps(app, calls), downloads->state().downloads.first());
        QCOMPARE(model.body(), DownloadDetailModel::Body::Failed);
        // Polls instead of comparing once, because the wording depends on the kept sign-ins, which
        // may be known to the model later than the row itself.
        QTRY_COMPARE(model.subtitle(), AppLocalizations::tr(key, {u"YouTube"_qs}));
    }

    // The sign-in action opens the site's login dialog, once however often
    // it is pressed while the dialog is open; a failing dialog says why, and
    // the next press opens it again. A sign-in makes the cookie file anew.
    void signInOpensTheSiteLoginDialog() {
        EnglishTranslations english;
        DownloadEntity row = IncidentContainer::failedDownload(9, u"youtube"_qs, u"loginRequired"_qs, kContainerStart);
        row.url = u"https://www.youtube.com/watch?v=abc"_qs;
        IncidentContainer app({row});
        auto downloads = app.container->readShared(downloadsNotifierProvider);
        QTRY_COMPARE(downloads->state().downloads.size(), 1);
        DetailPanelCalls calls;
        // Kept in a variable of its own, not passed straight on, because the sign-in part has to
        // be replaced before the model takes the deps.
        auto deps = detailViewDeps(app, calls);
        // The fake dialog stays open until close() is called, and what it then reports follows
        // from the failure and signedIn values set by that time.
        auto login = std::make_shared<FakeSiteLogin>();
        auto cookies = std::make_shared<FakeSignInCookies>();
        deps.signIn = std::make_shared<SourceLoginRetry>(login, cookies);
        DownloadDetailModel model(deps, downloads->state().downloads.first());
        QObject view;
        const int signIn = detailActionIndex(model, u"Sign in to YouTube"_qs);
        QVERIFY(signIn >= 0);
        QSignalSpy failed(&model, &DownloadDetailModel::failed);
        // Two presses with no close between them: the second falls while the dialog is open, so a
        // single dialog is counted.
        model.trigger(signIn, &view);
        model.trigger(signIn, &view);
        QCOMPARE(login->shown.size(), 1);
        QVERIFY(login->shown[0].first == VideoPlatform::youtube);
        QVERIFY(login->shown[0].second.contains(u"google.com"_qs) || login->shown[0].second.contains(u"youtube.com"_qs));
        // Set before close(), because closing is what ends the waiting sign-in, here with this
        // error.
        login->failure = u"The sign-in window could not start."_qs;
        login->close();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), u"The sign-in window could not start."_qs);
        model.trigger(signIn, &view);
        QCOMPARE(login->shown.size(), 2);
        // Neither the failed attempt nor the dialog that is open again has touched the cookies;
        // the refresh has to wait for a sign-in that succeeds.
        QVERIFY(cookies->refreshed.isEmpty());
        // Without this reset the second close would report the old failure again in place of a
        // sign-in.
        login->failure.reset();
        login->signedIn = true;
        login->close();
        QCoreApplication::processEvents();
        // Still the one failure from before: the successful sign-in adds no message.
        QCOMPARE(failed.size(), 1);
        // The retry after the sign-in reads the site's fresh cookies.
        QCOMPARE(cookies->refreshed, QStringList{row.browserUrl()});
    }

    // A row a hostile or broken writer filled, in a real database: the
    // list holds its long text cut, the detail view shows it whole, and
    // still does once the row changes.
    void aHostileRowOpensWholeInTheDetailView_data() {
        // Names the database column to overwrite and the text to put there. The rows differ in
        // kind as well as size: plain text, a link and a JSON array.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QString chapters = u"["_qs;
        constexpr int chapterCount = 1'000'000;
        // Reserving up front spares most of the regrowth while a million entries are appended. An
        // entry is 38 fixed characters plus its two numbers, so the first one, with 0 and 1, takes
        // 40.
        chapters.reserve(chapterCount * 44);
        for (int i = 0; i < chapterCount; ++i)
            chapters += u"{\"title\":\"c\",\"startTime\":%1,\"endTime\":%2},"_qs.arg(i).arg(i + 1);
        // Every entry ends in a comma, so the last comma is turned into the closing bracket, which
        // leaves a valid JSON array.
        chapters.back() = QLatin1Char(']');
        QTest::newRow("a 100 KB title") << u"title"_qs << QString(100 * 1024, QLatin1Char('t'));
        // The prefix has 18 characters, so the stored link is 20,018 long in total.
        QTest::newRow("a 20,000-character link") << u"url"_qs << u"https://127.0.0.1/"_qs + QString(20'000, QLatin1Char('u'));
        QTest::newRow("a million chapters") << u"chapters_json"_qs << chapters;
    }
    void aHostileRowOpensWholeInTheDetailView() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        EnglishTranslations english;
        RepositoryFixture database;
        const qint64 id = database.insert(DownloadStatus::completed);
        // A column name can't be bound as an SQL parameter, so it is written into the statement;
        // it comes from the fixed table of test rows. The long text and the id are bound as usual.
        database.exec(u"UPDATE downloads SET \"%1\" = ? WHERE id = ?"_qs.arg(column), {stored, id});
        // Reads back from an entity the field that belongs to the column under test; a column
        // other than title or url means the chapters. One lambda serves the listed row and the
        // model's row, so both are measured alike.
        const auto field = [&column](const DownloadEntity& e) -> std::optional<QString> {
            if (column == u"title"_qs)
                return e.title;
            if (column == u"url"_qs)
                return e.url;
            return e.chaptersJson;
        };
        auto repository = database.repository();
        // Declared before the watch because the callback writes into it by reference, and locals
        // are destroyed in reverse order.
        DownloadRecords listed;
        const auto watch = repository->watchAllDownloads([&](const DownloadRecords& rows) { listed = rows; });
        QTRY_COMPARE(listed.size(), 1);
        // Proves that the listed text really is shorter than the stored one. Otherwise the checks
        // below could pass on the listed row alone, without a read of the stored one.
        QVERIFY(field(listed.first())->size() < stored.size());

        // The app gets the cut row while the stored rows read the real database, so the full text
        // can reach the model by that second route and no other.
        ListedRows view({listed.first()}, storedRowsOf(std::make_shared<RepositoryQueueStore>(repository)));
        DownloadDetailModel model(view.deps, view.first());
        QTRY_VERIFY(field(model.row()) == stored);
        if (column == u"title"_qs)
            QCOMPARE(model.headerTitle(), stored);

        // The status changes in the app's list, whose row still carries the cut text. The model
        // has to take the new state without falling back to that text.
        view.app.setStatus(id, DownloadStatus::failed, u"networkTimeout:too slow"_qs);
        QTRY_COMPARE(model.body(), DownloadDetailModel::Body::Failed);
        QVERIFY(field(model.row()) == stored);
    }

    // The view reads the row again when its record changes, not on live
    // progress; a read that finds nothing keeps the whole texts read before
    // while the listed ones are their beginning, and a view whose row the
    // database no longer has shows the listed texts.
    void theStoredRowFollowsTheListedRecord() {
        DownloadEntity row = makeRow(4, DownloadStatus::queued);
        // As long as the shown text may be, so the listed title looks like one that was cut at the
        // limit.
        row.title = QString(ListedDownload::kShownTextLimit, QLatin1Char('a'));
        auto stored = std::make_shared<FakeStoredRows>();
        DownloadEntity whole = row;
        // Begins with the listed title in full. That is the condition under which the model may
        // keep showing this text when a later read finds nothing.
        whole.title = *row.title + u" and the rest of it"_qs;
        stored->rows.insert(4, whole);
        ListedRows view({row}, stored);
        DownloadDetailModel model(view.deps, view.first());
        QTRY_COMPARE(model.headerTitle(), *whole.title);
        QCOMPARE(stored->reads, 1);
        // Live progress changes the registry and not the record, so the count of reads has to stay
        // at 1.
        view.app.container->read(downloadProgressRegistryProvider).reportLive(4, 10, 100, 0);
        QCOMPARE(stored->reads, 1);

        // Emptied before the status changes, so the read which that change sets off finds no row
        // 4.
        stored->rows.clear();
        view.app.setStatus(4, DownloadStatus::paused);
        QTRY_COMPARE(model.body(), DownloadDetailModel::Body::Paused);
        // Waits for the second read before the title is checked; otherwise the title might just be
        // left over from a read that had not happened yet.
        QTRY_COMPARE(stored->reads, 2);
        // The last whole texts stand while the listed ones are their beginning.
        QCOMPARE(model.headerTitle(), *whole.title);

        // A new model has no earlier whole text to hold on to, so the same empty store leaves it
        // with the listed title.
        DownloadDetailModel gone(view.deps, view.first());
        QCoreApplication::processEvents();
        QCOMPARE(gone.headerTitle(), *row.title);
    }

    // The processing card's bar stays indeterminate until an encode reports;
    // then it shows the encode's percent, the time left and its fraction.
    void processingShowsElapsedTimeThenTheEncode() {
        EnglishTranslations english;
        IncidentContainer app({makeRow(3, DownloadStatus::converting)});
        auto downloads = app.container->readShared(downloadsNotifierProvider);
        QTRY_COMPARE(downloads->state().downloads.size(), 1);
        DetailPanelCalls calls;
        auto deps = detailViewDeps(app, calls);
        auto clock = std::make_shared<ManualClock>();
        // The model and the encode progress share one manual clock that the test does not move, so
        // no time passes between the report and the text computed from it.
        deps.clock = clock;
        deps.encodes = std::make_shared<MediaOutputProgress>(clock);
        DownloadDetailModel model(deps, downloads->state().downloads.first());
        QCOMPARE(model.body(), DownloadDetailModel::Body::Processing);
        QVERIFY(model.indeterminate());
        QVERIFY(!model.hasProgress());
        // The expected text fits ten seconds spent on 42%: the other 58% would take 10 × 0.58 /
        // 0.42, about 13.8 seconds, written as 0:13. The checks follow with no wait, so the report
        // has to reach the model at once.
        deps.encodes->report(3, std::chrono::seconds(10), std::nullopt, 0.42);
        QCOMPARE(model.subtitle(), u"Converting\u2026 42% \u00B7 0:13 left"_qs);
        QCOMPARE(model.progress(), 0.42);
    }

    // The view follows the live row: a failure swaps in the failed card with
    // its failure views, and only a row that was seen and then vanished
    // closes the panel, while the panel still shows it.
    void followsTheLiveRow() {
        EnglishTranslations english;
        DownloadEntity downloading = makeRow(1, DownloadStatus::downloading);
        // 250 of 1000 bytes gives the 25% expected from the stored row; the live report of 500 of
        // 1000 below then gives 50%.
        downloading.totalBytes = 1000;
        downloading.downloadedBytes = 250;
        IncidentContainer app({downloading, makeRow(2, DownloadStatus::queued)});
        auto downloads = app.container->readShared(downloadsNotifierProvider);
        QTRY_COMPARE(downloads->state().downloads.size(), 2);
        DetailPanelCalls calls;
        // The fake panel claims to show download 1. That decides which vanished row may close it
        // further down.
        calls.panel->shown = 1;
        DownloadDetailModel model(detailViewDeps(app, calls), downloading);
        QCOMPARE(model.body(), DownloadDetailModel::Body::Downloading);
        QCOMPARE(model.cardTitle(), u"Downloading · 25%"_qs);
        // The live counts stand over the stored row's.
        app.container->read(downloadProgressRegistryProvider).reportLive(1, 500, 1000, 0);
        QCOMPARE(model.cardTitle(), u"Downloading · 50%"_qs);
        QVERIFY(!model.supportSection());

        // Goes through the list as a real status change would; the same model has to swap its
        // card, icon and support section without being built again.
        app.setStatus(1, DownloadStatus::failed, u"networkTimeout:too slow"_qs);
        QTRY_COMPARE(model.body(), DownloadDetailModel::Body::Failed);
        QCOMPARE(model.icon(), u"timer_off"_qs);
        QVERIFY(model.supportSection());
        const int settings = detailActionIndex(model, u"Open settings"_qs);
        QVERIFY(settings >= 0);
        model.trigger(settings, &model);
        QCOMPARE(calls.networkSettings->opened, 1);

        // A second model over row 2 shares the recorders, so a close that it asked for would be
        // counted with the first one's.
        DownloadDetailModel other(detailViewDeps(app, calls), makeRow(2, DownloadStatus::queued));
        QCOMPARE(other.body(), DownloadDetailModel::Body::Queued);
        // Row 2 goes first, while the panel shows download 1, and must close nothing; then row 1
        // goes and accounts for the single close.
        removeDetailRow(app, 2);
        removeDetailRow(app, 1);
        QTRY_COMPARE(calls.panel->closes, 1);
        // Runs the loop once more, so that a second close still waiting in the queue would show up
        // in the count.
        QCoreApplication::processEvents();
        QCOMPARE(calls.panel->closes, 1);
    }

    // Each button of a card acts on the card's download; a removal closes
    // the panel once it goes ahead.
    void aCardsButtonActsOnItsDownload_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("closes");
        // The states travel as int, the type of the status column, and are cast back to the enum
        // when the test builds its row.
        const int downloading = int(DownloadStatus::downloading);
        const int cancelled = int(DownloadStatus::cancelled);
        QTest::newRow("pause") << downloading << QString() << u"Pause"_qs << u"pause"_qs << 0;
        QTest::newRow("cancel") << downloading << QString() << u"Cancel"_qs << u"cancel"_qs << 0;
        QTest::newRow("download again") << cancelled << QString() << u"Download again"_qs << u"retry"_qs << 0;
        // The one row that expects a close: a deleted download leaves nothing for the panel to
        // show, while the other commands keep their row.
        QTest::newRow("delete") << cancelled << QString() << u"Delete"_qs << u"remove"_qs << 1;
        QTest::newRow("retry") << int(DownloadStatus::failed) << u"networkTimeout:too slow"_qs << u"Retry"_qs
                               << u"retry"_qs << 0;
    }
    void aCardsButtonActsOnItsDownload() {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, label);
        QFETCH(QString, call);
        QFETCH(int, closes);
        DownloadEntity row = makeRow(4, DownloadStatus(status));
        if (!error.isEmpty())
            row.errorMessage = error;
        EnglishTranslations english;
        IncidentContainer app({row});
        auto downloads = app.container->readShared(downloadsNotifierProvider);
        QTRY_COMPARE(downloads->state().downloads.size(), 1);
        DetailPanelCalls calls;
        DownloadDetailModel model(detailViewDeps(app, calls), downloads->state().downloads.first());
        const int button = detailActionIndex(model, label);
        QVERIFY(button >= 0);
        model.trigger(button, &model);
        // Compares the whole list of calls, so it also proves that no other command ran and that
        // the id passed was the row's own.
        QTRY_COMPARE(calls.actions->calls, (QList<QPair<QString, qint64>>{{call, 4}}));
        QCOMPARE(calls.panel->closes, closes);
    }

    // A detail view left without one of its parts fails where it is built, naming the part.
    void aMissingPartFailsTheConstruction() {
        IncidentContainer app;
        DetailPanelCalls calls;
        DownloadDetailModel::Deps deps = detailViewDeps(app, calls);
        // Takes away a single part and leaves the others in place, so the error can only be about
        // this one.
        deps.actions.reset();
        try {
            DownloadDetailModel model(deps, makeRow(1, DownloadStatus::queued));
            // Reached only when the constructor did not throw; without it a model that was built
            // in spite of the gap would pass unnoticed.
            QFAIL("built without its download actions");
        } catch (const std::invalid_argument& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(u"download actions"_qs));
        }
    }

    // The failed body as a user sees it, with the incident that explains the
    // failure under the card.
    void showsTheFailureViewsUnderTheFailedCard() {
        EnglishTranslations english(detailShotLocale());
        // The failure lies five minutes before the container's start time and has the same site
        // and error as the incident published next, which is what lets the two be matched.
        IncidentContainer app({IncidentContainer::failedDownload(3, u"youtube"_qs, u"botWall"_qs,
                                                                 kContainerStart - std::chrono::minutes(5))});
        app.publishIncident(u"youtube"_qs, u"botWall"_qs);
        auto downloads = app.container->readShared(downloadsNotifierProvider);
        QTRY_COMPARE(downloads->state().downloads.size(), 1);
        DetailPanelCalls calls;
        DownloadDetailModel model(detailViewDeps(app, calls), downloads->state().downloads.first());
        QCOMPARE(model.body(), DownloadDetailModel::Body::Failed);
        // The model is a required property, so the view can't be created without it. Mirroring
        // follows the language and is inherited, so a right-to-left shot turns the whole view.
        const QByteArray scene = R"(
import QtQuick
import Korvel.DownloadDetail
import Korvel.L10n
Rectangle {
    id: root
    required property DownloadDetailModel detail
    color: "white"
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    DownloadDetailView { anchors.fill: parent; model: root.detail }
})";
        auto view = makeView(scene, {{u"detail"_qs, QVariant::fromValue<QObject*>(&model)}}, QSize(380, 760));
        QVERIFY(view);
        // The first half guards the second: until the note has been created there is no item to
        // ask whether it is visible.
        QTRY_VERIFY(findItem(view->rootObject(), u"incident_note"_qs) && findItem(view->rootObject(), u"incident_note"_qs)->isVisible());
        // Compared with the model and not with fixed words, because the language of the shots can
        // vary.
        QCOMPARE(findItem(view->rootObject(), u"right_panel_status_title"_qs)->property("text").toString(), model.cardTitle());
        // Waits until the window stops changing, so the picture doesn't catch an animation
        // halfway.
        QVERIFY(waitForStillWindow(view.get()));
        QVERIFY(saveWindowShot(*view, detailShotPath(screenshotFolder(), u"download-detail-failed"_qs, view->devicePixelRatio())));
    }

    // The right panel hosts the view of the download it shows: the close
    // button and a deletion elsewhere both return it to quick start.
    void theRightPanelHostsTheDetail() {
        EnglishTranslations english(detailShotLocale());
        DownloadEntity downloading = makeRow(5, DownloadStatus::downloading);
        downloading.title = u"A long evening walk through the old town"_qs;
        IncidentContainer app({IncidentContainer::failedDownload(4, u"vimeo"_qs, u"networkTimeout"_qs, kContainerStart),
                               downloading});
        auto downloads = app.container->readShared(downloadsNotifierProvider);
        QTRY_COMPARE(downloads->state().downloads.size(), 2);
        auto panel = app.container->readShared(rightPanelProvider);
        PanelFixture players;
        // Parent of the host, which it deletes at the end of the test. It is declared before the
        // view, so the view is gone by the time the host goes.
        QObject owner;
        DownloadDetailHost* host = createDownloadDetailHost(*app.container, std::make_shared<RecordedDetailActions>(),
                                                             players.deps(), std::make_shared<ImmediateFrames>(),
                                                             std::make_shared<FakeSiteLogin>(), &owner);
        // A fragment set into the shared panel scene. The view asks the host for its model and
        // passes itself along, while the download id comes from the panel's notifier.
        const QByteArray scene = rightPanelScene(R"(
        downloadDetail: Component {
            DownloadDetailView {
                id: detail
                model: root.host.open(root.notifier.downloadId, detail)
                onCloseRequested: root.notifier.showQuickStart()
            }
        })");
        // Set before the scene is made, so the panel starts out on the failed download, row 4, and
        // not on quick start.
        panel->showDetail(downloads->state().downloads.first());
        auto view = makeView(scene, {{u"notifier"_qs, QVariant::fromValue<QObject*>(panel.get())},
                                     {u"host"_qs, QVariant::fromValue<QObject*>(host)}},
                             QSize(380, 720));
        QVERIFY(view);
        QTRY_VERIFY(findItem(view->rootObject(), u"item_4"_qs));
        QTRY_COMPARE(findItem(view->rootObject(), u"right_panel_title"_qs)->property("text").toString(), u"video4.mp4"_qs);
        // Full opacity marks the end of the fade-in; a shot taken sooner would show a half
        // transparent card.
        QTRY_COMPARE(findItem(view->rootObject(), u"item_4"_qs)->opacity(), 1.0);
        QVERIFY(waitForStillWindow(view.get()));
        QVERIFY(saveWindowShot(*view, detailShotPath(screenshotFolder(), u"right-panel-failed-detail"_qs, view->devicePixelRatio())));
        // Emits the button's signal directly with no mouse event. The handlers run within the
        // call, so the panel can be checked on the next line without a wait.
        QMetaObject::invokeMethod(findItem(view->rootObject(), u"right_panel_close_button"_qs), "clicked");
        QVERIFY(!panel->isDetail());

        // The same window now goes from quick start to the other download, which checks that the
        // panel can host a second detail after the first was closed.
        panel->showDetail(downloads->state().downloads.last());
        QTRY_VERIFY(findItem(view->rootObject(), u"item_5"_qs));
        QTRY_COMPARE(findItem(view->rootObject(), u"right_panel_title"_qs)->property("text").toString(), *downloading.title);
        // Deletes the row in the store and not through the view, as another part of the app would;
        // the model has to notice and leave the panel.
        removeDetailRow(app, 5);
        QTRY_VERIFY(!panel->isDetail());
    }
};

KORVEL_TEST_CLASS(DownloadDetailViewTest);
#include "tst_download_detail_view.moc"
