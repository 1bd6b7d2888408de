/*
 * Follows a mixed batch of links from a draft session to the durable store, using the acceptance
 * ports that the home screen builds. Two tests hand a finished submission straight to the
 * acceptance, once with a store that records plans and once with one that throws. The other runs
 * the import dialog's model from pasted text to the start, with its questions and pickers answered
 * by one stub. The recorded plans and the state of the draft afterwards show what was accepted.
 * Links are classified by the real service, while listings come from a local adapter.
 */
#include "features/command_bar/presentation/mixed_batch_destinations.h"
#include "features/command_bar/presentation/mixed_batch_draft_source.h"
#include "features/command_bar/presentation/mixed_batch_preset_editor.h"
#include "features/command_bar/presentation/mixed_batch_questions.h"
#include "features/command_bar/presentation/mixed_batch_start.h"
#include "features/executions/domain/launch_at_login_notice.h"
#include "features/home/presentation/home_mixed_batch_import.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/presentation/no_home_dialogs.h"
#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/url_intake/presentation/batch_draft_session_controller_impl.h"
#include "features/url_intake/presentation/recording_notices.h"
#include "features/url_intake/presentation/youtube_batch_preview.h"
#include "support/fixed_snack_bar_host.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// A draft of two YouTube links, both filled from their video ids.
std::shared_ptr<BatchDraftSessionController> previewedHomeDraft()
{
    // No browse adapters are given, since both links are single videos and need no listing.
    auto factory = std::make_shared<SourceProbeCoordinatorFactory>(
        [](const QString& input) { return UrlClassifierService().classifySource(input); }, SourceBrowseAdapters{});
    // The preview gets an empty fetch function, so the entries are prepared without asking a
    // server.
    const auto preview = std::make_shared<YouTubeBatchPreview>(YouTubeBatchPreview::FetchPreview{});
    auto session = BatchDraftSessionControllerImpl::create(
        BatchDraftRoutingService([](const QString& text) { return UrlClassifierService().classifySource(text); }),
        factory, [preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
    session->open({QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), QStringLiteral("https://youtu.be/abcdefghijk")});
    // The probe has to finish before the capture; it is what makes the two entries ready to be
    // accepted.
    waitTask(session->probeAll({}));
    return session->captureForAcceptance();
}

MixedBatchDownloadSubmission homeMixedSubmission()
{
    MixedBatchDownloadSubmission submission;
    submission.draft = previewedHomeDraft();
    submission.destinationPath = QStringLiteral("/media/batch");
    // Set together with the path, so the batch goes to that folder and not to a library
    // destination.
    submission.usesComputerFolder = true;
    return submission;
}

// Lists every source at once as a playlist of two videos.
class ListingAdapterForHome final : public SourceBrowseAdapter {
public:
    // Accepts every hint with some input, so a link that needs a listing finds its adapter here.
    bool supports(const SourceInputHint& hint) const override { return !hint.rawInput.isEmpty(); }
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override
    {
        SourceBrowseResult listing;
        listing.platform = VideoPlatform::youtube;
        listing.kind = SourceKind::fixedCollection;
        listing.sourceUrl = request.hint.rawInput;
        listing.title = QStringLiteral("Listing");
        co_return Result<SourceBrowseResult>::success(listing);
    }
};

// Stores every plan it is handed, each execution as new.
class RecordingStore final : public MixedBatchStore {
public:
    // Holds a copy of each plan in order of arrival, so its size is the number of store calls.
    QList<BatchAcceptancePlan> plans;

    QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptDurableSourceBatch(BatchAcceptancePlan plan) override
    {
        plans << plan;
        QList<SourceExecutionAcceptanceResult> stored;
        // One result per acceptance, in the plan's order and with the same execution id, so the
        // caller can match them up.
        for (const auto& acceptance : plan.acceptances)
            stored.append({acceptance.executionId, false});
        co_return stored;
    }
};

// A store whose transaction fails.
class FailingStore final : public MixedBatchStore {
public:
    QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptDurableSourceBatch(BatchAcceptancePlan) override
    {
        throw std::runtime_error("The store is not writable");
        // This statement is not reached, but it makes the function a coroutine. Without it the
        // exception would leave the call itself instead of being carried by the task to whoever
        // awaits it.
        co_return {};
    }
};

class KeptDraft final : public BatchImportDraft {
public:
    // The text is dropped, as these tests look at the draft session and not at the saved text.
    void keep(const QString&) override {}
};

class NoLaunchAtLogin final : public LaunchAtLoginNotice {
public:
    QCoro::Task<bool> enabled() override { co_return false; }
    void openStartupSettings() override {}
};

class NoClipboard final : public ClipboardTextSource {
public:
    // The clipboard is empty for these tests, so nothing from the machine's own clipboard can get
    // into them.
    QCoro::Task<std::optional<QString>> readText() override { co_return std::nullopt; }
};

class PlainField final : public UrlFieldText {
public:
    QString text() const override { return m_text; }
    void setText(const QString& text) override { m_text = text; }

private:
    QString m_text;
};

// A library whose destination is the root itself.
class RootLibrary final : public MixedBatchLibrary {
public:
    // The root counts as confirmed at once, so a start is not held up by a question about it.
    QCoro::Task<bool> ensureRootConfirmed() override { co_return true; }
    // The dialog test looks for this very path in the stored plan to see that the destination came
    // from the library.
    QCoro::Task<QString> destination() override { co_return QStringLiteral("/library/Root"); }
};

// The dialog's draft over the listing adapter, as the home intake builds it.
class ListingDrafts final : public MixedBatchDraftSource {
public:
    // Returns a session that is not opened yet. The dialog's model opens it with its own text,
    // unlike previewedHomeDraft, which hands out a session already opened and probed.
    QCoro::Task<std::shared_ptr<BatchDraftSessionController>> createDraft() override
    {
        auto factory = std::make_shared<SourceProbeCoordinatorFactory>(
            [](const QString& input) { return UrlClassifierService().classifySource(input); },
            SourceBrowseAdapters{std::make_shared<ListingAdapterForHome>()});
        const auto preview = std::make_shared<YouTubeBatchPreview>(YouTubeBatchPreview::FetchPreview{});
        co_return BatchDraftSessionControllerImpl::create(
            BatchDraftRoutingService([](const QString& text) { return UrlClassifierService().classifySource(text); }),
            factory, [preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
    }
};

class AcceptanceStart final : public MixedBatchStart {
public:
    explicit AcceptanceStart(MixedBatchAcceptance::Ports ports) : m_acceptance(std::move(ports)) {}
    QCoro::Task<MixedBatchAcceptanceResult> accept(MixedBatchDownloadSubmission submission) override
    {
        // The task is passed on without being awaited here, so this object and its acceptance have
        // to live until the task is done.
        return m_acceptance.acceptMixedBatchDraft(std::move(submission));
    }

private:
    MixedBatchAcceptance m_acceptance;
};

// An error toast fails the test.
class FailingOnErrors final : public StartNotices {
public:
    // Outside a test function QFAIL records the failure and returns from this method alone. The
    // code that raised the toast goes on, and the test is still reported as failed.
    void toast(ToastKind, const QString& key, const Arguments&) override { QFAIL(qPrintable(key)); }
};

// Notes the skipped-links question and starts anyway; nothing else is asked,
// picked or edited.
class StartingDialogParts final : public MixedBatchQuestions,
                                  public MixedBatchDestinations,
                                  public MixedBatchSourcePicker,
                                  public MixedBatchPresetEditor {
public:
    // Holds the count from each question, so it shows both how often it was asked and with which
    // number.
    QList<int> skippedAsked;

    QCoro::Task<bool> confirmSkipped(QStringList, int count) override
    {
        skippedAsked << count;
        // Answers yes, which lets the start go on with the entries that are ready.
        co_return true;
    }
    QCoro::Task<bool> confirmDiscard(int) override { co_return false; }
    QCoro::Task<bool> confirmCustomDestination() override { co_return false; }
    QCoro::Task<std::optional<QString>> askName(QString, QString) override { co_return std::nullopt; }
    // No choice is made here and no folder is picked below, so the destination stays the one the
    // library gives.
    QCoro::Task<std::optional<LibraryDestinationChoice>> choose(bool) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickFolder(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<> commitDefaultCollection(std::optional<QString>) override { co_return; }
    QString defaultLabel() const override { return {}; }
    // Returns without calling the accept callback, so a playlist opened for picking would stay
    // unselected.
    QCoro::Task<> open(SourceBrowseDownloadSubmission, Accept) override { co_return; }
    QCoro::Task<std::optional<FormatPresetExtended>> editOptions(FormatPresetExtended) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<FormatPresetExtended>> editAdvancedOptions(FormatPresetExtended) override
    {
        co_return std::nullopt;
    }
};

// The owner bounds the lifetime of the work done with these ports; the tests pass themselves,
// which outlive each run.
HomeMixedBatchImport::Deps importDeps(QObject* owner, std::shared_ptr<MixedBatchStore> store)
{
    HomeMixedBatchImport::Deps deps{.owner = Lifetime(owner)};
    // The prompter has no clipboard text and no dialogs behind it, so a start cannot stop to wait
    // for a user.
    deps.prompter =
        std::make_shared<HomeScreenPrompter>(std::make_shared<FixedSnackBarHost>(), std::make_shared<NoClipboard>(),
                                             std::make_shared<NoHomeDialogs>());
    deps.draft = std::make_shared<KeptDraft>();
    deps.store = std::move(store);
    deps.launchAtLogin = std::make_shared<NoLaunchAtLogin>();
    deps.field = std::make_shared<PlainField>();
    deps.notices = std::make_shared<RecordingNotices>();
    return deps;
}

} // namespace

class HomeMixedBatchImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void start_hands_the_whole_plan_to_the_durable_store()
    {
        const auto store = std::make_shared<RecordingStore>();
        // Refers to the list inside the store, which the local shared pointer keeps alive until
        // the test ends.
        const QList<BatchAcceptancePlan>& plans = store->plans;
        const MixedBatchAcceptance acceptance(HomeMixedBatchImport::acceptancePorts(importDeps(this, store)));
        const MixedBatchAcceptanceResult result = waitTask(acceptance.acceptMixedBatchDraft(homeMixedSubmission()));

        QVERIFY(result.accepted);
        QCOMPARE(plans.size(), 1);
        // Both direct links end up in one acceptance with two items, not in one acceptance each.
        QCOMPARE(plans.first().acceptances.size(), 1);
        const SourceExecutionAcceptance& manual = plans.first().acceptances.first();
        QCOMPARE(manual.items.size(), 2);
        // The media id is taken from the short link's path, and the order of the links is kept.
        QCOMPARE(manual.items.first().canonicalMediaId, QStringLiteral("dQw4w9WgXcQ"));
        QCOMPARE(manual.organization.destinationPath, QStringLiteral("/media/batch"));
        QVERIFY(!manual.batchSubmissionId->isEmpty());
        QVERIFY(!manual.title.isEmpty());
    }

    void the_dialog_starts_a_real_draft_through_the_batch_flow()
    {
        const auto store = std::make_shared<RecordingStore>();
        const QList<BatchAcceptancePlan>& plans = store->plans;
        MixedBatchAcceptance::Ports ports = HomeMixedBatchImport::acceptancePorts(importDeps(this, store));
        // Replaced before the ports are used below, so the dialog and the acceptance share one
        // library and agree on the destination.
        ports.library = std::make_shared<RootLibrary>();
        const auto parts = std::make_shared<StartingDialogParts>();
        const QList<int>& skippedAsked = parts->skippedAsked;
        MixedBatchImportDialogModel::Ports d;
        d.drafts = std::make_shared<ListingDrafts>();
        d.library = ports.library;
        // The ports are copied here, so a change made to them after this line would not reach the
        // start.
        d.start = std::make_shared<AcceptanceStart>(ports);
        d.text = std::make_shared<KeptDraft>();
        d.notices = std::make_shared<FailingOnErrors>();
        // One object fills four roles, so a question asked through one of them is noted in the
        // same place.
        d.questions = parts;
        d.destinations = parts;
        d.picker = parts;
        d.presetEditor = parts;
        MixedBatchImportDialogModel model(std::move(d),
                                          QStringLiteral("https://youtu.be/dQw4w9WgXcQ\n"
                                                         "https://www.youtube.com/watch?v=abcdefghijk\n"
                                                         "https://www.youtube.com/playlist?list=PLabcdef"),
                                          FormatPresetExtended{});
        model.begin();
        // The draft is created and probed asynchronously. There is no snapshot at first, and the
        // entry states are final only once the model is no longer busy.
        QTRY_VERIFY(model.snapshot() && !model.busy());
        // This reference is read before the start, which closes the draft and may change what the
        // model holds.
        const BatchDraftSessionSnapshot& s = *model.snapshot();
        QCOMPARE(s.entries.size(), 3);
        // Entry ids count from 1 in the order of the lines, so 1 is the first video and 3 is the
        // playlist.
        QCOMPARE(s.entryStates.value(QStringLiteral("batch-entry-1")).status, BatchDraftEntryStatus::directReady);
        QCOMPARE(s.entryStates.value(QStringLiteral("batch-entry-3")).status, BatchDraftEntryStatus::requiresSelection);
        // The playlist still waits for a selection, but two ready videos are enough to allow the
        // start.
        QVERIFY(model.startEnabled());

        waitTask(model.runStart());
        // The question comes once and names one link, the playlist without a selection.
        QCOMPARE(skippedAsked, QList<int>{1});
        QCOMPARE(plans.size(), 1);
        // Three entries less the skipped playlist leave the two videos.
        QCOMPARE(plans.first().acceptedItemCount(), 2);
        QCOMPARE(plans.first().acceptances.first().organization.destinationPath, QStringLiteral("/library/Root"));
        // An accepted start closes the draft, while the failing store below leaves it open.
        QVERIFY(!model.draft()->isOpen());
    }

    void a_failing_store_fails_the_start_and_the_draft_stays()
    {
        const MixedBatchAcceptance acceptance(
            HomeMixedBatchImport::acceptancePorts(importDeps(this, std::make_shared<FailingStore>())));
        // Kept in a variable because the acceptance takes its own copy. Both copies point to the
        // same draft session, so the checks below see what the attempt did to it.
        const MixedBatchDownloadSubmission submission = homeMixedSubmission();
        const MixedBatchAcceptanceResult result = waitTask(acceptance.acceptMixedBatchDraft(submission));
        // The store's exception arrives as a result that is not accepted; it does not come out of
        // waitTask.
        QVERIFY(!result.accepted);
        QVERIFY(submission.draft->isOpen());
        // Both videos are still selected, so the same draft could be started again.
        QCOMPARE(submission.draft->snapshot().selectedItemCount, 2);
    }
};

KORVEL_TEST_CLASS(HomeMixedBatchImportTest);
#include "tst_home_mixed_batch_import.moc"
