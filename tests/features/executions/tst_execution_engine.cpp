#include "downloads_at.h"
#include "execution_road.h"
#include "features/library/data/library_repository.h"
#include "features/executions/data/source_execution_command_service.h"
#include "features/executions/data/source_execution_destination_preflight_service.h"
#include "features/executions/domain/source_execution_acceptance_factory.h"
#include "features/source_execution/domain/source_execution_destination_preflight_exception.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

// Qt Test carries data columns as QVariant, so the project's own types must be declared as
// metatypes before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(SourceKind)
Q_DECLARE_METATYPE(VideoPlatform)
// Leaves one required part of the engine unbound.
using UnbindPart = std::function<void(ExecutionEngine::Ports&)>;
Q_DECLARE_METATYPE(UnbindPart)

namespace {

const QString kPlaylistUrl = u"https://www.youtube.com/playlist?list=PL1"_s;

// The one spelling of a watch URL in these tests. The road's scripted media, failures and
// extraction log are looked up by this exact text, so a URL put together elsewhere would miss
// them.
QString watchUrl(const QString& id) {
    return u"https://www.youtube.com/watch?v="_s + id;
}

// An explicit pick from a playlist that reports more entries than were chosen. It names no folder
// and no collection; tests for a whole playlist pass no ids and overwrite selectionMode.
PlaylistExecutionSubmission submission(const QStringList& ids) {
    PlaylistExecutionSubmission s;
    s.sourcePlaylistId = u"PL1"_s;
    s.sourceUrl = kPlaylistUrl;
    s.title = u"Road trip"_s;
    s.thumbnail = u"https://i.ytimg.com/pl.jpg"_s;
    s.uploader = u"Someone"_s;
    s.reportedTotal = 12;
    s.selectionMode = u"explicit"_s;
    s.selectedVideoIds = ids;
    s.defaultPreset = videoPreset();
    return s;
}

// Source executions stored through a real command service over the road's
// database. The engine runs what it stored; the extraction of every picked
// entry fails at once, so nothing here is downloaded.
struct SourceSide final : SourceExecutionDestinationPreflight {
    // Read each time a destination is validated, so it may be set at any time before the
    // acceptance.
    bool refuses = false;
    // Copied to the road inside bind(), so a test must change it before it builds the road; later
    // changes have no effect.
    bool launchesAtLogin = true;

    // Runs as the road's hook, before the engine takes the ports. It reads the repository and the
    // gate already placed there, so that the command service stores into the same database and
    // obeys the same gate as the engine.
    void bind(ExecutionRoad& road, ExecutionEngine::Ports& ports) {
        const std::shared_ptr<SourceExecutionRepository> repository = ports.sourceRepository;
        const std::shared_ptr<ProcessWorkAdmissionGate> gate = ports.gate;
        // A shared_ptr with an empty owner: it points at this object without keeping it alive or
        // deleting it. The SourceSide must therefore outlive the road, which is why tests declare
        // it first.
        ports.commands = std::make_shared<SourceExecutionCommandService>(
            repository, std::shared_ptr<const SourceExecutionDestinationPreflight>(std::shared_ptr<void>{}, this), gate);
        // An entry with any other id is not covered here; a test that picks one has to script its
        // media itself.
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s, u"live"_s})
            road.failures.insert(watchUrl(id), u"offline"_s);
        road.launchesAtLogin = launchesAtLogin;
        // Ends up as the appName argument of the prompt that asks to keep the app running.
        ports.productName = u"Korvel"_s;
    }
    // The ids of the stored executions, in the order they were stored.
    static QStringList stored(ExecutionRoad& road) {
        // The ordering sits in the inner query because group_concat joins rows in the order it
        // receives them. With no rows the result is null, and the split gives an empty list.
        const QString ids =
            road.scalar(u"SELECT group_concat(id, ' ') FROM (SELECT id FROM playlist_execution_sessions ORDER BY rowid)"_s)
                .toText();
        return ids.split(u' ', Qt::SkipEmptyParts);
    }
    // Refuses every destination while `refuses` is set.
    QCoro::Task<> validate(QList<SourceExecutionAcceptance>) const override {
        // Thrown within the coroutine, so the command service sees the refusal when it awaits the
        // check, before it stores anything.
        if (refuses)
            throw SourceExecutionDestinationPreflightException(u"destination_not_writable"_s);
        co_return;
    }
};

// The key, both URLs and the title all come from the one id, so equal ids give equal entries,
// which the deduplication test makes use of.
SourceSelectedEntry pickedEntry(const QString& id) {
    SourceSelectedEntry entry;
    entry.key = {VideoPlatform::youtube, id};
    entry.url = watchUrl(id);
    entry.canonicalUrl = entry.url;
    entry.title = u"Video "_s + id;
    return entry;
}

// Repeated ids are passed on as they are, because removing duplicates is the engine's task. An
// empty list gives a submission with nothing selected.
SourceBrowseDownloadSubmission picked(SourceKind kind, const QStringList& ids) {
    SourceBrowseDownloadSubmission s;
    s.result.platform = VideoPlatform::youtube;
    s.result.kind = kind;
    s.result.sourceUrl = u"https://www.youtube.com/@someone"_s;
    s.result.title = u"Someone's channel"_s;
    for (const QString& id : ids)
        s.selection << pickedEntry(id);
    s.preset = videoPreset();
    return s;
}

} // namespace

// Each test builds its own ExecutionRoad, with its own database and engine, so there is no shared
// fixture to set up or clear.
class ExecutionEngineTest : public QObject {
    Q_OBJECT

    // Scripts the watch URLs of the ids as media the video preset does not match.
    static void unmatched(ExecutionRoad& road, const QStringList& ids) {
        // Audio-only media against a video preset: extraction succeeds, but the choice of a format
        // fails. Playlist items then end as failed with playlist_preset_has_no_matching_format,
        // and a header start asks the user instead.
        for (const QString& id : ids)
            road.scripted.insert(watchUrl(id), audioOnlyMedia(watchUrl(id)));
    }
    // Reads the first row without any ordering, so it is meant for tests that have stored exactly
    // one execution.
    static QString onlyExecution(ExecutionRoad& road) {
        return road.scalar(u"SELECT id FROM playlist_execution_sessions"_s).toText();
    }

private Q_SLOTS:
    // An engine cannot be built with a required part unbound, and says which.
    void refusesToBeBuiltWithoutARequiredPart_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<UnbindPart>("unbind");
        // The first value is the text the refusal must contain, the second clears the matching
        // port. A new required port needs a row here, or its check goes untested.
        const QList<std::pair<QString, UnbindPart>> parts = {
            {u"PlaylistExecutionRepository"_s, [](ExecutionEngine::Ports& p) { p.repository.reset(); }},
            {u"SourceExecutionRepository"_s, [](ExecutionEngine::Ports& p) { p.sourceRepository.reset(); }},
            {u"DownloadSubmitter"_s, [](ExecutionEngine::Ports& p) { p.submitter.reset(); }},
            {u"LeasedExtraction"_s, [](ExecutionEngine::Ports& p) { p.extraction.reset(); }},
            {u"Clock"_s, [](ExecutionEngine::Ports& p) { p.clock.reset(); }},
            {u"ProcessWorkAdmissionGate"_s, [](ExecutionEngine::Ports& p) { p.gate.reset(); }},
            {u"PermitPool"_s, [](ExecutionEngine::Ports& p) { p.permits.reset(); }},
            {u"PlaylistExecutionListings"_s, [](ExecutionEngine::Ports& p) { p.listings.reset(); }},
            {u"SourceExecutionCommandService"_s, [](ExecutionEngine::Ports& p) { p.commands.reset(); }},
            {u"ExecutionDownloads"_s, [](ExecutionEngine::Ports& p) { p.downloads.reset(); }},
            {u"ExecutionNotifications"_s, [](ExecutionEngine::Ports& p) { p.notifications.reset(); }},
            {u"ExecutionOrganization"_s, [](ExecutionEngine::Ports& p) { p.organization.reset(); }},
            {u"LaunchAtLoginNotice"_s, [](ExecutionEngine::Ports& p) { p.launchAtLogin.reset(); }},
        };
        for (const auto& [name, unbind] : parts)
            QTest::newRow(qPrintable(name)) << name << unbind;
    }

    void refusesToBeBuiltWithoutARequiredPart() {
        QFETCH(QString, missing);
        QFETCH(UnbindPart, unbind);
        // Stays empty when the constructor accepts the incomplete ports, so a missing exception
        // fails the test just as a wrong message does.
        std::optional<QString> refused;
        ExecutionRoad road([&unbind, &refused](ExecutionRoad&, ExecutionEngine::Ports& ports) {
            // Works on a copy: the road goes on to build its own engine from the original ports,
            // which must remain complete.
            ExecutionEngine::Ports lacking = ports;
            unbind(lacking);
            try {
                ExecutionEngine engine(std::move(lacking));
            } catch (const std::invalid_argument& error) {
                refused = QString::fromUtf8(error.what());
            }
        });
        QVERIFY(refused);
        QVERIFY2(refused->contains(missing), qPrintable(*refused));
    }

    void acceptingAPlaylistStoresItAndRunsIt_data() {
        QTest::addColumn<bool>("perVideo");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("fieldCleared");
        // Accepting empties the URL field only if it still holds the accepted playlist's URL.
        // Another URL, perhaps typed in the meantime, is left alone.
        QTest::newRow("one preset, field holds the playlist") << false << kPlaylistUrl << true;
        QTest::newRow("a preset per video, field holds another URL")
            << true << u"https://example.com/x"_s << false;
    }
    // The stored session carries the submission; the run enumerates the
    // picked ids and prepares each item once.
    void acceptingAPlaylistStoresItAndRunsIt() {
        QFETCH(bool, perVideo);
        QFETCH(QString, field);
        QFETCH(bool, fieldCleared);
        ExecutionRoad road;
        unmatched(road, {u"aaaaaaaaaaa"_s, u"bbbbbbbbbbb"_s});
        // Filled before the acceptance, since the engine compares the field with the playlist's
        // URL at that point.
        road.road->controller->setUrlText(field);
        PlaylistExecutionSubmission s = submission({u"aaaaaaaaaaa"_s, u"bbbbbbbbbbb"_s});
        // Only one of the two videos gets a preset of its own, so the stored map can be checked
        // for holding that one and not an entry for each pick.
        if (perVideo)
            s.perVideoPresets.insert(u"bbbbbbbbbbb"_s, videoPreset(480));

        QVERIFY(waitTask(road.runner->acceptPlaylistExecution(s)));
        const QString id = onlyExecution(road);
        // The execution id is a random (version 4) UUID and owes nothing to the playlist's id, so
        // the same playlist can be accepted again.
        QCOMPARE(QUuid::fromString(id).version(), QUuid::Random);
        QCOMPARE(road.session(u"title"_s, id), u"Road trip"_s);
        QCOMPARE(road.session(u"source_playlist_id"_s, id), u"PL1"_s);
        QCOMPARE(road.session(u"reported_total"_s, id), u"12"_s);
        // The submission names neither a collection nor a player playlist, so both fall back to
        // its title.
        QCOMPARE(road.session(u"requested_collection_name"_s, id), u"Road trip"_s);
        QCOMPARE(road.session(u"requested_player_playlist_name"_s, id), u"Road trip"_s);
        const Json preset = Json::parse(road.session(u"default_preset_json"_s, id).toStdString());
        QCOMPARE(jsonString(preset["id"]), u"p1080"_s);
        QCOMPARE(preset["maxResolution"].get<int>(), 1080);
        // Both columns are tested in one expression that gives 1 when both are null: without a
        // library folder there is nothing to resolve at this stage.
        QCOMPARE(road.scalar(u"SELECT resolved_collection_id IS NULL AND destination_path IS NULL"
                             " FROM playlist_execution_sessions"_s)
                     .toInt(),
                 1);
        const SqlValue byVideo =
            road.scalar(u"SELECT preset_by_video_id_json FROM playlist_execution_sessions"_s);
        // The default preset is not copied into the map. Without presets per video the column is
        // null and not an empty object.
        if (perVideo) {
            const Json stored = Json::parse(byVideo.toText().toStdString());
            QCOMPARE(stored.size(), size_t(1));
            QCOMPARE(stored["bbbbbbbbbbb"]["maxResolution"].get<int>(), 480);
        } else {
            QVERIFY(byVideo.isNull());
        }
        QCOMPARE(road.road->controller->urlText().isEmpty(), fieldCleared);

        // The long limit covers the whole run up to the second item. Failing is the expected end
        // here, as the scripted media has no video.
        QTRY_COMPARE_WITH_TIMEOUT(road.item(u"state"_s, id, u"bbbbbbbbbbb"_s), u"failed"_s, 20000);
        QTRY_COMPARE(road.item(u"state"_s, id, u"aaaaaaaaaaa"_s), u"failed"_s);
        QCOMPARE(road.item(u"error_message"_s, id, u"aaaaaaaaaaa"_s),
                 u"playlist_preset_has_no_matching_format"_s);
        // A count of exactly one shows that the run started by the acceptance did not extract an
        // item twice.
        QCOMPARE(road.extracted.count(watchUrl(u"aaaaaaaaaaa"_s)), 1);
        QCOMPARE(road.extracted.count(watchUrl(u"bbbbbbbbbbb"_s)), 1);
        // Waits for the run to publish before looking at the gate, because a run still under way
        // would rightly hold a lease.
        QTRY_VERIFY(road.published > 0);
        QCOMPARE(road.road->run.gate->workLeaseCount(), 0);
    }

    void aLibraryFolderNeedsAConfirmedRoot_data() {
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<bool>("accepted");
        // Declining and a vanished collection both store nothing, but for different reasons: the
        // first is the user's choice, the second an error that has to be told.
        QTest::newRow("declined") << false << QString() << false;
        QTest::newRow("into the root") << true << QString() << true;
        QTest::newRow("into the destination collection") << true << u"Music"_s << true;
        QTest::newRow("destination collection gone") << true << u"gone"_s << false;
    }
    // A library folder is made under the Library Root or the destination
    // collection's folder, never in a collection chosen beforehand.
    void aLibraryFolderNeedsAConfirmedRoot() {
        QFETCH(bool, confirms);
        QFETCH(QString, collection);
        QFETCH(bool, accepted);
        // Declared before the road, which is given its services. It is bound only afterwards,
        // because it needs the road's database.
        LibraryStandIn library;
        library.confirms = confirms;
        ExecutionRoad road({}, [&library](FakeIntakePorts& s) { s.library = library.services; });
        unmatched(road, {u"aaaaaaaaaaa"_s});
        library.bind(road.road->run.database);
        QString expected = library.root.path();
        // Only "Music" is really created. For "gone" the id alone is set, so the lookup finds no
        // such collection.
        if (collection == u"Music"_s) {
            const Result<LibraryCollection> made = waitTask(library.repository->createCollection(
                library.root.path(), collection, std::nullopt));
            library.destination = made.dataOrThrow().id;
            expected = waitTask(library.repository->resolveCollectionPath(library.destination,
                                                                                    library.root.path()))
                           .dataOrThrow();
        } else if (!collection.isEmpty()) {
            library.destination = collection;
        }
        PlaylistExecutionSubmission s = submission({u"aaaaaaaaaaa"_s});
        s.createFolder = true;

        QCOMPARE(waitTask(road.runner->acceptPlaylistExecution(s)), accepted);
        // The root is confirmed exactly once in every row, including the one where the user
        // declines.
        QCOMPARE(library.confirmations, 1);
        // An error is shown only when the user agreed and the acceptance still failed; declining
        // stays silent.
        const bool failedWithMessage = confirms && !accepted;
        QCOMPARE(road.notices->toastKeys().contains(u"common.error"_s), failedWithMessage);
        QVERIFY(road.road->prompter->toasts.isEmpty());
        if (!accepted) {
            QCOMPARE(road.scalar(u"SELECT COUNT(*) FROM playlist_execution_sessions"_s).toInt(), 0);
            return;
        }
        const QString id = onlyExecution(road);
        // The stored path is the parent in which the folder will be made. The collection id stays
        // null since the collection itself does not exist yet.
        QCOMPARE(road.session(u"destination_path"_s, id), expected);
        QVERIFY(road.scalar(u"SELECT resolved_collection_id FROM playlist_execution_sessions"_s).isNull());
        QCOMPARE(road.session(u"create_folder"_s, id), u"1"_s);
    }

    // While the gate grants no lease nothing is prepared; a run holds its
    // lease from before the coordinator wakes until it is idle.
    void runsWorkUnderALeaseOfTheGate() {
        ExecutionRoad road;
        // No ids and entire_playlist: the picks are unknown, so the run has to list the playlist,
        // and the listing is where this test looks at the gate.
        PlaylistExecutionSubmission s = submission({});
        s.selectionMode = u"entire_playlist"_s;
        PlaylistExecutionCommand command =
            ExecutionEngine::playlistExecutionCommand(s, u"e1"_s, std::nullopt, std::nullopt);
        // Stores the execution without starting it, so the test decides when the run happens.
        waitTask(road.repo->accept(command));
        // -1 means that no listing took place, which a lease count can never give.
        int leasesWhileListing = -1;
        road.whileListing = [&]() -> QCoro::Task<> {
            leasesWhileListing = road.road->run.gate->workLeaseCount();
            co_return;
        };

        // A held quit lease closes the gate to work. The run below returns without waiting for it
        // and leaves the execution to be listed later.
        AdmissionLease quitting = road.road->run.gate->tryAcquireQuit();
        QVERIFY(quitting);
        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        QCOMPARE(leasesWhileListing, -1);
        QCOMPARE(road.session(u"state"_s, u"e1"_s), u"enumerating"_s);
        QCOMPARE(road.published, 0);

        // Opens the gate again, so the same execution can now be run.
        quitting->release();
        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        // Exactly one lease during the listing: the run has taken it before reaching this step and
        // does not take a second one for it.
        QCOMPARE(leasesWhileListing, 1);
        // The road refuses the listing, so the execution ends as failed; what counts here is that
        // it was tried.
        QCOMPARE(road.session(u"state"_s, u"e1"_s), u"failed"_s);
        QCOMPARE(road.road->run.gate->workLeaseCount(), 0);
        QCOMPARE(road.published, 1);
    }

    // Stores a whole-playlist execution the road's listing refuses, and counts its listings.
    static void storeWholePlaylist(ExecutionRoad& road, const QString& id, int& listings) {
        // Stores through the repository, so nothing runs yet. The counter is captured by reference
        // and must live as long as listings may happen. Calling this again replaces the hook, so
        // from then on listings of any execution go to the newer counter.
        PlaylistExecutionSubmission s = submission({});
        s.selectionMode = u"entire_playlist"_s;
        waitTask(road.repo->accept(ExecutionEngine::playlistExecutionCommand(s, id, std::nullopt, std::nullopt)));
        road.whileListing = [&listings]() -> QCoro::Task<> {
            ++listings;
            co_return;
        };
    }

    // A step runs under a permit of the pool the live watch shares, and
    // waits while the watch holds the last one.
    void aStepWaitsForASharedPermit() {
        // Takes the place of the road's own pool. With a single permit, holding it here is enough
        // to block the engine.
        const auto permits = std::make_shared<PermitPool>(1);
        ExecutionRoad road([&permits](ExecutionRoad&, ExecutionEngine::Ports& ports) { ports.permits = permits; });
        int listings = 0;
        storeWholePlaylist(road, u"e1"_s, listings);
        // Kept in an optional so that the permit can be given back in the middle of the test by
        // resetting it.
        auto probe = std::make_optional(waitTask(permits->acquire()));
        bool finished = false;
        // Takes the engine and the flag as parameters and captures nothing. The closure is a
        // temporary that is gone once the call returns, while the coroutine goes on, so captured
        // values would dangle; parameters are kept in its frame.
        auto running = [](ExecutionEngine& engine, bool& done) -> QCoro::Task<> {
            co_await engine.runPlaylistExecution(u"e1"_s);
            done = true;
        }(*road.runner, finished);
        // Several rounds of the event loop give the run every chance to go ahead without a permit,
        // so that a count of 0 means something.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(listings, 0);
        // The run is queued at the pool, not given up or finished.
        QCOMPARE(permits->waiterCount(), 1);
        // Returning the permit lets the waiting step go on without a new request to run.
        probe.reset();
        QTRY_VERIFY(finished);
        QCOMPARE(listings, 1);
        QCOMPARE(road.session(u"state"_s, u"e1"_s), u"failed"_s);
        QCOMPARE(permits->permitsInUse(), 0);
    }

    // A step that throws is told with its execution, gives its permit back
    // and is not run again; the run still ends.
    void aFailedStepIsReportedAndNotRetried() {
        // Makes the organising step fail. It comes before extraction, so the test can tell a
        // stopped run by the absence of any extraction.
        ExecutionRoad road([](ExecutionRoad& road, ExecutionEngine::Ports&) { road.organizationBreaks = true; });
        unmatched(road, {u"aaaaaaaaaaa"_s});
        waitTask(road.repo->accept(ExecutionEngine::playlistExecutionCommand(
            submission({u"aaaaaaaaaaa"_s}), u"e1"_s, std::nullopt, std::nullopt)));
        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        // The failure is reported under the execution's id, once. A retry would show here and in
        // the count of organising steps.
        QCOMPARE(road.preparationErrors, QStringList{u"e1"_s});
        QCOMPARE(road.organizingSteps, 1);
        // The run ended and published in spite of the error, so a failing step does not leave it
        // hanging.
        QCOMPARE(road.published, 1);
        QVERIFY(road.extracted.isEmpty());
    }

    // Once the engine has prepared, a gate that closes and opens again
    // takes every unfinished execution up once; before that, and for a
    // lease taken and given back unseen, nothing happens.
    void reopenedAdmissionTakesUnfinishedExecutionsUpOnce() {
        ExecutionRoad road;
        int listings = 0;
        storeWholePlaylist(road, u"e1"_s, listings);
        const std::shared_ptr<ProcessWorkAdmissionGate> gate = road.road->run.gate;
        // Closes and reopens the gate before the engine has prepared anything. The stored
        // execution must not be picked up by that, only by an explicit run.
        gate->setUpdateRequired(true);
        gate->setUpdateRequired(false);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(listings, 0);

        // The first run is what makes the engine react to the gate from here on. It also finishes
        // e1, which leaves e2 as the only unfinished execution.
        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        QCOMPARE(listings, 1);
        int later = 0;
        storeWholePlaylist(road, u"e2"_s, later);
        gate->setUpdateRequired(true);
        // Lets the engine notice that the gate is closed. Without a turn of the event loop between
        // closing and opening it could not see the change, which is the case tested with e3 below.
        QCoreApplication::processEvents();
        QCOMPARE(later, 0);
        gate->setUpdateRequired(false);
        QTRY_COMPARE(road.session(u"state"_s, u"e2"_s), u"failed"_s);
        // The newer counter takes in every listing since e2 was stored, so 1 also means that the
        // finished e1 was not listed again.
        QCOMPARE(later, 1);

        int unseen = 0;
        storeWholePlaylist(road, u"e3"_s, unseen);
        AdmissionLease quit = gate->tryAcquireQuit();
        QVERIFY(quit);
        // Given back before any event is handled, so the engine never sees the gate closed and has
        // no reopening to react to.
        quit.reset();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(unseen, 0);
        QVERIFY(road.preparationErrors.isEmpty());
    }

    // A run asked for while the execution is being prepared waits for the
    // same coordinator; every item is still prepared once.
    void concurrentRunsShareOneCoordinator() {
        ExecutionRoad road;
        unmatched(road, {u"aaaaaaaaaaa"_s, u"bbbbbbbbbbb"_s, u"ccccccccccc"_s});
        waitTask(road.repo->accept(ExecutionEngine::playlistExecutionCommand(
            submission({u"aaaaaaaaaaa"_s, u"bbbbbbbbbbb"_s, u"ccccccccccc"_s}), u"e1"_s, std::nullopt,
            std::nullopt)));
        int finished = 0;
        // Captures by reference, which is sound because the closure is a named local and stays
        // alive while both coroutines run.
        const auto run = [&]() -> QCoro::Task<> {
            auto running = road.runner->runPlaylistExecution(u"e1"_s);
            co_await std::move(running);
            ++finished;
        };
        // A QCoro task starts as soon as it is called, so the first run is already under way when
        // the second one is asked for.
        auto first = run();
        auto second = run();
        // Both callers must come back. If the second started a coordinator of its own, the
        // extraction counts below could reach two.
        QTRY_COMPARE_WITH_TIMEOUT(finished, 2, 20000);
        for (const QString& id : {u"aaaaaaaaaaa"_s, u"bbbbbbbbbbb"_s, u"ccccccccccc"_s}) {
            QCOMPARE(road.item(u"state"_s, u"e1"_s, id), u"failed"_s);
            QCOMPARE(road.extracted.count(watchUrl(id)), 1);
        }
        QVERIFY(road.preparationErrors.isEmpty());
    }

    // A listing that could not start (the tools were not ready yet) leaves
    // the execution to be listed, and the next run lists it.
    void aListingWhoseToolsWereNotReadyIsTriedAgain() {
        // Lets the first listing fail and the next one succeed.
        ExecutionRoad road([](ExecutionRoad& road, ExecutionEngine::Ports&) { road.enumeratorFailures = 1; });
        unmatched(road, {u"aaaaaaaaaaa"_s});
        waitTask(road.repo->accept(ExecutionEngine::playlistExecutionCommand(
            submission({u"aaaaaaaaaaa"_s}), u"e1"_s, std::nullopt, std::nullopt)));

        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        QCOMPARE(road.preparationErrors, QStringList{u"e1"_s});
        // Not failed: an error in starting the tools says nothing about the playlist, so the
        // execution keeps the state from which a run lists it.
        QCOMPARE(road.session(u"state"_s, u"e1"_s), u"enumerating"_s);
        QCOMPARE(road.road->run.gate->workLeaseCount(), 0);
        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        // Both attempts count, the failed one and the successful one, so there was no retry within
        // the first run.
        QCOMPARE(road.enumerations, 2);
        QCOMPARE(road.item(u"state"_s, u"e1"_s, u"aaaaaaaaaaa"_s), u"failed"_s);
    }

    // Items the previous run left half prepared go back and are prepared again.
    void startUpRecoveryPreparesInterruptedItems() {
        ExecutionRoad road;
        unmatched(road, {u"v0"_s});
        const QString url = watchUrl(u"v0"_s);
        // Puts the execution past its listing with its item in place, so that only the preparation
        // is left to do.
        road.prepared(u"e1"_s, {url}, videoPreset());
        // Imitates a run that stopped in the middle of an extraction. No live task owns the item,
        // so without recovery it would stay in this state.
        road.sql(u"UPDATE playlist_execution_items SET state = 'extracting' WHERE execution_id = 'e1'"_s);

        waitTask(road.runner->resumePlaylistExecutions());
        QTRY_COMPARE_WITH_TIMEOUT(road.item(u"state"_s, u"e1"_s, u"v0"_s), u"failed"_s, 20000);
        // The whole list is compared: the recovered item is extracted once and nothing else is
        // touched.
        QCOMPARE(road.extracted, QStringList{url});
    }

    void acceptingAPickedSource_data() {
        QTest::addColumn<bool>("clearInput");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<bool>("hero");
        // A hero request needs both things, the header as its origin (clearInput false) and a
        // single media. The last row has the single media but comes from a dialog, so it is an
        // ordinary execution.
        QTest::newRow("a source dialog") << true << SourceKind::channel << false;
        QTest::newRow("the header's single media") << false << SourceKind::singleMedia << true;
        QTest::newRow("the header, a channel") << false << SourceKind::channel << false;
        QTest::newRow("a source dialog, single media") << true << SourceKind::singleMedia << false;
    }
    // The selection reaches the executions deduplicated with a fresh
    // submission id; only the header's single media is a hero request, and
    // only a dialog's acceptance empties the field.
    void acceptingAPickedSource() {
        QFETCH(bool, clearInput);
        QFETCH(SourceKind, kind);
        QFETCH(bool, hero);
        SourceSide side;
        ExecutionRoad road([&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) { side.bind(road, ports); });
        road.road->controller->setUrlText(u"https://www.youtube.com/@someone"_s);
        // "a" is picked twice. The stored ids must be a, b in the order of their first appearance,
        // and the toast must count 2, not 3.
        SourceBrowseDownloadSubmission s = picked(kind, {u"a"_s, u"b"_s, u"a"_s});
        // The spaces around the folder are trimmed before it is stored.
        s.preset.saveLocation = u"  /media/picked  "_s;

        QVERIFY(waitTask(road.runner->acceptSourceBrowseExecution(s, clearInput)));
        const QStringList stored = SourceSide::stored(road);
        QCOMPARE(stored.size(), 1);
        const QString id = stored.first();
        QCOMPARE(id.startsWith(u"hero-"_s), hero);
        // "hero-" has five characters; what follows must be a full UUID, as in an ordinary
        // execution id.
        const QString uuid = hero ? id.mid(5) : id;
        QCOMPARE(QUuid::fromString(uuid).version(), QUuid::Random);
        QCOMPARE(QUuid::fromString(road.session(u"submission_id"_s, id)).version(), QUuid::Random);
        QCOMPARE(road.session(u"selected_video_ids_json"_s, id), u"[\"a\",\"b\"]"_s);
        QCOMPARE(road.session(u"destination_path"_s, id), u"/media/picked"_s);
        // No library folder was asked for, so no collection name is stored, although the source
        // has a title.
        QVERIFY(road.scalar(u"SELECT requested_collection_name FROM playlist_execution_sessions"_s).isNull());
        QCOMPARE(Json::parse(road.session(u"default_preset_json"_s, id).toStdString())["maxResolution"].get<int>(),
                 1080);
        QCOMPARE(road.road->controller->urlText().isEmpty(), clearInput);
        QCOMPARE(road.notices->toastKeys(), QStringList{u"mixedBatch.addedToHistory"_s});
        QCOMPARE(road.notices->toasts.first().arguments.value(u"count"_s), u"2"_s);
        // A plain message goes out through the road's notices. The prompter is for messages that
        // carry an action.
        QVERIFY(road.road->prompter->toasts.isEmpty());
    }

    void aPickedSourceWithoutAFolderSavesIntoTheBaseFolder_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("resolved");
        QTest::newRow("a blank setting") << u""_s << false;
        QTest::newRow("a setting of spaces") << u"   "_s << false;
        // The setting holds a placeholder text until a real folder is known. Stored as it is, it
        // would become a folder of that name.
        QTest::newRow("a setting not resolved yet") << unresolvedDownloadPath << false;
        QTest::newRow("a chosen folder") << u"/media/chosen"_s << true;
    }
    // A pick whose preset names no folder is stored with the folder a start
    // would save into: the setting once it names one, else the system's
    // download folder, never the setting's placeholder text.
    void aPickedSourceWithoutAFolderSavesIntoTheBaseFolder() {
        QFETCH(QString, setting);
        QFETCH(bool, resolved);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Only a path inside the temporary folder; the directory itself is not created by the
        // test.
        const QString downloads = home.filePath(u"Downloads"_s);
        SourceSide side;
        ExecutionRoad road([&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) { side.bind(road, ports); },
                           [&downloads](FakeIntakePorts& s) { s.paths = std::make_shared<DownloadsAt>(downloads); });
        // Set after the engine was built, so the setting has to be read at the acceptance and not
        // kept from the start.
        road.road->settings.downloadPath = setting;
        SourceBrowseDownloadSubmission s = picked(SourceKind::channel, {u"a"_s});
        // An absent folder, as opposed to the blank setting of the first rows, is what sends the
        // acceptance to the base folder.
        s.preset.saveLocation.reset();

        QVERIFY(waitTask(road.runner->acceptSourceBrowseExecution(s, true)));
        const QStringList stored = SourceSide::stored(road);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(road.session(u"destination_path"_s, stored.first()), resolved ? setting : downloads);
    }

    // A header start whose preset matches no format waits for the user's
    // choice of format, and the engine tells it once. It has nothing to list,
    // so the playlist listing (failing here as if its tools were missing) is
    // never asked for.
    void aHeaderStartWithoutAMatchAwaitsTheChoice() {
        SourceSide side;
        ExecutionRoad road([&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) {
            side.bind(road, ports);
            // Every listing would fail, so if the engine asked for one, it would show as a
            // preparation error.
            road.enumeratorFailures = std::numeric_limits<int>::max();
        });
        unmatched(road, {u"h"_s});
        // Attached before the acceptance, because the run may reach the choice before the call
        // returns.
        QSignalSpy awaited(road.runner.get(), &ExecutionEngine::heroChoiceAwaited);

        QVERIFY(waitTask(road.runner->acceptSourceBrowseExecution(picked(SourceKind::singleMedia, {u"h"_s}), false)));
        const QString id = onlyExecution(road);
        QTRY_COMPARE_WITH_TIMEOUT(awaited.size(), 1, 20000);
        QCOMPARE(awaited.first().first().toString(), id);
        QCOMPARE(road.session(u"state"_s, id), u"awaitingChoice"_s);
        // The extracted media waits in the engine's pending choices under the execution's id, the
        // same id the signal carries.
        QVERIFY(road.runner->pendingHeroChoices()->find(id));
        QCOMPARE(road.enumerations, 0);
        QVERIFY(road.preparationErrors.isEmpty());
    }

    void aHeaderStartControlledDuringItsExtractionStartsNothing_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("sessionState");
        QTest::addColumn<QString>("itemState");
        // A paused item goes back to be prepared once the execution resumes.
        QTest::newRow("paused") << u"pause"_s << u"active"_s << u"skeleton"_s;
        QTest::newRow("cancelled") << u"cancel"_s << u"cancelled"_s << u"cancelled"_s;
    }
    // A pause or cancel that arrives while the header's one item is extracted
    // stops the item before its start: no row, nothing kept in the extraction
    // history, no choice waited for, no toast beyond the acceptance's, and the
    // execution and its item read as the control left them.
    void aHeaderStartControlledDuringItsExtractionStartsNothing() {
        QFETCH(QString, control);
        QFETCH(QString, sessionState);
        QFETCH(QString, itemState);
        SourceSide side;
        // Declared before the road, whose history hook writes into it.
        QStringList kept;
        ExecutionRoad road(
            [&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) {
                side.bind(road, ports);
                road.enumeratorFailures = std::numeric_limits<int>::max();
            },
            [&kept](FakeIntakePorts& ports) {
                ports.addToHistory = [&kept](QString url, VideoInfo) { kept << url; };
            });
        const QString url = watchUrl(u"h"_s);
        // Turns the first quality into the 1080p video the preset asks for. The media would thus
        // start a download if left alone, so an empty download list is the work of the control and
        // not of a missing format.
        VideoInfo media = audioOnlyMedia(url);
        media.availableQualities.first().mediaType = MediaType::video;
        media.availableQualities.first().qualityText = u"1080p"_s;
        media.availableQualities.first().encryptedUrl = u"ytdlp:1080:mp4"_s;
        road.scripted.insert(url, media);
        // The hook holds its own shared pointers to the repository and the database and so does
        // not depend on the road's members.
        const std::shared_ptr<PlaylistExecutionRepository> repository = road.repo;
        const std::shared_ptr<AppDatabase> database = road.road->run.database;
        bool controlled = false;
        // Runs while the item is being extracted, which puts the control after the start of the
        // work and before its result is used. The id is read from the database, since the test
        // itself learns it only after the acceptance.
        road.duringExtraction = [repository, database, control, &controlled]() -> QCoro::Task<> {
            auto reading = database->run([](DatabaseSession& s) {
                return s.connection().scalar(u"SELECT id FROM playlist_execution_sessions"_s).toText();
            });
            const QString id = co_await std::move(reading);
            if (control == u"pause"_s) {
                auto pausing = repository->pauseExecution(id);
                co_await std::move(pausing);
            } else {
                auto cancelling = repository->cancelExecution(id);
                co_await std::move(cancelling);
            }
            // Set last, so once it is true the pause or cancel has been stored.
            controlled = true;
        };
        QSignalSpy awaited(road.runner.get(), &ExecutionEngine::heroChoiceAwaited);

        QVERIFY(waitTask(road.runner->acceptSourceBrowseExecution(picked(SourceKind::singleMedia, {u"h"_s}), false)));
        const QString id = onlyExecution(road);
        QTRY_VERIFY_WITH_TIMEOUT(controlled, 20000);
        // Waits for the item to settle after the extraction returns; looking at once could catch
        // it while it is still being extracted.
        QTRY_COMPARE_WITH_TIMEOUT(road.item(u"state"_s, id, u"h"_s), itemState, 20000);
        QCOMPARE(road.session(u"state"_s, id), sessionState);
        QCOMPARE(road.session(u"control_intent"_s, id), control);
        // A controlled item is not a failed one, so no error text may be left on it.
        QVERIFY(road.item(u"error_message"_s, id, u"h"_s).isEmpty());
        QVERIFY(road.road->rows().isEmpty());
        QVERIFY(kept.isEmpty());
        QVERIFY(!road.runner->pendingHeroChoices()->find(id));
        // The signal is checked as well as the pending choices, since a choice announced and then
        // dropped would still have been shown to the user.
        QCOMPARE(awaited.size(), 0);
        QVERIFY(road.preparationErrors.isEmpty());
        QCOMPARE(road.notices->toastKeys(), QStringList{u"mixedBatch.addedToHistory"_s});
        QVERIFY(road.road->prompter->toasts.isEmpty());
    }

    // A mixed batch's Start: every planned execution is stored in one go
    // under the batch's id, and each one is handed on to run.
    void aPlannedBatchIsStoredThroughTheRunner() {
        SourceSide side;
        ExecutionRoad road([&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) { side.bind(road, ports); });
        // One id for the whole batch, while each execution below gets its own execution id and
        // submission id.
        const QString batchId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        BatchAcceptancePlan plan;
        // Two sources of different size, so that swapped results or item counts would be noticed.
        for (const QStringList& ids : {QStringList{u"a"_s, u"b"_s}, QStringList{u"c"_s}}) {
            const SourceBrowseDownloadSubmission source = picked(SourceKind::channel, ids);
            SourceExecutionAcceptanceFactory::Input input;
            // Fills in what the engine does by itself for a single source, because a batch arrives
            // already planned.
            input.defaultPresetJson = source.downloadOptionsJson();
            input.executionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            input.submissionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            input.batchSubmissionId = batchId;
            input.selection = source.selection;
            input.source = source.result;
            plan.acceptances << SourceExecutionAcceptanceFactory::build(input);
            plan.acceptedItemCountByEntry.append({input.executionId, int(ids.size())});
        }

        const QList<SourceExecutionAcceptanceResult> results =
            waitTask(road.runner->acceptDurableSourceBatch(plan));
        QCOMPARE(results.size(), 2);
        // Results come in the order of the plan, which is also the order in which the rows were
        // stored.
        QCOMPARE(SourceSide::stored(road), (QStringList{results[0].executionId, results[1].executionId}));
        // Each extraction fails as offline, but being asked for is the proof that its execution
        // was handed on to run.
        for (const QString& id : {u"a"_s, u"b"_s, u"c"_s})
            QTRY_VERIFY_WITH_TIMEOUT(road.extracted.contains(watchUrl(id)), 30000);
        QCOMPARE(road.scalar(u"SELECT COUNT(*) FROM playlist_execution_sessions WHERE batch_submission_id = ?"_s,
                             {batchId})
                     .toInt(),
                 2);
        QCOMPARE(road.session(u"selected_video_ids_json"_s, results[1].executionId), u"[\"c\"]"_s);
    }

    void organisingAPickedSource_data() {
        QTest::addColumn<VideoPlatform>("platform");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<std::optional<QString>>("collection");
        QTest::addColumn<std::optional<QString>>("playerPlaylist");
        // The name has a space on each side, and the expected values show that it is trimmed for
        // both the folder and the playlist.
        QTest::newRow("named folder and playlist")
            << VideoPlatform::youtube << SourceKind::channel << u" Talks "_s
            << std::optional<QString>(u"Talks"_s) << std::optional<QString>(u"Talks"_s);
        // A name made only of spaces counts as none, so the title of the source is used.
        QTest::newRow("blank names take the source title")
            << VideoPlatform::youtube << SourceKind::channel << u"  "_s
            << std::optional<QString>(u"Someone's channel"_s)
            << std::optional<QString>(u"Someone's channel"_s);
        // A player playlist is requested in this row as in the others, and the platform and kind
        // decide that none is stored. The folder is not affected.
        QTest::newRow("a TikTok creator gets no player playlist")
            << VideoPlatform::tiktok << SourceKind::author << u"Clips"_s << std::optional<QString>(u"Clips"_s)
            << std::optional<QString>();
    }
    // A library folder goes under the Library Root, named after the folder
    // name or the source; the player playlist likewise.
    void organisingAPickedSource() {
        QFETCH(VideoPlatform, platform);
        QFETCH(SourceKind, kind);
        QFETCH(QString, folderName);
        QFETCH(std::optional<QString>, collection);
        QFETCH(std::optional<QString>, playerPlaylist);
        SourceSide side;
        LibraryStandIn library;
        ExecutionRoad road([&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) { side.bind(road, ports); },
                           [&library](FakeIntakePorts& s) { s.library = library.services; });
        // Must follow the building of the road, which creates the database, and come before the
        // acceptance, which uses the library.
        library.bind(road.road->run.database);
        SourceBrowseDownloadSubmission s = picked(kind, {u"a"_s});
        // Changes the platform of the source only; the picked entry keeps its YouTube key and URL,
        // so its extraction fails as offline like the others.
        s.result.platform = platform;
        s.createFolder = true;
        // The same text goes to the folder and the playlist, so any difference in what is stored
        // comes from the engine's rules.
        s.folderName = folderName;
        s.playerPlaylistName = folderName;
        s.createPlayerPlaylist = true;

        QVERIFY(waitTask(road.runner->acceptSourceBrowseExecution(s)));
        QCOMPARE(library.confirmations, 1);
        const QString id = SourceSide::stored(road).value(0);
        // No destination collection is set in the library, so the folder goes directly under the
        // root.
        QCOMPARE(road.session(u"destination_path"_s, id), library.root.path());
        const SqlValue storedCollection =
            road.scalar(u"SELECT requested_collection_name FROM playlist_execution_sessions"_s);
        // optText() turns a null column into an empty optional, which lets one comparison cover
        // both a stored name and none.
        QCOMPARE(storedCollection.optText(), collection);
        const SqlValue storedPlaylist =
            road.scalar(u"SELECT requested_player_playlist_name FROM playlist_execution_sessions"_s);
        QCOMPARE(storedPlaylist.optText(), playerPlaylist);
        const Json options = Json::parse(road.session(u"default_preset_json"_s, id).toStdString());
        // The stored options carry this entry for TikTok and leave it out for YouTube.
        QCOMPARE(options.contains("advancedPreset"), platform == VideoPlatform::tiktok);
    }

    void aLiveSourceAsksToKeepTheAppRunning_data() {
        QTest::addColumn<bool>("launchesAtLogin");
        // The prompt carries an action, so the screen's prompter shows it;
        // the plain acceptance goes out with the road's notices.
        QTest::addColumn<QStringList>("prompted");
        QTest::addColumn<QStringList>("noticed");
        // A live watch works only while the app is running, so with launch at login off the prompt
        // takes the place of the usual acceptance message; the two are never shown together.
        QTest::newRow("launch at login off")
            << false << QStringList{u"floatingCapture.liveWatchNeedsRunning"_s} << QStringList{};
        QTest::newRow("launch at login on") << true << QStringList{} << QStringList{u"mixedBatch.addedToHistory"_s};
    }
    void aLiveSourceAsksToKeepTheAppRunning() {
        QFETCH(bool, launchesAtLogin);
        QFETCH(QStringList, prompted);
        QFETCH(QStringList, noticed);
        SourceSide side;
        // Has to come before the road is built, because bind() copies the value then.
        side.launchesAtLogin = launchesAtLogin;
        ExecutionRoad road([&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) { side.bind(road, ports); });
        SourceBrowseDownloadSubmission live = picked(SourceKind::channel, {u"live"_s});
        // An upcoming stream with a stable identity is what turns the request into watch_live, as
        // the stored action below confirms.
        live.selection[0].liveStatus = u"is_upcoming"_s;
        live.selection[0].stableIdentity = true;

        QVERIFY(waitTask(road.runner->acceptSourceBrowseExecution(live)));
        QCOMPARE(road.session(u"requested_action"_s, SourceSide::stored(road).value(0)), u"watch_live"_s);
        QCOMPARE(road.road->prompter->toastKeys(), prompted);
        QCOMPARE(road.notices->toastKeys(), noticed);
        if (!launchesAtLogin) {
            QCOMPARE(road.road->prompter->toasts.first().arguments.value(u"appName"_s), u"Korvel"_s);
            // The prompt must come with its action, or the user would be told of the problem with
            // no way to solve it there.
            QVERIFY(road.road->prompter->toastActions.contains(prompted.first()));
        }
    }

    void aFailedSourceAcceptanceStartsNothing_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused by the destination check") << true;
        QTest::newRow("storing fails") << false;
    }
    void aFailedSourceAcceptanceStartsNothing() {
        QFETCH(bool, refused);
        SourceSide side;
        side.refuses = refused;
        ExecutionRoad road([&side](ExecutionRoad& road, ExecutionEngine::Ports& ports) { side.bind(road, ports); });
        // In this row the destination check passes and the failure comes from the insert itself,
        // so the two rows stop the acceptance at different stages.
        if (!refused)
            road.sql(u"CREATE TRIGGER refuse_sessions BEFORE INSERT ON playlist_execution_sessions "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
        road.road->controller->setUrlText(u"https://www.youtube.com/@someone"_s);

        QVERIFY(!waitTask(road.runner->acceptSourceBrowseExecution(picked(SourceKind::channel, {u"a"_s}))));
        // Nothing selected is turned down without a message: after both calls there is still just
        // one toast.
        QVERIFY(!waitTask(road.runner->acceptSourceBrowseExecution(picked(SourceKind::channel, {}))));
        QCOMPARE(road.notices->toastKeys(), QStringList{u"mixedBatch.startSelectedFailed"_s});
        QVERIFY(road.road->prompter->toasts.isEmpty());
        // The field keeps its text after a failure, so the user can try again without typing the
        // URL anew.
        QCOMPARE(road.road->controller->urlText(), u"https://www.youtube.com/@someone"_s);
        QCOMPARE(road.scalar(u"SELECT COUNT(*) FROM playlist_execution_sessions"_s).toInt(), 0);
        QVERIFY(road.extracted.isEmpty());
    }

    // The app's own preflight refuses a save folder that is a file before
    // anything is stored, with the message the header start shows for it.
    void aSaveFolderThatIsAFileIsRefusedWithTheFolderError() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"not-a-folder"_s);
        // Creates a real file at the path, so the preflight meets something that exists but cannot
        // hold downloads.
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        ExecutionRoad road;
        SourceBrowseDownloadSubmission submission = picked(SourceKind::channel, {u"a"_s});
        submission.preset.saveLocation = file;

        QVERIFY(!waitTask(road.runner->acceptSourceBrowseExecution(submission)));
        // The particular folder message is shown in place of the general
        // mixedBatch.startSelectedFailed.
        QCOMPARE(road.notices->toastKeys(), QStringList{u"home.saveFolderNotAFolder"_s});
        QVERIFY(road.road->prompter->toasts.isEmpty());
        QCOMPARE(road.scalar(u"SELECT COUNT(*) FROM playlist_execution_sessions"_s).toInt(), 0);
    }

    // Once disposed, nothing is accepted or run and the pending choices are gone.
    void disposalStopsExecutionControl() {
        ExecutionRoad road;
        unmatched(road, {u"aaaaaaaaaaa"_s});
        waitTask(road.repo->accept(ExecutionEngine::playlistExecutionCommand(
            submission({u"aaaaaaaaaaa"_s}), u"e1"_s, std::nullopt, std::nullopt)));
        // A first run makes the coordinators, which disposal then stops.
        waitTask(road.runner->runPlaylistExecution(u"e0"_s));
        // The e0 of the run above was never stored, so that run left e1 untouched. The choice
        // added here gives disposal something to drop.
        road.runner->pendingHeroChoices()->put(u"hero-1"_s,
                                               PendingHeroChoice{audioOnlyMedia(u"x"_s), {}, videoPreset()});

        road.runner->disposeSourcePreparationCoordinator();
        QCOMPARE(road.runner->pendingHeroChoices()->size(), 0);
        // Runs asked for after disposal return quietly; a caller that comes too late needs no
        // check of its own.
        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        waitTask(road.runner->resumePlaylistExecutions());
        QVERIFY(!waitTask(road.runner->acceptPlaylistExecution(submission({u"aaaaaaaaaaa"_s}))));
        QCOMPARE(road.session(u"state"_s, u"e1"_s), u"enumerating"_s);
        // Still only e1, so the acceptance refused after disposal has stored nothing.
        QCOMPARE(road.scalar(u"SELECT COUNT(*) FROM playlist_execution_sessions"_s).toInt(), 1);
        QVERIFY(road.extracted.isEmpty());
    }
};

KORVEL_TEST_CLASS(ExecutionEngineTest);

#include "tst_execution_engine.moc"
