/*
 * Checks how a stored playlist execution, shown as a single item, becomes a detail card with its
 * commands, and when that card hands the panel on or closes it. Sessions are written with SQL into
 * a temporary database and reach the model through the container's session list, while download
 * rows come from a separate notifier fixture. Moves of the panel wait for the end of a frame,
 * which the tests trigger by hand, so they can look at the state in between. Commands are
 * coroutines that count their runs and can be held or made to fail.
 */
#include "../downloads/presentation/notifier_fixture.h"
#include "core/auth/platform_cookie.h"
#include "core/database/database_provider.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "detail_fakes.h"
#include "panel_fixture.h"
#include "features/download_detail/domain/execution_status_card.h"
#include "features/download_detail/wiring/download_detail_binding.h"
#include "features/download_detail/presentation/download_detail_host.h"
#include "features/download_detail/presentation/execution_detail_model.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/data/playlist_store/playlist_execution_sessions.h"
#include "features/executions/data/playlist_store/playlist_execution_streams.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "support/answered_cookie_snapshots.h"
#include "support/database_job.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The source of an execution unless a test gives another. The sign-in texts and buttons expected
// below name YouTube because of this address.
const QString kExecutionVideo = QStringLiteral("https://www.youtube.com/watch?v=abc");

// The execution's four commands, counted; a held command waits until the
// test lets it go, and a failing one throws.
struct ExecutionCommands {
    // The counters go up before a command waits or throws, so they tell how many commands were
    // started, not how many ended well.
    int retries = 0;
    int cancels = 0;
    int removals = 0;
    int failedRetries = 0;
    // Read when a command starts. While it stays true, each new command needs a release of its
    // own.
    bool hold = false;
    // Read after the wait, so a test may set it while a command is already held.
    std::optional<QString> failure;
    QObject gate;

    // Wakes the held commands by changing the gate's name, from "" to "+" to "++" and so on: Qt
    // emits objectNameChanged only when the name really differs. A release with no command waiting
    // is lost, so it has to follow the trigger.
    void release() { gate.setObjectName(gate.objectName() + QStringLiteral("+")); }

    // The commands made here point back at this object and its counters, so it has to outlive them
    // and stay where it is.
    std::shared_ptr<RightPanelExecutionActions> actions() {
        // Builds one command around one counter. A coroutine lambda reads its captures from the
        // lambda object and not from its own frame, so the actions object that holds it has to
        // stay alive while a command waits.
        const auto counted = [this](int& counter) {
            return [this, &counter]() -> QCoro::Task<> {
                ++counter;
                if (hold)
                    co_await qCoro(&gate, &QObject::objectNameChanged);
                // Thrown inside a coroutine, the error is kept in the task and comes out where the
                // task is awaited, as with a real command that fails late.
                if (failure)
                    throw std::runtime_error(failure->toStdString());
            };
        };
        auto actions = std::make_shared<RightPanelExecutionActions>();
        actions->retryForCurrentState = counted(retries);
        actions->cancel = counted(cancels);
        actions->removeKeepingFiles = counted(removals);
        actions->retryFailedItems = counted(failedRetries);
        return actions;
    }
};

// Writes dates in a form that doesn't depend on the language, so a test can build the expected
// text with the same call.
class IsoDateTimes final : public DateTimeWriter {
public:
    QString write(const QDateTime& at) const override { return at.toString(Qt::ISODate); }
};

// One stored execution shown as a single item, its downloads, the panel
// showing it and frames the test ends by hand.
struct ExecutionPanel {
    // Declared before the database so that the folder, with the file in it, is removed after the
    // database object is gone.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("executions.db")));
    // The override hands the container this very database, so rows written here are the ones its
    // session providers read.
    ProviderContainer container{{databaseProvider.overrideWithShared(db)}};
    // The downloads have a store of their own, so a download row does not touch the execution
    // database.
    NotifierFixture downloads;
    std::shared_ptr<RightPanelNotifier> panel = std::make_shared<RightPanelNotifier>();
    std::shared_ptr<ManualFrames> frames = std::make_shared<ManualFrames>();
    std::shared_ptr<FakeSiteLogin> login = std::make_shared<FakeSiteLogin>();
    std::shared_ptr<FakeSignInCookies> signInCookies = std::make_shared<FakeSignInCookies>();
    std::shared_ptr<SourceLoginRetry> signIn = std::make_shared<SourceLoginRetry>(login, signInCookies);
    // No sign-in is kept by default. A test that wants one replaces this pointer before open(),
    // since the model gets it from deps() at that moment.
    std::shared_ptr<AsyncValue<QList<PlatformCookie>>> cookies = keptSiteCookies({});
    ExecutionCommands commands;
    std::shared_ptr<RightPanelExecutionActions> actions = commands.actions();
    std::shared_ptr<CountedNetworkSettings> networkSettings = std::make_shared<CountedNetworkSettings>();

    ExecutionPanel() {
        downloads.create();
        downloads.settle();
    }
    // Closing is asynchronous, so the destructor waits for it; its body runs before the members
    // are destroyed, and thus before the folder goes.
    ~ExecutionPanel() { QCoro::waitFor(db->close()); }

    // Runs one statement as a database job under the name of the sessions table, which ties the
    // change to the list that the model follows. The SQL and its arguments are copied into the
    // job, so it doesn't lean on the caller's temporaries.
    void write(const QString& sql, const SqlArgs& args = {}) {
        runDatabaseJob(*db, [sql, args](DatabaseSession& s) {
            return s.connection().write(TableChange::update, QStringLiteral("playlist_execution_sessions"), sql, args);
        });
    }
    // Puts in a session that history shows as a single item. The title is made from the id, so
    // "e1" gives "Evening walk e1". Both times are the same for all rows, so nothing should rest
    // on the order of two sessions.
    void insert(const QString& id, const QString& state, const std::optional<QString>& error = std::nullopt,
                const QString& url = kExecutionVideo) {
        write(QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode,"
                             " default_preset_json, history_projection, error_summary, created_at, updated_at)"
                             " VALUES (?, ?, ?, ?, 'all', '{}', 'item', ?, 1700000000, 1700000000)"),
              {id, url, QStringLiteral("Evening walk ") + id, state, SqlValue(error)});
    }
    // Read from the container in one place, so a test waits on the same list that deps() gives to
    // the model.
    std::shared_ptr<PlaylistExecutionSessions> sessions() {
        return container.readShared(playlistExecutionSessionsProvider);
    }
    ExecutionDetailModel::Deps deps() {
        ExecutionDetailModel::Deps deps;
        deps.sessions = sessions();
        deps.summaries = container.readShared(playlistExecutionHistorySummariesProvider);
        // The fixture goes on owning the notifier: the empty deleter makes a shared pointer that
        // destroys nothing. A model built from these deps must therefore not outlive the fixture,
        // which holds as long as a test declares it later.
        deps.downloads = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        deps.panel = panel;
        deps.frames = frames;
        deps.signIn = signIn;
        deps.cookies = cookies;
        deps.networkSettings = networkSettings;
        return deps;
    }
    // Opens the panel on the stored execution, once the list has it.
    std::unique_ptr<ExecutionDetailModel> open(const QString& id) {
        // Returns null when the list stays empty until the wait runs out or has no session with
        // this id, so callers check the model before using it.
        const auto list = sessions();
        if (!QTest::qWaitFor([&] { return list->loaded() && !list->sessions().isEmpty(); }))
            return nullptr;
        const auto stored = std::find_if(list->sessions().begin(), list->sessions().end(),
                                         [&id](const PlaylistExecutionSession& session) { return session.id == id; });
        if (stored == list->sessions().end())
            return nullptr;
        // Copied out of the list, which may be replaced as soon as the database reports a change.
        const PlaylistExecutionSession session = *stored;
        // The panel is on the execution before the model exists, so a later request to move or
        // close finds it there.
        panel->showExecutionDetail({id, session.title}, actions);
        return std::make_unique<ExecutionDetailModel>(deps(), session, actions);
    }
    // Adds a running download under a group name. The tests use "batch_" plus the execution's id
    // for a row that belongs to it, so "batch_e1" goes with e1. Settling brings the row to the
    // notifier before this returns.
    void addDownload(qint64 id, const QString& group) {
        DownloadEntity row = makeRow(id, DownloadStatus::downloading);
        row.playlistId = group;
        downloads.store->rows.append(row);
        downloads.store->emitRows();
        downloads.settle();
    }
};

// Gives the index of the first button with this text, or -1, for use with trigger().
int executionActionIndex(const DetailCardModel& model, const QString& label) {
    const QList<DetailActionButton>& actions = model.card().actions;
    for (int i = 0; i < actions.size(); ++i) {
        if (actions[i].label == label)
            return i;
    }
    return -1;
}

// Expected texts go through the same translations as the card, so they follow the language that is
// set when they are looked up.
QString executionText(const char* key) { return AppLocalizations::tr(QString::fromLatin1(key)); }
QString errorTitle(DownloadErrorCode code) { return AppLocalizations::tr(DownloadErrorCodeX::titleKey(code)); }
QString errorHint(DownloadErrorCode code) { return AppLocalizations::tr(DownloadErrorCodeX::hintKey(code)); }

} // namespace

class ExecutionDetailTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    // Runs before the first data table is built. That matters because the tables translate their
    // expected texts while they are being filled.
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    // The shots' language while a view test runs, English again after it.
    void useTexts(const QString& locale) {
        // The old translations go first. A plain assignment would build the new ones before
        // destroying the old, whose teardown would then come last.
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>(locale);
    }
    // Runs after each data row as well as each plain test, and has nothing to undo when the shots
    // are in US English already.
    void cleanup() {
        if (detailShotLocale() != u"en_US"_qs)
            useTexts(u"en_US"_qs);
    }

    // Each stored state gives its body: the card's lines and its buttons in
    // order, with the primary one marked by "*".
    void theStoredStateGivesItsBody_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("error");
        // The body is passed as int, so the enum needs no registration with the test's data types.
        QTest::addColumn<int>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("buttons");
        // Shares its body with the queueing row below; what tells the two apart is the texts and
        // the extra button for choosing options.
        QTest::newRow("awaiting a choice")
            << u"awaitingChoice"_qs << QString() << int(ExecutionDetailModel::Body::Pending)
            << executionText("downloadStatus.awaitingChoice") << executionText("qualityDialog.chooseDownloadOptions")
            << QStringList{u"*Choose download options"_qs, u"Cancel"_qs};
        QTest::newRow("queueing") << u"queueing"_qs << QString() << int(ExecutionDetailModel::Body::Pending)
                                  << executionText("rightPanel.pendingTitle") << executionText("playlistExecution.queueing")
                                  << QStringList{u"Cancel"_qs};
        QTest::newRow("cancelled") << u"cancelled"_qs << QString() << int(ExecutionDetailModel::Body::Cancelled)
                                   << executionText("rightPanel.cancelledTitle") << executionText("rightPanel.cancelledSubtitle")
                                   << QStringList{u"*Download again"_qs, u"Delete"_qs};
        // The stored message joins the error code with the raw text. The card is expected to show
        // the code's title and hint, so "read timed out" must not turn up in it.
        QTest::newRow("timed out")
            << u"failed"_qs << DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::networkTimeout, u"read timed out"_qs)
            << int(ExecutionDetailModel::Body::Failed) << errorTitle(DownloadErrorCode::networkTimeout)
            << errorHint(DownloadErrorCode::networkTimeout) << QStringList{u"*Retry"_qs, u"Open settings"_qs, u"Delete"_qs};
        // A bot wall keeps the error's own lines; the sign-in leads and the
        // retry is plain.
        QTest::newRow("bot wall")
            << u"failed"_qs
            << DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::botWall, u"Sign in to confirm you're not a bot"_qs)
            << int(ExecutionDetailModel::Body::Failed) << errorTitle(DownloadErrorCode::botWall) << errorHint(DownloadErrorCode::botWall)
            << QStringList{u"*Sign in to YouTube"_qs, u"Retry"_qs, u"Delete"_qs};
        // Unlike the bot wall, this error replaces title and hint by lines that name the site,
        // which the row gives nowhere but in its address.
        QTest::newRow("needs a sign-in")
            << u"failed"_qs
            << DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::loginRequired, u"This video requires login"_qs)
            << int(ExecutionDetailModel::Body::Failed) << AppLocalizations::tr(u"downloads.needsSignInTitle"_qs, {u"YouTube"_qs})
            << AppLocalizations::tr(u"downloads.needsSignIn"_qs, {u"YouTube"_qs})
            << QStringList{u"*Sign in to YouTube"_qs, u"Retry"_qs, u"Delete"_qs};
    }
    void theStoredStateGivesItsBody() {
        QFETCH(QString, state);
        QFETCH(QString, error);
        QFETCH(int, body);
        ExecutionPanel f;
        // An empty error in the table stands for none, so it is passed on as a missing value and
        // not as empty text.
        f.insert(u"e1"_qs, state, error.isEmpty() ? std::nullopt : std::optional(error));
        const auto model = f.open(u"e1"_qs);
        QVERIFY(model);
        QCOMPARE(int(model->body()), body);
        QCOMPARE(model->headerTitle(), u"Evening walk e1"_qs);
        QTEST(model->cardTitle(), "title");
        QTEST(model->subtitle(), "subtitle");
        // Rebuilds the table's notation from the card: labels in order, with "*" before the
        // primary one. Comparing the whole list also catches an extra or missing button.
        QStringList shown;
        for (const DetailActionButton& button : model->card().actions)
            shown << (button.primary ? u"*"_qs : QString()) + button.label;
        QTEST(shown, "buttons");
    }

    // A site that still keeps a sign-in says the execution's one ran out;
    // while the list loads it asks for a sign-in.
    void aKeptSignInReadsAsExpired() {
        ExecutionPanel f;
        // Replaced before open(), or the model would still hold the empty list of sign-ins.
        f.cookies = keptSiteCookies({PlatformCookie{u"YouTube"_qs, u"SID=1"_qs, {}, std::nullopt}});
        f.insert(u"e1"_qs, u"failed"_qs,
                 DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::loginRequired, u"requires login"_qs));
        const auto model = f.open(u"e1"_qs);
        QVERIFY(model);
        QTRY_COMPARE(model->subtitle(), AppLocalizations::tr(u"downloads.signInExpired"_qs, {u"YouTube"_qs}));
    }

    // A running execution with a next start writes the status, " · " and
    // the local date and time.
    void aScheduledStartFollowsTheStatus() {
        // Calls the card function directly with a session and summary made by hand, so it needs no
        // database, panel or event loop.
        PlaylistExecutionSession session;
        session.id = u"e1"_qs;
        session.state = PlaylistExecutionState::active;
        PlaylistExecutionHistorySummary summary;
        summary.nextStartAt = Instant(std::chrono::seconds(1'800'000'000));
        // The facts hold a pointer to the writer, so it has to live until the card has been made.
        const IsoDateTimes dateTimes;
        const ExecutionCardFacts facts{false, &dateTimes};
        const DetailStatusCard card = executionStatusCard({session, summary}, facts);
        QCOMPARE(card.title, executionText("rightPanel.pendingTitle"));
        // The expected time is worked out in the local zone of the machine, so the test passes
        // wherever it runs.
        QCOMPARE(card.subtitle, executionText("downloadStatus.active") + u" · "_qs +
                                    QDateTime::fromSecsSinceEpoch(1'800'000'000).toString(Qt::ISODate));
    }

    // The first download row of the execution's group takes the panel to
    // that download, once and after the frame; the view shows nothing meanwhile.
    void theFirstDownloadRowTakesThePanel() {
        ExecutionPanel f;
        f.insert(u"e1"_qs, u"queueing"_qs);
        const auto model = f.open(u"e1"_qs);
        QVERIFY(model);
        // A row from another group comes first, to show that the group decides and not the mere
        // arrival of a download.
        f.addDownload(3, u"batch_other"_qs);
        QCOMPARE(model->body(), ExecutionDetailModel::Body::Pending);
        f.addDownload(4, u"batch_e1"_qs);
        f.addDownload(5, u"batch_e1"_qs);
        // The model goes blank at once although the panel is still on the execution; the move
        // itself waits for the frame.
        QCOMPARE(model->body(), ExecutionDetailModel::Body::None);
        QVERIFY(f.panel->executionViewable());
        // Two rows of the group arrived, yet one callback waits: the second must not ask for
        // another move.
        QCOMPARE(f.frames->pending.size(), size_t(1));
        f.frames->endFrame();
        // Download 4 came before 5, and the later row doesn't change the target.
        QCOMPARE(f.panel->downloadId(), qint64(4));
    }

    // A session deleted elsewhere closes the panel once the loaded list
    // lacks it, after the frame; a panel that moved on meanwhile is left alone.
    void aVanishedSessionClosesThePanel_data() {
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("still shown") << false;
        QTest::newRow("moved on") << true;
    }
    void aVanishedSessionClosesThePanel() {
        QFETCH(bool, movedOn);
        ExecutionPanel f;
        f.insert(u"e1"_qs, u"queueing"_qs);
        // A second session keeps the list from becoming empty when e1 is deleted, and gives the
        // panel somewhere to move on to.
        f.insert(u"e2"_qs, u"queueing"_qs);
        const auto model = f.open(u"e1"_qs);
        QVERIFY(model);
        f.write(u"DELETE FROM playlist_execution_sessions WHERE id = 'e1'"_qs);
        QTRY_COMPARE(model->body(), ExecutionDetailModel::Body::None);
        // Between the blank body and the end of the frame the panel must still be open; this gap
        // is what the next step uses.
        QVERIFY(f.panel->isDetail());
        // Moves the panel after the close was asked for but before it is carried out, so the
        // waiting callback has to look again at what the panel shows.
        if (movedOn)
            f.panel->showExecutionDetail({u"e2"_qs, u"Other"_qs}, f.actions);
        f.frames->endFrame();
        // One check serves both rows: the panel closes when it was still on e1 and stays open when
        // it had moved to e2.
        QCOMPARE(f.panel->isDetail(), movedOn);
    }

    // Before the stored list answers, the view stands on the session it was
    // opened with; the first answer without it closes the panel.
    void anUnloadedListKeepsThePanel() {
        ExecutionPanel f;
        // Never written to the database, so the list's first answer can't contain it.
        PlaylistExecutionSession session;
        session.id = u"e9"_qs;
        session.title = u"Not stored yet"_qs;
        f.panel->showExecutionDetail({session.id, session.title}, f.actions);
        const auto sessions = f.sessions();
        ExecutionDetailModel model(f.deps(), session, f.actions);
        // No event loop has run since the list was created, so this confirms that the next two
        // checks see the model before any answer.
        QVERIFY(!sessions->loaded());
        QCOMPARE(model.body(), ExecutionDetailModel::Body::Pending);
        QCOMPARE(model.headerTitle(), u"Not stored yet"_qs);
        QTRY_VERIFY(sessions->loaded());
        QCOMPARE(model.body(), ExecutionDetailModel::Body::None);
    }

    // A second press while a command runs is dropped; busy spans the command,
    // and a failing command clears it and says why.
    void commandsRunOneAtATime() {
        ExecutionPanel f;
        f.insert(u"e1"_qs, u"queueing"_qs);
        const auto model = f.open(u"e1"_qs);
        QVERIFY(model);
        // Stays on for the whole test, so the second command waits for its own release as well.
        f.commands.hold = true;
        QSignalSpy failed(model.get(), &ExecutionDetailModel::failed);
        const int cancel = executionActionIndex(*model, u"Cancel"_qs);
        // The first press runs as far as the gate within the call, which makes the model busy
        // before the second press comes.
        model->trigger(cancel, nullptr);
        model->trigger(cancel, nullptr);
        QCOMPARE(f.commands.cancels, 1);
        QVERIFY(model->busy());
        f.commands.release();
        QTRY_VERIFY(!model->busy());

        // Set before the second round; the command still waits at the gate first and throws after
        // the release.
        f.commands.failure = u"The execution could not be cancelled."_qs;
        model->trigger(cancel, nullptr);
        f.commands.release();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), u"The execution could not be cancelled."_qs);
        QVERIFY(!model->busy());
        // Two started commands out of three presses: the one made while busy was dropped, not
        // queued for later.
        QCOMPARE(f.commands.cancels, 2);
    }

    // Delete closes the panel first, then removes the execution; nothing
    // else runs after it.
    void deleteClosesThePanelFirst() {
        ExecutionPanel f;
        f.insert(u"e1"_qs, u"cancelled"_qs);
        const auto model = f.open(u"e1"_qs);
        QVERIFY(model);
        // Starts at -1, a count that can't occur, so a panel that never closed is told apart from
        // one that closed before any removal.
        int removalsWhenClosed = -1;
        // Notes how many removals had started at the moment the panel left the detail; 0 then
        // proves that the close came first.
        QObject::connect(f.panel.get(), &StateNotifierBase::stateChanged, [&] {
            if (!f.panel->isDetail())
                removalsWhenClosed = f.commands.removals;
        });
        model->trigger(executionActionIndex(*model, u"Delete"_qs), nullptr);
        QCOMPARE(removalsWhenClosed, 0);
        QCOMPARE(f.commands.removals, 1);
        // The deleted execution's model still exists here, and a press on it must start nothing
        // more.
        model->trigger(executionActionIndex(*model, u"Download again"_qs), nullptr);
        QCOMPARE(f.commands.retries, 0);
    }

    // The sign-in runs under the execution's key, makes the source's cookie
    // file anew and then retries the failed items; a closed dialog retries
    // nothing. The network button opens the settings.
    void signInThenRetryTheFailedItems() {
        ExecutionPanel f;
        f.insert(u"e1"_qs, u"failed"_qs,
                 DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::loginRequired, u"requires login"_qs));
        const auto model = f.open(u"e1"_qs);
        QVERIFY(model);
        const int signIn = executionActionIndex(*model, u"Sign in to YouTube"_qs);
        model->trigger(signIn, nullptr);
        // The key is made of a prefix and the execution's id, which keeps it apart from sign-ins
        // started for something else.
        QVERIFY(f.signIn->running(u"execution:e1"_qs));
        QVERIFY(model->busy());
        model->trigger(signIn, nullptr);
        QCOMPARE(f.login->shown.size(), 1);
        // signedIn is still false, so this is a dialog closed without a sign-in: the model becomes
        // free again, with no retry and no cookie refresh.
        f.login->close();
        QTRY_VERIFY(!model->busy());
        QCOMPARE(f.commands.failedRetries, 0);
        QVERIFY(f.signInCookies->refreshed.isEmpty());

        f.login->signedIn = true;
        model->trigger(signIn, nullptr);
        f.login->close();
        QTRY_COMPARE(f.commands.failedRetries, 1);
        // The refresh gets the execution's source address, and exactly once in spite of the
        // earlier dialog that was closed.
        QCOMPARE(f.signInCookies->refreshed, QStringList{kExecutionVideo});
        QVERIFY(!f.signIn->running(u"execution:e1"_qs));

        // A fixture of its own, because a network error gives other buttons and its settings
        // counter has to start from zero.
        ExecutionPanel timedOut;
        timedOut.insert(u"e2"_qs, u"failed"_qs,
                        DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::connectionRefused, u"refused"_qs));
        const auto refused = timedOut.open(u"e2"_qs);
        QVERIFY(refused);
        refused->trigger(executionActionIndex(*refused, u"Open settings"_qs), nullptr);
        QCOMPARE(timedOut.networkSettings->opened, 1);
    }

    // The production sign-in cookies drop the URL's cookie file entry, so
    // the next reader makes a new lease.
    void aSignInMakesTheCookieFileAnew() {
        ProviderContainer container(
            {cookieSnapshotForUrlProvider.overrideWithShared(std::make_shared<test::AnsweredCookieSnapshots>())});
        // Holding on to the old cookie file keeps its object alive, so a new one can't land at the
        // same address and be taken for the old.
        const auto before = container.readShared(cookiesFileForUrlProvider(kExecutionVideo));
        signInCookies(container)->refreshFor(kExecutionVideo);
        QVERIFY(container.readShared(cookiesFileForUrlProvider(kExecutionVideo)) != before);
    }

    // The right panel shows the execution through the host, and its close
    // button returns it to quick start.
    void theRightPanelHostsTheExecution_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("error");
        QTest::newRow("awaiting") << u"awaitingChoice"_qs << QString();
        QTest::newRow("cancelled") << u"cancelled"_qs << QString();
        QTest::newRow("failed")
            << u"failed"_qs << DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::connectionRefused, u"refused"_qs);
    }
    void theRightPanelHostsTheExecution() {
        QFETCH(QString, state);
        QFETCH(QString, error);
        // Has to come before the scene is made, so the texts are in the shots' language from the
        // start; cleanup() puts English back.
        useTexts(detailShotLocale());
        ExecutionPanel f;
        f.insert(u"e1"_qs, state, error.isEmpty() ? std::nullopt : std::optional(error));
        // The list is loaded before the view opens, so the model starts from the stored session
        // and the panel isn't closed for want of it.
        QTRY_VERIFY(f.sessions()->loaded() && !f.sessions()->sessions().isEmpty());
        // The host takes the parts for downloads as well as for executions, so both sets are
        // needed even though this test shows an execution. They share the frames, the sign-in and
        // the kept cookies.
        DownloadDetailModel::Deps downloadDeps =
            fakeDetailDeps(f.deps().downloads, f.downloads.progress, f.downloads.clock, f.downloads.timers);
        downloadDeps.failureViews = std::make_shared<KeptSignInsOnly>(f.cookies);
        downloadDeps.frames = f.frames;
        downloadDeps.signIn = f.signIn;
        PanelFixture players;
        QObject owner;
        auto* host = new DownloadDetailHost(downloadDeps, f.deps(), players.deps(), fakeTabsDeps(players.queue, f.panel),
                                            &owner);
        // Unlike a download, the execution is opened without an id in the call; the view passes
        // just itself to the host.
        const QByteArray scene = rightPanelScene(R"(
        executionDetail: Component {
            ExecutionDetailView {
                id: detail
                model: root.host.openExecution(detail)
                onCloseRequested: root.notifier.showQuickStart()
            }
        })");
        f.panel->showExecutionDetail({u"e1"_qs, u"Evening walk e1"_qs}, f.actions);
        auto view = makeView(scene, {{u"notifier"_qs, QVariant::fromValue<QObject*>(f.panel.get())},
                                     {u"host"_qs, QVariant::fromValue<QObject*>(host)}},
                             QSize(380, 640));
        QVERIFY(view);
        QTRY_VERIFY(findItem(view->rootObject(), u"execution_e1"_qs));
        QTRY_COMPARE(findItem(view->rootObject(), u"right_panel_title"_qs)->property("text").toString(),
                     u"Evening walk e1"_qs);
        // The named item is a holder whose item property gives the view inside it; the model is
        // then read from that view, since the host made it and the test has no other hold on it.
        const auto* shown = findItem(view->rootObject(), u"execution_e1"_qs)->property("item").value<QQuickItem*>();
        QVERIFY(shown);
        const auto* model = shown->property("model").value<ExecutionDetailModel*>();
        // An empty title is ruled out first, or the comparison with the label below could pass
        // with both sides blank.
        QVERIFY(model && !model->cardTitle().isEmpty());
        QCOMPARE(findItem(view->rootObject(), u"right_panel_status_title"_qs)->property("text").toString(), model->cardTitle());
        QVERIFY(findItem(view->rootObject(), u"right_panel_execution_card"_qs)->isVisible());
        QTRY_COMPARE(findItem(view->rootObject(), u"execution_e1"_qs)->opacity(), 1.0);
        QVERIFY(waitForStillWindow(view.get()));
        // The data tag becomes part of the name, as in execution-detail-failed, so the three rows
        // don't overwrite each other's picture.
        QVERIFY(saveWindowShot(*view, detailShotPath(screenshotFolder(),
                                                     u"execution-detail-"_qs + QString::fromLatin1(QTest::currentDataTag()),
                                                     view->devicePixelRatio())));
        // Emits the signal with no mouse event; the panel has changed by the time the call
        // returns, so no wait follows.
        QMetaObject::invokeMethod(findItem(view->rootObject(), u"right_panel_close_button"_qs), "clicked");
        QVERIFY(!f.panel->isDetail());
    }
};

KORVEL_TEST_CLASS(ExecutionDetailTest);
#include "tst_execution_detail.moc"
