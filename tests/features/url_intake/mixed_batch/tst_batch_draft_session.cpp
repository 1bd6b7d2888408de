/*
 * Tests a batch draft session from opening lines to capturing the draft for acceptance, with a
 * real coordinator factory and a fake adapter underneath. Each adapter probe suspends until the
 * test answers it, which lets a test choose the order in which results arrive and change, close or
 * reopen the session in between. Answers travel from the held probe through the coordinator into
 * the session, and the tests read the outcome from snapshots. A probe has to be running before it
 * can be answered, so tests wait for it or rely on the task having started at once.
 */
#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/url_intake/presentation/batch_draft_probe_service.h"
#include "features/url_intake/presentation/batch_draft_session_controller_impl.h"
#include "features/url_intake/presentation/youtube_batch_preview.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <qcorosignal.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// One probe the adapter holds until the test answers it.
class HeldSourceProbe final : public QObject {
    Q_OBJECT
public:
    // The raw input the session asked for, which is how a test finds the probe it wants to answer.
    QString input;
    // Empty while the probe is held. Having a value marks it as answered, even if the coroutine
    // waiting on it has not run on yet.
    std::optional<Result<SourceBrowseResult>> answer;
    bool done = false;

    // The answer is stored before the signal goes out, because the coroutine that wakes on the
    // signal dereferences it straight away.
    void answerWith(Result<SourceBrowseResult> result)
    {
        answer = std::move(result);
        Q_EMIT answered();
    }
Q_SIGNALS:
    void answered();
};

// Lists anything it is asked for, each probe held for the test.
class HeldBatchAdapter final : public SourceBrowseAdapter {
public:
    bool supports(const SourceInputHint& hint) const override { return !hint.rawInput.isEmpty(); }

    // The coroutine registers its probe and counts itself before it suspends, so a test sees both
    // as soon as the call returns. The local shared pointer lives in the coroutine frame and keeps
    // the signal's sender alive during the wait.
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override
    {
        auto held = std::make_shared<HeldSourceProbe>();
        held->input = request.hint.rawInput;
        probes.append(held);
        ++running;
        // The peak is taken right after the increment, so even a brief overlap is recorded and a
        // test can check the limit after everything has finished.
        maxRunning = std::max(maxRunning, running);
        co_await qCoro(held.get(), &HeldSourceProbe::answered);
        --running;
        held->done = true;
        co_return *held->answer;
    }

    // The first probe of this input not answered yet.
    std::shared_ptr<HeldSourceProbe> waiting(const QString& input) const
    {
        // Probes are searched in the order they started, so two open probes of one input are
        // answered oldest first. A test that needs the newer one first has to index the list
        // instead.
        for (const auto& probe : probes) {
            if (probe->input == input && !probe->answer)
                return probe;
        }
        return nullptr;
    }

    // Answered probes stay in the list, so its size is the total number of probes ever started.
    QList<std::shared_ptr<HeldSourceProbe>> probes;
    int running = 0;
    int maxRunning = 0;
};

// The publisher and live status are filled in so that a test can check that they reach the media
// entry built from this listing.
SourceBrowseEntry listedMedia(const QString& id)
{
    SourceBrowseEntry e;
    e.platform = VideoPlatform::youtube;
    e.kind = SourceEntryKind::media;
    e.canonicalId = id;
    e.url = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    e.canonicalUrl = e.url;
    e.title = QStringLiteral("Video ") + id;
    e.publisher = SourcePublisher{QStringLiteral("Maker")};
    e.liveStatus = QStringLiteral("is_upcoming");
    return e;
}

Result<SourceBrowseResult> singleMediaAnswer(const QString& id)
{
    SourceBrowseResult r;
    r.platform = VideoPlatform::youtube;
    r.kind = SourceKind::singleMedia;
    r.title = id;
    r.page.entries = {listedMedia(id)};
    return Result<SourceBrowseResult>::success(r);
}

// Entry ids are the title followed by an index from zero, so the title "pl" with a count of 2
// lists pl0 and pl1.
Result<SourceBrowseResult> playlistAnswer(const QString& title, int count = 3)
{
    SourceBrowseResult r;
    r.platform = VideoPlatform::youtube;
    r.kind = SourceKind::fixedCollection;
    r.title = title;
    for (int i = 0; i < count; ++i)
        r.page.entries.append(listedMedia(title + QString::number(i)));
    return Result<SourceBrowseResult>::success(r);
}

QString draftSessionLine(int n) { return QStringLiteral("https://clips.example.com/v/%1").arg(n); }

// Lines are numbered from 1 while snapshot entries are indexed from 0, so draftSessionLine(3)
// belongs to the entry at index 2.
QStringList draftSessionLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << draftSessionLine(i);
    return lines;
}

// An id the snapshot does not know yields the status of a default-constructed state rather than an
// error. Use contains on entryStates when absence itself is the point.
BatchDraftEntryStatus statusOf(const BatchDraftSessionSnapshot& s, const QString& id)
{
    return s.entryStates.value(id).status;
}

QString entryIdAt(const BatchDraftSessionSnapshot& s, int index) { return BatchDraftRules::entryId(s.entries.at(index)); }

// Returns the message of the exception that f throws, or an empty string if it throws none, so a
// missing refusal shows up as a failed comparison. Tasks have to be awaited inside f, since their
// errors surface there.
template <class F>
QString sessionMisuse(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A real coordinator factory over the held adapter, and the session on it.
struct DraftSessionWorld {
    // Declared before the factory because members are initialised in this order and the factory's
    // initialiser copies this pointer.
    std::shared_ptr<HeldBatchAdapter> adapter = std::make_shared<HeldBatchAdapter>();
    std::shared_ptr<SourceProbeCoordinatorFactory> factory = std::make_shared<SourceProbeCoordinatorFactory>(
        [](const QString& input) { return UrlClassifierService().classifySource(input); },
        SourceBrowseAdapters{adapter});

    // Each call creates a separate session on the same factory and adapter. Without a preview
    // hook, the tests see every probe arrive at the held adapter.
    std::shared_ptr<BatchDraftSessionControllerImpl>
    session(BatchDraftSessionControllerImpl::PreviewEntry preview = {}) const
    {
        BatchDraftRoutingService routing([](const QString& text) { return UrlClassifierService().classifySource(text); });
        return BatchDraftSessionControllerImpl::create(std::move(routing), factory, std::move(preview));
    }

    // Returns false when no unanswered probe has exactly this input. Wrapping the call in QVERIFY
    // therefore also proves that the session asked for that address.
    bool answer(const QString& input, Result<SourceBrowseResult> result) const
    {
        const auto held = adapter->waiting(input);
        if (!held)
            return false;
        held->answerWith(std::move(result));
        return true;
    }
};

SourceBrowseResult resolvedListing()
{
    SourceBrowseResult r = playlistAnswer(QStringLiteral("pl"), 2).dataOrThrow();
    r.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PLx");
    return r;
}

// Repeated ids are kept, which lets a test hand the session a selection with duplicates.
QList<SourceSelectedEntry> picks(const QStringList& ids)
{
    QList<SourceSelectedEntry> entries;
    for (const QString& id : ids)
        entries.append(SourceSelectedEntry::fromEntry(listedMedia(id), SourceInputScope::defaultScope));
    return entries;
}

} // namespace

class BatchDraftSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The outcome column is an index into the list built in the test body, so the rows and that
    // list must stay in the same order.
    void probe_outcomes_fold_into_the_draft_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("applied");
        QTest::addColumn<bool>("becomesMedia");
        QTest::addColumn<bool>("changed");

        QTest::newRow("stale") << 0 << int(BatchDraftProbeApplyState::stale) << false << false;
        QTest::newRow("failed") << 1 << int(BatchDraftProbeApplyState::failed) << false << false;
        // An outcome that asks for an anchor fallback ends up as a plain failure in the draft and
        // carries its error along.
        QTest::newRow("anchor fallback") << 2 << int(BatchDraftProbeApplyState::failed) << false << false;
        QTest::newRow("unsupported") << 3 << int(BatchDraftProbeApplyState::unsupported) << false << false;
        QTest::newRow("one media item") << 4 << int(BatchDraftProbeApplyState::directResolved) << true << true;
        // The number of listed entries outweighs the declared kind: a result that calls itself
        // single media but lists two becomes a source.
        QTest::newRow("single media kind listing two") << 5 << int(BatchDraftProbeApplyState::sourceProbed) << false
                                                        << true;
    }
    void probe_outcomes_fold_into_the_draft()
    {
        QFETCH(int, outcome);
        QFETCH(int, applied);
        QFETCH(bool, becomesMedia);
        QFETCH(bool, changed);
        BatchDirectMediaEntry entry;
        entry.id = QStringLiteral("e1");
        entry.rawUrl = draftSessionLine(1);
        BatchDraft draft = BatchDraft::seed({entry});
        SourceInputHint hint = UrlClassifierService().classifySource(draftSessionLine(1));
        const auto error = std::make_exception_ptr(std::runtime_error("gone"));
        SourceBrowseResult two = playlistAnswer(QStringLiteral("two"), 2).dataOrThrow();
        two.kind = SourceKind::singleMedia;
        const QList<SourceProbeOutcome> outcomes{
            SourceProbeOutcome::stale(hint),
            SourceProbeOutcome::failed(error, hint),
            SourceProbeOutcome::anchorFallbackRequired(error, hint),
            SourceProbeOutcome::unsupported(hint),
            SourceProbeOutcome::resolved(hint, singleMediaAnswer(QStringLiteral("aaaaaaaaaaa")).dataOrThrow()),
            SourceProbeOutcome::resolved(hint, two)};

        const BatchDraftProbeApplyResult result = BatchDraftProbeService().apply(draft, "e1", outcomes.at(outcome));
        QCOMPARE(int(result.state), applied);
        // Exception pointers are equal only when they refer to the same exception object, so this
        // checks that the original error is passed on for the failed states and for no others.
        QCOMPARE(result.error == error, applied == int(BatchDraftProbeApplyState::failed));
        QCOMPARE(draft.dirty(), changed);
        // An untouched entry is still the media entry it was seeded as. Of the two rows that
        // change the draft, only the one listing two items swaps it for a source entry.
        QCOMPARE(std::holds_alternative<BatchDirectMediaEntry>(draft.entries().first()), !changed || becomesMedia);
        // The id must survive the swap of entry type, since entry states and later calls look
        // entries up by it.
        QCOMPARE(BatchDraftRules::entryId(draft.entries().first()), QStringLiteral("e1"));
    }

    // Five lines are probed with at most two open at a time. Each answer frees a slot, and the
    // test waits for the next line to appear before it goes on, which shows that the queue moves
    // in order.
    void probe_all_runs_two_at_a_time_and_reports_each_entry()
    {
        DraftSessionWorld world;
        const auto session = world.session();
        const BatchDraftSessionSnapshot opened = session->open(draftSessionLines(5));
        QCOMPARE(opened.entries.size(), 5);
        QVERIFY(!opened.isDirty);

        int progressCalls = 0;
        std::optional<BatchDraftSessionSnapshot> finished;
        // The closure outlives the suspended coroutine that reads its captures.
        const auto probe = [&]() -> QCoro::Task<> {
            auto all = session->probeAll([&](const BatchDraftSessionSnapshot&) { ++progressCalls; });
            finished = co_await std::move(all);
        };
        auto probing = probe();
        QTRY_COMPARE(world.adapter->running, 2);
        QCOMPARE(statusOf(session->snapshot(), entryIdAt(opened, 0)), BatchDraftEntryStatus::probing);
        QCOMPARE(statusOf(session->snapshot(), entryIdAt(opened, 2)), BatchDraftEntryStatus::pending);

        QVERIFY(world.answer(draftSessionLine(1), singleMediaAnswer(QStringLiteral("aaaaaaaaaaa"))));
        QTRY_VERIFY(world.adapter->waiting(draftSessionLine(3)));
        QVERIFY(world.answer(draftSessionLine(2), playlistAnswer(QStringLiteral("list"))));
        QTRY_VERIFY(world.adapter->waiting(draftSessionLine(4)));
        QVERIFY(world.answer(draftSessionLine(3),
                             Result<SourceBrowseResult>::failure(std::make_exception_ptr(std::runtime_error("gone")))));
        QTRY_VERIFY(world.adapter->waiting(draftSessionLine(5)));
        // The last two probes are both open by now and nothing is left in the queue, so they can
        // be answered without waiting in between.
        QVERIFY(world.answer(draftSessionLine(4), singleMediaAnswer(QStringLiteral("bbbbbbbbbbb"))));
        QVERIFY(world.answer(draftSessionLine(5), singleMediaAnswer(QStringLiteral("ccccccccccc"))));
        QTRY_VERIFY(finished.has_value());
        QCOMPARE(world.adapter->maxRunning, 2);
        // Progress is reported once per entry, and the failed third entry counts too.
        QCOMPARE(progressCalls, 5);

        const BatchDraftSessionSnapshot& s = *finished;
        QCOMPARE(statusOf(s, entryIdAt(s, 0)), BatchDraftEntryStatus::directReady);
        const auto& media = std::get<BatchDirectMediaEntry>(s.entries.at(0));
        QCOMPARE(media.id, QStringLiteral("batch-entry-1"));
        QCOMPARE(media.canonicalMediaId, QStringLiteral("aaaaaaaaaaa"));
        QCOMPARE(media.author, QStringLiteral("Maker"));
        QCOMPARE(media.liveStatus, QStringLiteral("is_upcoming"));
        QCOMPARE(statusOf(s, entryIdAt(s, 1)), BatchDraftEntryStatus::requiresSelection);
        QCOMPARE(std::get<BatchSourceEntry>(s.entries.at(1)).browseResult->title, QStringLiteral("list"));
        QCOMPARE(statusOf(s, entryIdAt(s, 2)), BatchDraftEntryStatus::failed);
        QVERIFY(s.entryStates.value(entryIdAt(s, 2)).error);
        QCOMPARE(s.selectedItemCount, 3);
        QVERIFY(s.canAccept && s.isDirty);
    }

    // Two probes are in flight when the session closes, and it is reopened with a line that one of
    // them is still probing. The late answers must not leak into the new draft.
    void closing_while_probes_run_drops_their_results()
    {
        DraftSessionWorld world;
        const auto session = world.session();
        session->open(draftSessionLines(3));
        std::optional<BatchDraftSessionSnapshot> finished;
        const auto probe = [&]() -> QCoro::Task<> {
            auto all = session->probeAll({});
            finished = co_await std::move(all);
        };
        auto probing = probe();
        QTRY_COMPARE(world.adapter->running, 2);
        session->close();
        const BatchDraftSessionSnapshot reopened = session->open({draftSessionLine(1)});

        QVERIFY(world.answer(draftSessionLine(1), singleMediaAnswer(QStringLiteral("aaaaaaaaaaa"))));
        QVERIFY(world.answer(draftSessionLine(2), singleMediaAnswer(QStringLiteral("bbbbbbbbbbb"))));
        QTRY_VERIFY(finished.has_value());
        // The abandoned run still completes, but with an empty snapshot instead of the contents of
        // the reopened draft.
        QVERIFY(finished->entries.isEmpty() && finished->entryStates.isEmpty());
        // The third line was still queued at the time of closing and must not be probed
        // afterwards.
        QCOMPARE(world.adapter->probes.size(), 2);
        QCOMPARE(session->snapshot().entries, reopened.entries);
        QCOMPARE(statusOf(session->snapshot(), entryIdAt(reopened, 0)), BatchDraftEntryStatus::pending);
    }

    // Two probes of one entry finish in reverse order. The older answer is a playlist, so applying
    // it would visibly turn the media entry into a source.
    void only_the_latest_probe_of_an_entry_is_applied()
    {
        DraftSessionWorld world;
        const auto session = world.session();
        const QString id = entryIdAt(session->open({draftSessionLine(1)}), 0);
        auto first = session->probeEntry(id);
        auto second = session->probeEntry(id);
        // Both tasks start running when they are called, so both probes exist before either task
        // is awaited.
        QCOMPARE(world.adapter->probes.size(), 2);
        world.adapter->probes.at(1)->answerWith(singleMediaAnswer(QStringLiteral("newernewer1")));
        const BatchDraftSessionSnapshot afterSecond = waitTask(std::move(second));
        world.adapter->probes.at(0)->answerWith(playlistAnswer(QStringLiteral("older")));
        const BatchDraftSessionSnapshot afterFirst = waitTask(std::move(first));
        QCOMPARE(afterFirst.entries, afterSecond.entries);
        QCOMPARE(std::get<BatchDirectMediaEntry>(session->snapshot().entries.first()).canonicalMediaId,
                 QStringLiteral("newernewer1"));
        QCOMPARE(statusOf(session->snapshot(), id), BatchDraftEntryStatus::directReady);
    }

    // Removing an entry does not cancel its open probe. The probe is still answered, and its task
    // ends with an ordinary snapshot instead of an error.
    void a_probe_of_a_removed_entry_changes_nothing()
    {
        DraftSessionWorld world;
        const auto session = world.session();
        const BatchDraftSessionSnapshot opened = session->open(draftSessionLines(2));
        auto probing = session->probeEntry(entryIdAt(opened, 0));
        QVERIFY(session->remove(entryIdAt(opened, 0)));
        QVERIFY(!session->remove(entryIdAt(opened, 0)));
        QVERIFY(world.answer(draftSessionLine(1), singleMediaAnswer(QStringLiteral("aaaaaaaaaaa"))));
        const BatchDraftSessionSnapshot after = waitTask(std::move(probing));
        QCOMPARE(after.entries.size(), 1);
        QCOMPARE(entryIdAt(after, 0), entryIdAt(opened, 1));
        // Checks that the late answer did not bring back a state for the removed id, which
        // statusOf could not show.
        QVERIFY(!after.entryStates.contains(entryIdAt(opened, 0)));
        QCOMPARE(statusOf(after, entryIdAt(opened, 1)), BatchDraftEntryStatus::pending);
    }

    // Lines already in the draft are skipped and counted, but they still use up entry numbers: two
    // opened and two skipped lines take 1 to 4, so the next new line becomes batch-entry-5.
    void added_lines_skip_what_the_draft_holds()
    {
        DraftSessionWorld world;
        const auto session = world.session();
        session->open(draftSessionLines(2));
        BatchDraftSessionSnapshot s = session->addInputs(draftSessionLines(2));
        QCOMPARE(s.entries.size(), 2);
        QCOMPARE(s.skippedInputCount, 2);
        s = session->addInputs({draftSessionLine(9)});
        QCOMPARE(entryIdAt(s, 2), QStringLiteral("batch-entry-5"));
        QVERIFY(s.isDirty);
        QCOMPARE(statusOf(s, QStringLiteral("batch-entry-5")), BatchDraftEntryStatus::pending);

        // A blank input throws and leaves the draft as it was. It takes no number either, since
        // the line added afterwards is batch-entry-6.
        QVERIFY_THROWS_EXCEPTION(BatchDraftRoutingException, session->addInputs({QStringLiteral("  ")}));
        QCOMPARE(session->snapshot().entries.size(), 3);
        QCOMPARE(entryIdAt(session->addInputs({draftSessionLine(10)}), 3), QStringLiteral("batch-entry-6"));
    }

    // The number in each row picks a case in the test body, and the expected text has to match the
    // exception message exactly.
    void misuse_is_refused_data()
    {
        QTest::addColumn<int>("misuse");
        QTest::addColumn<QString>("message");

        QTest::newRow("not opened") << 0 << "Batch Draft session has not been opened.";
        QTest::newRow("empty selection") << 1 << "batch_source_child_selection_empty:batch-entry-1";
        QTest::newRow("blank preset") << 2 << "Invalid argument (defaultPresetJson): must not be blank";
        QTest::newRow("preset of an unselected item")
            << 3 << "Invalid argument (requestedPresetByItem): Only selected media may carry an item preset.";
        QTest::newRow("selection on a media entry") << 4 << "batch_source_entry_not_found:batch-entry-2";
        QTest::newRow("organisation before a selection") << 5 << "batch_source_entry_not_resolved:batch-entry-1";
        QTest::newRow("probing a selected source") << 6 << "batch_source_selection_must_be_cleared:batch-entry-1";
        QTest::newRow("unknown entry") << 7 << "batch_draft_entry_not_found:nope";
    }
    void misuse_is_refused()
    {
        QFETCH(int, misuse);
        QFETCH(QString, message);
        DraftSessionWorld world;
        const auto session = world.session();
        // This case has to run before open is called, because it checks the refusal on a session
        // that was not opened.
        if (misuse == 0) {
            QCOMPARE(sessionMisuse([&] { session->addInputs({draftSessionLine(1)}); }), message);
            return;
        }
        // The order of these lines fixes the ids used below: the playlist becomes batch-entry-1, a
        // source, and the watch link becomes batch-entry-2, a media entry.
        session->open({QStringLiteral("https://www.youtube.com/playlist?list=PLx"),
                       QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")});
        const QString source = QStringLiteral("batch-entry-1");
        // The defaults describe a selection on the playlist without item presets, so each case
        // passes only the argument that makes the call invalid. An empty id falls back to the
        // playlist.
        const auto pick = [&](QList<SourceSelectedEntry> selection, QString preset,
                              QList<std::pair<SourceSelectionKey, QString>> presets = {}, QString id = {}) {
            session->resolveSourceSelection(id.isEmpty() ? source : id, preset, {}, SourceInputScope::defaultScope,
                                            selection, resolvedListing(), presets);
        };
        const QString got = sessionMisuse([&] {
            switch (misuse) {
            case 1: pick({}, QStringLiteral("{}")); break;
            case 2: pick(picks({"a"}), QStringLiteral(" ")); break;
            // Only a is selected while the preset names b, so the preset has no selected item to
            // belong to.
            case 3: pick(picks({"a"}), QStringLiteral("{}"), {{{VideoPlatform::youtube, "b"}, "{}"}}); break;
            case 4: pick(picks({"a"}), QStringLiteral("{}"), {}, QStringLiteral("batch-entry-2")); break;
            case 5: session->updateSourceOrganization(source, {}); break;
            // The first call is valid and stores a selection. It is the probe afterwards that must
            // be refused, because the selection has to be cleared first.
            case 6:
                pick(picks({"a"}), QStringLiteral("{}"));
                waitTask(session->probeEntry(source));
                break;
            case 7: waitTask(session->probeEntry(QStringLiteral("nope"))); break;
            }
        });
        QCOMPARE(got, message);
    }

    // The listing is passed in together with the selection, so the source can be resolved without
    // being probed first.
    void a_selection_is_stored_and_organised()
    {
        DraftSessionWorld world;
        const auto session = world.session();
        const QString source = entryIdAt(session->open({QStringLiteral("https://www.youtube.com/playlist?list=PLx")}), 0);
        session->resolveSourceSelection(source, QStringLiteral("{\"p\":1}"), {QStringLiteral("/lib"), {}, {}},
                                        SourceInputScope::videos, picks({"a", "b", "a"}), resolvedListing(),
                                        {{{VideoPlatform::youtube, "b"}, "{\"p\":2}"}});
        BatchDraftSessionSnapshot s = session->snapshot();
        QCOMPARE(statusOf(s, source), BatchDraftEntryStatus::selected);
        // The picks a, b, a hold one duplicate, so two items remain.
        QCOMPARE(s.selectedItemCount, 2);
        // This reference points into s, which is assigned anew further down, so it may be read
        // only before that.
        const auto& resolution = *std::get<BatchSourceEntry>(s.entries.first()).resolution;
        QVERIFY(resolution.scope == SourceInputScope::videos);
        QCOMPARE(resolution.presetFor({VideoPlatform::youtube, "b"}), QStringLiteral("{\"p\":2}"));

        // Changing the organisation replaces the folder settings alone, and the two selected items
        // must still be there afterwards.
        session->updateSourceOrganization(source, {QStringLiteral("/other"), QStringLiteral("Folder"), {}});
        s = session->snapshot();
        QCOMPARE(std::get<BatchSourceEntry>(s.entries.first()).resolution->organization.requestedCollectionName,
                 QStringLiteral("Folder"));
        QCOMPARE(std::get<BatchSourceEntry>(s.entries.first()).resolution->selection.size(), 2);
    }

    // The captured session is independent of the live one: removing, adding and closing afterwards
    // must not show in it.
    void a_captured_draft_keeps_what_it_was_given()
    {
        DraftSessionWorld world;
        const auto session = world.session();
        const QString source =
            entryIdAt(session->open({QStringLiteral("https://www.youtube.com/playlist?list=PLx"), draftSessionLine(2)}), 0);
        session->resolveSourceSelection(source, QStringLiteral("{}"), {}, SourceInputScope::defaultScope, picks({"a"}),
                                        resolvedListing());
        const auto captured = session->captureForAcceptance();
        session->remove(source);
        session->addInputs({draftSessionLine(3)});

        const BatchDraftSessionSnapshot copy = captured->snapshot();
        QCOMPARE(copy.entries.size(), 2);
        QVERIFY(!copy.isDirty);
        QCOMPARE(statusOf(copy, source), BatchDraftEntryStatus::selected);
        const BatchAcceptancePlan plan = captured->buildAcceptancePlan(
            QStringLiteral("batch"), QStringLiteral("{}"), {}, {{source, {QStringLiteral("e"), QStringLiteral("s")}}},
            QStringLiteral("Batch"));
        // The single pick under the playlist is the one accepted item. The second line was not
        // probed and adds nothing.
        QCOMPARE(plan.acceptedItemCount(), 1);
        session->close();
        QVERIFY(captured->isOpen());
    }

    // The preview hook settles the entry without the adapter, and the playlist is listed only when
    // a selection is about to be made. The fetch returns no preview data, which must not keep the
    // entry from being prepared.
    void a_previewed_playlist_loads_its_listing_when_picked()
    {
        DraftSessionWorld world;
        const auto preview = std::make_shared<YouTubeBatchPreview>(
            [](QString) -> QCoro::Task<std::optional<VideoPreview>> { co_return std::nullopt; });
        // The hook captures the shared pointer by value, so the preview object lives as long as
        // the session holds the hook.
        const auto session =
            world.session([preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
        const QString link = QStringLiteral("https://youtu.be/dQw4w9WgXcQ?list=PLabc&index=3");
        const QString id = entryIdAt(session->open({link}), 0);
        const BatchDraftSessionSnapshot previewed = waitTask(session->probeEntry(id));
        QCOMPARE(statusOf(previewed, id), BatchDraftEntryStatus::requiresSelection);
        QVERIFY(world.adapter->probes.isEmpty());
        // The link names a video as well as a list, and one item already counts as selected
        // although the entry still waits for a selection.
        QCOMPARE(previewed.selectedItemCount, 1);

        auto loading = session->loadPlaylistForSelection(id);
        // The short link is rewritten to a full watch address for the listing, with the list and
        // index parameters kept. The answer below reaches the probe only if this text matches
        // exactly.
        const QString listingUrl = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLabc&index=3");
        QVERIFY(world.answer(listingUrl, playlistAnswer(QStringLiteral("mix"))));
        const BatchSourceEntry loaded = waitTask(std::move(loading));
        QVERIFY(!loaded.needsSelection);
        QCOMPARE(loaded.browseResult->title, QStringLiteral("mix"));
        // Loading the listing must not lose the video the link pointed to, which stays with the
        // source entry as its direct twin.
        QCOMPARE(loaded.directTwin->canonicalMediaId, QStringLiteral("dQw4w9WgXcQ"));
        // The returned entry must equal the one stored in the session. The repeated call below
        // gets no answer from the test, so it can finish only if it starts no new listing.
        QCOMPARE(std::get<BatchSourceEntry>(session->snapshot().entries.first()), loaded);

        // Loaded once, it is returned as it stands.
        QCOMPARE(waitTask(session->loadPlaylistForSelection(id)), loaded);
    }

    // Unlike a probe whose entry has gone, which returns a snapshot quietly, a listing load that
    // outlives its session ends in an error, as its caller is waiting for an entry that no longer
    // exists.
    void a_listing_that_returns_after_close_is_stale()
    {
        DraftSessionWorld world;
        // The fetch function is left empty, and the entry must still be prepared so that its
        // listing can be loaded.
        const auto preview = std::make_shared<YouTubeBatchPreview>(YouTubeBatchPreview::FetchPreview{});
        const auto session =
            world.session([preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
        const QString id = entryIdAt(session->open({QStringLiteral("https://youtu.be/dQw4w9WgXcQ?list=PLabc")}), 0);
        waitTask(session->probeEntry(id));
        auto loading = session->loadPlaylistForSelection(id);
        // The single probe belongs to the listing load, since the preview step before it did not
        // use the adapter.
        QCOMPARE(world.adapter->probes.size(), 1);
        session->close();
        world.adapter->probes.first()->answerWith(playlistAnswer(QStringLiteral("late")));
        QCOMPARE(sessionMisuse([&] { waitTask(std::move(loading)); }), QStringLiteral("batch_source_selection_stale"));
    }
};

// Both this class and HeldSourceProbe carry Q_OBJECT inside a source file, so the moc output has
// to be included below for their signals and slots to be defined.
KORVEL_TEST_CLASS(BatchDraftSessionTest);
#include "tst_batch_draft_session.moc"
