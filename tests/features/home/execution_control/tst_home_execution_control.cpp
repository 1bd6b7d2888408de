/*
 * Drives the home execution control through pausing, resuming, cancelling, removal, retries,
 * following downloads and changing a destination, and checks that building it without a port fails
 * by name. A typical test prepares an execution with its items, adjusts the session state, links
 * downloads and awaits one command. It then reads back stored states, download statuses, the toast
 * and the runs recorded by the fixture. Items are called v0, v1 and so on by their position in the
 * prepared list, and the execution is e1 unless another id is given. FakeLibrary joins in where a
 * library root matters.
 */
#include "executions_fixture.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/home_library_services.h"
#include "features/home/presentation/execution_control/home_hero_choice.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

using Status = DownloadStatus;

// The library of a brand that files into it: a root folder on disk, the
// real collections on the execution database, and a confirmation the test
// answers (counting the questions).
struct FakeLibrary {
    // The library the control is given, answering from its owner's fields.
    class Services final : public HomeLibraryServices {
    public:
        // The resolver is built from m_repository, which works because m_repository is declared
        // before m_resolver and members are initialised in order of declaration.
        Services(FakeLibrary& owner, const std::shared_ptr<AppDatabase>& db)
            : m_owner(owner)
            , m_repository(std::make_shared<LibraryRepositoryImpl>(db))
            , m_resolver(std::make_shared<LibraryDestinationResolver>(m_repository)) {}

        QString libraryRoot() const override { return m_owner.root; }
        QCoro::Task<bool> isRootConfirmed() override { co_return m_owner.confirmed; }
        // Counts the question, then runs the test's hook and only then answers, so a test can
        // change the execution while the control is still waiting. Agreeing does not set
        // `confirmed`, so a further call would count as another question.
        QCoro::Task<bool> ensureRootConfirmed() override {
            ++m_owner.questions;
            if (m_owner.whileAsking)
                m_owner.whileAsking();
            co_return m_owner.agrees;
        }
        std::optional<QString> defaultCollectionId() const override { return std::nullopt; }
        QCoro::Task<QString> downloadDestination() override { co_return m_owner.root; }
        std::shared_ptr<LibraryRepository> repository() const override { return m_repository; }
        std::shared_ptr<LibraryDestinationResolver> resolver() const override { return m_resolver; }

    private:
        // A reference, so changes a test makes to the root or the answers after services() are
        // seen at once. The FakeLibrary must therefore outlive the control; the tests declare it
        // before the deps and the control, which are destroyed first.
        FakeLibrary& m_owner;
        std::shared_ptr<LibraryRepository> m_repository;
        std::shared_ptr<LibraryDestinationResolver> m_resolver;
    };

    // Declared before `root`, whose initialiser asks it for the path. The folder is removed from
    // disk when this object is destroyed.
    QTemporaryDir dir;
    QString root = dir.path();
    bool confirmed = false;
    bool agrees = true;
    int questions = 0;
    // Optional hook, run inside ensureRootConfirmed(). An empty std::function throws when called,
    // hence the check there.
    std::function<void()> whileAsking;
    std::shared_ptr<HomeLibraryServices> services(const std::shared_ptr<AppDatabase>& db)
    {
        return std::make_shared<Services>(*this, db);
    }
};

} // namespace

class HomeExecutionControlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The control and the hero choice are built with every port they use:
    // one left out fails there, named, instead of doing nothing later.
    void aPortLeftOutIsNamedAtConstruction_data()
    {
        // Four port names occur in both lists below. The "control: " or "hero: " prefix keeps the
        // row tags distinct and also tells the test which of the two classes to build.
        QTest::addColumn<QString>("port");
        for (const char* port : {"PlaylistExecutionControls", "SourceExecutionControls", "DownloadsNotifier",
                                 "PendingHeroChoices", "PlaylistExecutionStarter", "HeroFormatChoice",
                                 "ExecutionNotifications", "HomeShownView", "ExecutionDestinationDialog",
                                 "DeletionHistoryRefresh"})
            QTest::newRow(qPrintable(QStringLiteral("control: ") + QLatin1String(port))) << QString::fromLatin1(port);
        for (const char* port : {"PlaylistExecutionControls", "PendingHeroChoices", "HomeShownView",
                                 "IntakePrompter", "PlaylistExecutionStarter"})
            QTest::newRow(qPrintable(QStringLiteral("hero: ") + QLatin1String(port))) << QString::fromLatin1(port);
    }
    void aPortLeftOutIsNamedAtConstruction()
    {
        QFETCH(QString, port);
        ExecutionsFixture f;
        const bool hero = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("hero"));
        // Generic because the members are pointers to different types. Each call compares its name
        // with the row's port and clears the member on a match, so exactly one port is missing
        // while the others stay filled.
        const auto unset = [&port](const char* name, auto& member) {
            if (port == QLatin1String(name))
                member = nullptr;
        };
        QString message;
        if (hero) {
            HomeHeroChoice::Deps deps;
            deps.executions = f.tables.repo;
            deps.choices = f.heroChoices;
            deps.view = f.ports;
            deps.prompter = std::make_shared<IntakePrompter>();
            deps.runner = f.ports;
            unset("PlaylistExecutionControls", deps.executions);
            unset("PendingHeroChoices", deps.choices);
            unset("HomeShownView", deps.view);
            unset("IntakePrompter", deps.prompter);
            unset("PlaylistExecutionStarter", deps.runner);
            // The object is built inside the callable, so that the failure of its constructor
            // happens within missingPortMessage and comes back as text to search for the port's
            // name.
            message = missingPortMessage([&deps] { HomeHeroChoice built(deps); });
        } else {
            HomeExecutionControl::Deps deps = f.controlDeps();
            unset("PlaylistExecutionControls", deps.executions);
            unset("SourceExecutionControls", deps.sources);
            unset("DownloadsNotifier", deps.downloads);
            unset("PendingHeroChoices", deps.heroChoices);
            unset("PlaylistExecutionStarter", deps.runner);
            unset("HeroFormatChoice", deps.formatChoice);
            unset("ExecutionNotifications", deps.notifications);
            unset("HomeShownView", deps.view);
            unset("ExecutionDestinationDialog", deps.destinationDialog);
            unset("DeletionHistoryRefresh", deps.history);
            message = missingPortMessage([&deps] { HomeExecutionControl built(deps); });
        }
        QVERIFY2(namesMissingPort(message, port), qPrintable(message));
    }

    // Pins how thirteen combinations of download status and recovery fold into fewer item states.
    // The recovery flag is set only in a failed row: with it the item counts as queued, since
    // another attempt is coming, and without it the item has failed.
    void itemStateFollowsTheDownload_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("recovering");
        QTest::addColumn<PlaylistExecutionItemState>("item");
        QTest::newRow("completed") << Status::completed << false << PlaylistExecutionItemState::completed;
        QTest::newRow("failed for good") << Status::failed << false << PlaylistExecutionItemState::failed;
        QTest::newRow("failed, recovery pending") << Status::failed << true << PlaylistExecutionItemState::queued;
        QTest::newRow("cancelled") << Status::cancelled << false << PlaylistExecutionItemState::cancelled;
        QTest::newRow("postProcessing") << Status::postProcessing << false << PlaylistExecutionItemState::postProcessing;
        QTest::newRow("merging") << Status::merging << false << PlaylistExecutionItemState::postProcessing;
        QTest::newRow("remuxing") << Status::remuxing << false << PlaylistExecutionItemState::postProcessing;
        QTest::newRow("converting") << Status::converting << false << PlaylistExecutionItemState::postProcessing;
        QTest::newRow("downloading") << Status::downloading << false << PlaylistExecutionItemState::downloading;
        // A paused download still counts as a downloading item. The pause itself is kept on the
        // execution, as its control intent, and not on the item.
        QTest::newRow("paused") << Status::paused << false << PlaylistExecutionItemState::downloading;
        QTest::newRow("pending") << Status::pending << false << PlaylistExecutionItemState::queued;
        QTest::newRow("queued") << Status::queued << false << PlaylistExecutionItemState::queued;
        QTest::newRow("waitingForNetwork") << Status::waitingForNetwork << false << PlaylistExecutionItemState::queued;
    }
    void itemStateFollowsTheDownload()
    {
        QFETCH(Status, status);
        QFETCH(bool, recovering);
        QFETCH(PlaylistExecutionItemState, item);
        QCOMPARE(HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(status, recovering), item);
    }

    // A pause stops the linked downloads and, asked again, stops them again;
    // an execution that ended is left alone.
    void pauseStopsTheLinkedDownloadsWhileTheExecutionRuns()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::downloading});
        const qint64 first = f.addDownload(QStringLiteral("v0"), Status::downloading);
        const qint64 second = f.addDownload(QStringLiteral("v1"), Status::downloading);
        const auto control = f.control();

        waitTask(control->pausePlaylistExecution(QStringLiteral("e1")));
        QCOMPARE(f.intent(), QStringLiteral("pause"));
        QCOMPARE(f.statusName(first), toString(Status::paused));
        QCOMPARE(f.statusName(second), toString(Status::paused));
        QVERIFY(!f.snackBar->showing());

        // Sets the download running again while the stored intent is still "pause". The second
        // call must not stop at finding the execution already paused: it has to command the
        // download again.
        f.downloads.store->setStatus(first, Status::downloading);
        f.downloads.settle();
        waitTask(control->pausePlaylistExecution(QStringLiteral("e1")));
        QCOMPARE(f.statusName(first), toString(Status::paused));

        // Once the execution has completed, a pause must not touch its downloads, so the one set
        // running below has to stay running.
        f.tables.setSessionState(PlaylistExecutionState::completed);
        f.downloads.store->setStatus(first, Status::downloading);
        f.downloads.settle();
        waitTask(control->pausePlaylistExecution(QStringLiteral("e1")));
        QCOMPARE(f.statusName(first), toString(Status::downloading));
    }

    // A download that refuses, or keeps running, counts as failed; a queued
    // one stays parked and counts nowhere.
    void aRefusedPauseIsKeptAndReported()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::queued});
        const qint64 paused = f.addDownload(QStringLiteral("v0"), Status::downloading);
        const qint64 refusing = f.addDownload(QStringLiteral("v1"), Status::downloading);
        f.addDownload(QStringLiteral("v2"), Status::queued);
        // The pause command throws for this id alone. With v0 paused, v1 refusing and v2 only
        // queued, the count is 1 succeeded and 1 failed; counting the queued one would have made
        // the toast read differently.
        f.downloads.commands->throwsFor.insert(refusing);

        waitTask(f.control()->pausePlaylistExecution(QStringLiteral("e1")));
        QCOMPARE(f.statusName(paused), toString(Status::paused));
        QCOMPARE(f.statusName(refusing), toString(Status::downloading));
        QCOMPARE(f.toast(), QStringLiteral("1 succeeded, 1 failed"));
        QCOMPARE(f.toastKind(), int(AppSnackBar::Warning));
        // The counts are also stored on the execution. Parsing error_summary back shows that the
        // stored text and its reader agree, and that the outcome does not live in the toast alone.
        const auto failure = PlaylistExecutionControlFailure::fromStoredSummary(f.tables.sessionColumn(QStringLiteral("error_summary")));
        QVERIFY(failure);
        QCOMPARE(failure->succeeded, 1);
        QCOMPARE(failure->failed, 1);
    }

    // One download accepts the resume and the other refuses. A partial success is not enough: the
    // intent must stay "pause" and no run may start, while the toast reports both counts.
    void aRefusedResumeLeavesTheExecutionPaused()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::downloading});
        f.addDownload(QStringLiteral("v0"), Status::paused);
        const qint64 refusing = f.addDownload(QStringLiteral("v1"), Status::paused);
        // Pauses through the repository and not through the control, so only the stored intent
        // changes here. The downloads were added as paused already.
        QVERIFY(waitTask(f.tables.repo->pauseExecution(QStringLiteral("e1"))));
        f.downloads.commands->throwsFor.insert(refusing);

        waitTask(f.control()->resumePlaylistExecution(QStringLiteral("e1")));
        QCOMPARE(f.intent(), QStringLiteral("pause"));
        QCOMPARE(f.toast(), QStringLiteral("1 succeeded, 1 failed"));
        QVERIFY(f.ports->runs.isEmpty());
    }

    // Resuming runs the execution again; an item that waited for a format
    // the user has chosen meanwhile goes back to be prepared with it.
    void aResumeRunsTheExecutionAgain()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::awaitingChoice});
        f.tables.setSessionState(PlaylistExecutionState::awaitingChoice);
        const qint64 download = f.addDownload(QStringLiteral("v0"), Status::paused);
        QVERIFY(waitTask(f.tables.repo->pauseExecution(QStringLiteral("e1"))));
        // Stored under the execution's id before the resume. v1 is awaiting a choice, and this
        // entry is what lets it return to "skeleton" to be prepared.
        f.heroChoices->put(QStringLiteral("e1"), PendingHeroChoice{{}, BatchDownloadPlan::forConfig({}), {}});

        waitTask(f.control()->resumePlaylistExecution(QStringLiteral("e1")));
        f.downloads.settle();
        QCOMPARE(f.intent(), QStringLiteral("run"));
        // Only the departure from paused is checked, since the status a resumed download takes
        // next is up to the downloads state.
        QVERIFY(f.statusName(download) != toString(Status::paused));
        QCOMPARE(f.tables.itemState(QStringLiteral("v1")), QStringLiteral("skeleton"));
        QCOMPARE(f.ports->runs, QStringList{QStringLiteral("e1")});
        QVERIFY(!f.snackBar->showing());
    }

    // Covers three kinds of item at once: a running download that is cancelled, a finished one
    // that keeps its status and is not taken for a refusal, and a queued item with no download,
    // which must not hold the cancel back. The pending format choice goes with the execution.
    void aCancelAcceptedByEveryDownloadEndsTheExecution()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::completed, PlaylistExecutionItemState::queued});
        const qint64 running = f.addDownload(QStringLiteral("v0"), Status::downloading);
        const qint64 done = f.addDownload(QStringLiteral("v1"), Status::completed);
        f.heroChoices->put(QStringLiteral("e1"), PendingHeroChoice{});

        waitTask(f.control()->cancelPlaylistExecution(QStringLiteral("e1")));
        QCOMPARE(f.state(), QStringLiteral("cancelled"));
        QCOMPARE(f.statusName(running), toString(Status::cancelled));
        QCOMPARE(f.statusName(done), toString(Status::completed));
        QVERIFY(!f.heroChoices->find(QStringLiteral("e1")));
        QVERIFY(!f.snackBar->showing());
    }

    // v0 accepts the cancel and v1 throws, so the execution may not be called cancelled while a
    // download of it still runs. It is left with the "pause" intent, and the pending format choice
    // is kept because the execution lives on.
    void aCancelRefusedInItsFirstSweepKeepsTheExecutionPaused()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::downloading});
        f.addDownload(QStringLiteral("v0"), Status::downloading);
        const qint64 refusing = f.addDownload(QStringLiteral("v1"), Status::downloading);
        f.downloads.commands->throwsFor.insert(refusing);
        f.heroChoices->put(QStringLiteral("e1"), PendingHeroChoice{});

        waitTask(f.control()->cancelPlaylistExecution(QStringLiteral("e1")));
        QVERIFY(f.state() != QStringLiteral("cancelled"));
        QCOMPARE(f.intent(), QStringLiteral("pause"));
        QCOMPARE(f.toast(), QStringLiteral("1 succeeded, 1 failed"));
        QVERIFY(f.heroChoices->find(QStringLiteral("e1")));
    }

    // Running downloads are cancelled first; every linked row is deleted,
    // then the execution, then the history is told.
    void removalTakesTheLinkedDownloadsWithIt()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::downloading, PlaylistExecutionItemState::completed});
        f.addDownload(QStringLiteral("v0"), Status::downloading);
        f.addDownload(QStringLiteral("v1"), Status::completed);
        // Kept outside the database, so deleting the execution's row would not take it along; the
        // removal has to drop it as well.
        f.heroChoices->put(QStringLiteral("e1"), PendingHeroChoice{});
        waitTask(f.control()->removePlaylistExecution(QStringLiteral("e1"), false));
        f.downloads.settle();
        QVERIFY(f.downloads.store->rows.isEmpty());
        QVERIFY(!waitTask(f.tables.repo->getSession(QStringLiteral("e1"))));
        QVERIFY(!f.heroChoices->find(QStringLiteral("e1")));
        // Two downloads went, but the history is refreshed once for the whole removal and not once
        // for each row.
        QCOMPARE(f.ports->refreshes, 1);
    }

    // The execution is marked failed although both its items completed, so there is no failed item
    // to pick. The retry then falls back to the execution itself, which returns to "preparing" and
    // is run once.
    void aFailedItemsRetryWithNothingToTakeUpRunsTheWholeExecution()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::completed, PlaylistExecutionItemState::completed});
        f.tables.setSessionState(PlaylistExecutionState::failed);

        waitTask(f.control()->retryPlaylistExecutionFailedItems(QStringLiteral("e1")));
        QCOMPARE(f.state(), QStringLiteral("preparing"));
        QCOMPARE(f.ports->runs, QStringList{QStringLiteral("e1")});
    }

    // A download the downloads state will not retry puts its item back to
    // failed, and the user sees none of one succeeded.
    void anItemWhoseDownloadCannotRetryFailsAgain()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::failed, PlaylistExecutionItemState::completed});
        f.tables.setSessionState(PlaylistExecutionState::completedWithErrors);
        f.addDownload(QStringLiteral("v0"), Status::failed);
        // Makes the launch of a download fail with an exception, so the retry of v0 is attempted
        // and comes to nothing.
        f.downloads.launcher->failure = [](const DownloadEntity&) {
            return std::make_exception_ptr(AppException::download(QStringLiteral("engine gone")));
        };

        waitTask(f.control()->retryPlaylistExecutionItem(QStringLiteral("e1"), QStringLiteral("v0")));
        QCOMPARE(f.tables.itemState(QStringLiteral("v0")), QStringLiteral("failed"));
        QCOMPARE(f.toast(), QStringLiteral("0 succeeded, 1 failed"));
        // The run is requested even though the only item retried has failed again.
        QCOMPARE(f.ports->runs, QStringList{QStringLiteral("e1")});
    }

    // The retry follows what the execution needs: the user's format, its
    // library organisation again, or its cancelled items.
    void retryFollowsTheExecutionsState()
    {
        ExecutionsFixture f;
        const auto control = f.control();
        // Three executions share one database under their own ids, and the recorder is never
        // cleared between them, so its lists grow from step to step.
        f.tables.prepared({PlaylistExecutionItemState::awaitingChoice}, QStringLiteral("waits"));
        f.tables.setSessionState(PlaylistExecutionState::awaitingChoice, QStringLiteral("waits"));
        waitTask(control->retryPlaylistExecutionForCurrentState(QStringLiteral("waits")));
        QCOMPARE(f.ports->choices, QStringList{QStringLiteral("waits")});
        // Waiting for a format opens the choice and starts no run. That is why "waits" is also
        // absent from the list of runs checked at the end.
        QVERIFY(f.ports->runs.isEmpty());

        f.tables.prepared({PlaylistExecutionItemState::skeleton}, QStringLiteral("org"));
        // Plain SQL sets the execution state, the organisation state and the folder flag together.
        // The retry must then put the organisation back to "pending" and the execution to
        // "preparing".
        f.tables.sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'needs_attention',"
                                    " organization_state = 'needs_attention', create_folder = 1 WHERE id = 'org'"));
        waitTask(control->retryPlaylistExecutionForCurrentState(QStringLiteral("org")));
        QCOMPARE(f.organization(QStringLiteral("org")), QStringLiteral("pending"));
        QCOMPARE(f.state(QStringLiteral("org")), QStringLiteral("preparing"));

        f.tables.prepared({PlaylistExecutionItemState::cancelled, PlaylistExecutionItemState::completed}, QStringLiteral("gone"));
        f.tables.setSessionState(PlaylistExecutionState::cancelled, QStringLiteral("gone"));
        waitTask(control->retryPlaylistExecutionForCurrentState(QStringLiteral("gone")));
        QCOMPARE(f.tables.itemState(QStringLiteral("v0"), QStringLiteral("gone")), QStringLiteral("skeleton"));
        QCOMPARE(f.ports->runs, (QStringList{QStringLiteral("org"), QStringLiteral("gone")}));
        // Only the cancelled v0 is taken up again. The completed v1 is not counted, so the toast
        // says 1 although the execution has two items.
        QCOMPARE(f.toast(), QStringLiteral("Retrying 1 downloads"));
    }

    // Items follow their downloads at once and after every change of the
    // list; executions still preparing or active are set going.
    void itemsFollowTheirDownloads()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::queued, PlaylistExecutionItemState::queued});
        f.tables.setSessionState(PlaylistExecutionState::active);
        // Both downloads exist before followDownloads() is called, with statuses that differ from
        // the queued items. The first checks therefore cover the pass made at the start, without
        // any later change of the list.
        const qint64 first = f.addDownload(QStringLiteral("v0"), Status::completed);
        const qint64 second = f.addDownload(QStringLiteral("v1"), Status::downloading);
        const auto control = f.control();

        control->followDownloads();
        // followDownloads() gives no task to wait for here, so the check polls while events are
        // processed. v0 is then compared without polling, which requires it to be written by the
        // time v1 is.
        QTRY_COMPARE(f.tables.itemState(QStringLiteral("v1")), QStringLiteral("downloading"));
        QCOMPARE(f.tables.itemState(QStringLiteral("v0")), QStringLiteral("completed"));
        QTRY_VERIFY(f.ports->runs.contains(QStringLiteral("e1")));
        QCOMPARE(f.ports->published, 1);

        f.downloads.store->setStatus(second, Status::failed);
        QTRY_COMPARE(f.tables.itemState(QStringLiteral("v1")), QStringLiteral("failed"));
        Q_UNUSED(first);

        // After dispose() a change of the list must no longer reach the items. Settling gives a
        // late update the chance to arrive, and v1 has to stay "failed" although its download now
        // says completed.
        control->dispose();
        f.downloads.store->setStatus(second, Status::completed);
        f.downloads.settle();
        QCOMPARE(f.tables.itemState(QStringLiteral("v1")), QStringLiteral("failed"));
    }

    // Only a brand that files into the library asks for its root, and
    // only while it is not confirmed and an item must be prepared again.
    void aRetryAsksForTheLibraryRootOnlyWhereItIsNeeded_data()
    {
        QTest::addColumn<bool>("requiresRoot");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("agrees");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("retried");
        QTest::newRow("no library") << false << false << false << 0 << true;
        // The answer is set to no on purpose: if the control asked in spite of the confirmed root,
        // the retry would be declined and the row would fail on both the count and the item.
        QTest::newRow("confirmed root") << true << true << false << 0 << true;
        QTest::newRow("confirmed when asked") << true << false << true << 1 << true;
        // The question is asked once and refused, so v0 must not go back to "skeleton".
        QTest::newRow("declined") << true << false << false << 1 << false;
    }
    void aRetryAsksForTheLibraryRootOnlyWhereItIsNeeded()
    {
        QFETCH(bool, requiresRoot);
        QFETCH(bool, confirmed);
        QFETCH(bool, agrees);
        QFETCH(int, questions);
        QFETCH(bool, retried);
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::failed, PlaylistExecutionItemState::completed});
        f.tables.setSessionState(PlaylistExecutionState::completedWithErrors);
        FakeLibrary library;
        library.confirmed = confirmed;
        library.agrees = agrees;
        HomeExecutionControl::Deps deps = f.controlDeps();
        // The library is handed over in every row, also where no root is required. It is therefore
        // this flag that decides whether to ask, not the presence of a library.
        deps.requiresLibraryRoot = requiresRoot;
        deps.library = library.services(f.tables.db);
        const auto control = std::make_shared<HomeExecutionControl>(deps);

        waitTask(control->retryPlaylistExecutionFailedItems(QStringLiteral("e1")));
        QCOMPARE(library.questions, questions);
        // Turns the item's state into a yes or no: "skeleton" means v0 was sent back to be
        // prepared, and another state means the retry did not happen.
        QCOMPARE(f.tables.itemState(QStringLiteral("v0")) == QStringLiteral("skeleton"), retried);
    }

    // An execution that changed while the root was asked for is left to
    // the user to retry again.
    void aRetryIsDroppedWhenTheExecutionChangedWhileAsking()
    {
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::failed});
        f.tables.setSessionState(PlaylistExecutionState::completedWithErrors);
        FakeLibrary library;
        // Runs inside the question, after the retry has begun and before it gets its answer. The
        // clock moves on five seconds first, so the change of state falls at a later time than the
        // state the retry started from.
        library.whileAsking = [&f] {
            f.tables.clock->advance(std::chrono::seconds(5));
            f.tables.setSessionState(PlaylistExecutionState::needsAttention);
        };
        HomeExecutionControl::Deps deps = f.controlDeps();
        deps.requiresLibraryRoot = true;
        deps.library = library.services(f.tables.db);
        const auto control = std::make_shared<HomeExecutionControl>(deps);

        waitTask(control->retryPlaylistExecutionItem(QStringLiteral("e1"), QStringLiteral("v0")));
        QCOMPARE(library.questions, 1);
        // `agrees` is true by default, so the root was granted. The item stays failed because the
        // execution is no longer in the state the retry began with, not because the user declined.
        QCOMPARE(f.tables.itemState(QStringLiteral("v0")), QStringLiteral("failed"));
        QVERIFY(f.ports->runs.isEmpty());
    }

    // A new place for the library folder of an execution whose folder could
    // not be made: the root as picked, a folder that cannot be written or a
    // folder outside the library refused with the reason.
    void aNewDestinationPreparesTheOrganisationAgain_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("writable");
        // The toast column also decides the expected outcome: an empty text means the destination
        // is accepted, and another text is the exact reason for refusing it.
        QTest::addColumn<QString>("toast");
        QTest::newRow("root") << int(LibraryDestinationChoiceType::root) << true << QString();
        QTest::newRow("unwritable root") << int(LibraryDestinationChoiceType::root) << false
                                         << QStringLiteral("source_execution_destination:destination_not_writable");
        QTest::newRow("computer folder")
            << int(LibraryDestinationChoiceType::computerFolder) << true
            << QStringLiteral("source_execution_acceptance_conflict:external_destination_not_supported_for_library_folder");
    }
    void aNewDestinationPreparesTheOrganisationAgain()
    {
        QFETCH(int, choice);
        QFETCH(bool, writable);
        QFETCH(QString, toast);
        ExecutionsFixture f;
        f.tables.prepared({PlaylistExecutionItemState::skeleton});
        // The stored destination_path is one the test never creates. After an accepted choice it
        // must have been replaced by the library root; after a refusal the organisation must still
        // need attention.
        f.tables.sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'needs_attention',"
                                    " organization_state = 'needs_attention', create_folder = 1,"
                                    " destination_path = '/gone/elsewhere' WHERE id = 'e1'"));
        FakeLibrary library;
        if (!writable) {
            // A regular file takes the place of a parent folder, so the root becomes a path such
            // as a-file/inside, which cannot be created. Unlike permission bits, this also stops a
            // user with administrator rights.
            QFile file(QDir(library.root).filePath(QStringLiteral("a-file")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            library.root = QDir(file.fileName()).filePath(QStringLiteral("inside"));
        }
        // The dialog's answer has to be in place before the command runs, since the fake returns
        // whatever is held here without waiting. The second field stays empty in every row.
        f.ports->destination = LibraryDestinationChoice{LibraryDestinationChoiceType(choice), std::nullopt};
        HomeExecutionControl::Deps deps = f.controlDeps();
        deps.requiresLibraryRoot = true;
        deps.library = library.services(f.tables.db);
        const auto control = std::make_shared<HomeExecutionControl>(deps);

        waitTask(control->changePlaylistExecutionDestination(QStringLiteral("e1")));
        // One entry of nullopt: the dialog was opened exactly once and without an initial value,
        // also in the rows where the answer is then refused.
        QCOMPARE(f.ports->offered, (QList<std::optional<QString>>{std::nullopt}));
        QCOMPARE(f.toast(), toast);
        if (toast.isEmpty()) {
            QCOMPARE(f.organization(), QStringLiteral("pending"));
            QCOMPARE(f.tables.sessionColumn(QStringLiteral("destination_path")), library.root);
            QCOMPARE(f.ports->runs, QStringList{QStringLiteral("e1")});
        } else {
            // A refusal shows as an error, whereas a partly failed pause is only a warning. The
            // organisation keeps its state and no run starts, so the user can choose again.
            QCOMPARE(f.toastKind(), int(AppSnackBar::Error));
            QCOMPARE(f.organization(), QStringLiteral("needs_attention"));
            QVERIFY(f.ports->runs.isEmpty());
        }
    }
};

KORVEL_TEST_CLASS(HomeExecutionControlTest);
#include "tst_home_execution_control.moc"
