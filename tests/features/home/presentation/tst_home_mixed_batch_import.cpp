#include "features/executions/domain/launch_at_login_notice.h"
#include "features/home/presentation/home_mixed_batch_import.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/url_intake/domain/batch_import_service.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/url_intake/domain/url_classifier_service.h"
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
    auto factory = std::make_shared<SourceProbeCoordinatorFactory>(
        [](const QString& input) { return UrlClassifierService().classifySource(input); }, SourceBrowseAdapters{});
    const auto preview = std::make_shared<YouTubeBatchPreview>(YouTubeBatchPreview::FetchPreview{});
    auto session = BatchDraftSessionControllerImpl::create(
        BatchDraftRoutingService([](const QString& text) { return UrlClassifierService().classifySource(text); }),
        factory, [preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
    session->open({QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), QStringLiteral("https://youtu.be/abcdefghijk")});
    waitTask(session->probeAll({}));
    return session->captureForAcceptance();
}

MixedBatchDownloadSubmission homeMixedSubmission()
{
    MixedBatchDownloadSubmission submission;
    submission.draft = previewedHomeDraft();
    submission.destinationPath = QStringLiteral("/media/batch");
    submission.usesComputerFolder = true;
    return submission;
}

// Lists every source at once as a playlist of two videos.
class ListingAdapterForHome final : public SourceBrowseAdapter {
public:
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
    QList<BatchAcceptancePlan> plans;

    QCoro::Task<QList<SourceExecutionAcceptanceResult>> acceptDurableSourceBatch(BatchAcceptancePlan plan) override
    {
        plans << plan;
        QList<SourceExecutionAcceptanceResult> stored;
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
        co_return {};
    }
};

class KeptDraft final : public BatchImportDraft {
public:
    void keep(const QString&) override {}
};

class NoLaunchAtLogin final : public LaunchAtLoginNotice {
public:
    QCoro::Task<bool> enabled() override { co_return false; }
    void openStartupSettings() override {}
};

class NoClipboard final : public ClipboardTextSource {
public:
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
    QCoro::Task<bool> ensureRootConfirmed() override { co_return true; }
    QCoro::Task<QString> destination() override { co_return QStringLiteral("/library/Root"); }
};

HomeMixedBatchImport::Deps importDeps(QObject* owner, std::shared_ptr<MixedBatchStore> store)
{
    HomeMixedBatchImport::Deps deps{.owner = Lifetime(owner)};
    deps.prompter =
        std::make_shared<HomeScreenPrompter>(std::make_shared<FixedSnackBarHost>(), std::make_shared<NoClipboard>());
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
        const QList<BatchAcceptancePlan>& plans = store->plans;
        const MixedBatchAcceptance acceptance(HomeMixedBatchImport::acceptancePorts(importDeps(this, store)));
        const MixedBatchAcceptanceResult result = waitTask(acceptance.acceptMixedBatchDraft(homeMixedSubmission()));

        QVERIFY(result.accepted);
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans.first().acceptances.size(), 1);
        const SourceExecutionAcceptance& manual = plans.first().acceptances.first();
        QCOMPARE(manual.items.size(), 2);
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
        ports.library = std::make_shared<RootLibrary>();
        const auto acceptance = std::make_shared<const MixedBatchAcceptance>(ports);

        QList<int> skippedAsked;
        MixedBatchImportDialogModel::Deps d;
        d.createDraft = []() -> QCoro::Task<std::shared_ptr<BatchDraftSessionController>> {
            auto factory = std::make_shared<SourceProbeCoordinatorFactory>(
                [](const QString& input) { return UrlClassifierService().classifySource(input); },
                SourceBrowseAdapters{std::make_shared<ListingAdapterForHome>()});
            const auto preview = std::make_shared<YouTubeBatchPreview>(YouTubeBatchPreview::FetchPreview{});
            co_return BatchDraftSessionControllerImpl::create(
                BatchDraftRoutingService([](const QString& text) { return UrlClassifierService().classifySource(text); }),
                factory, [preview](BatchDraftEntry entry) { return preview->prepare(std::move(entry)); });
        };
        d.parseUrls = [](const QString& text) { return BatchImportService::parseUrls(text); };
        d.libraryDestination = []() -> QCoro::Task<QString> { co_return QStringLiteral("/library/Root"); };
        d.onAccept = [acceptance](MixedBatchDownloadSubmission submission) {
            return acceptance->acceptMixedBatchDraft(std::move(submission));
        };
        d.onDraftTextChanged = [](const QString&) {};
        d.showError = [](const QString& message) { QFAIL(qPrintable(message)); };
        d.confirmSkipped = [&skippedAsked](QStringList, int count) -> QCoro::Task<bool> {
            skippedAsked << count;
            co_return true;
        };
        MixedBatchImportDialogModel model(std::move(d),
                                          QStringLiteral("https://youtu.be/dQw4w9WgXcQ\n"
                                                         "https://www.youtube.com/watch?v=abcdefghijk\n"
                                                         "https://www.youtube.com/playlist?list=PLabcdef"),
                                          FormatPresetExtended{});
        model.begin();
        QTRY_VERIFY(model.snapshot() && !model.busy());
        const BatchDraftSessionSnapshot& s = *model.snapshot();
        QCOMPARE(s.entries.size(), 3);
        QCOMPARE(s.entryStates.value(QStringLiteral("batch-entry-1")).status, BatchDraftEntryStatus::directReady);
        QCOMPARE(s.entryStates.value(QStringLiteral("batch-entry-3")).status, BatchDraftEntryStatus::requiresSelection);
        QVERIFY(model.startEnabled());

        waitTask(model.runStart());
        QCOMPARE(skippedAsked, QList<int>{1});
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans.first().acceptedItemCount(), 2);
        QCOMPARE(plans.first().acceptances.first().organization.destinationPath, QStringLiteral("/library/Root"));
        QVERIFY(!model.draft()->isOpen());
    }

    void a_failing_store_fails_the_start_and_the_draft_stays()
    {
        const MixedBatchAcceptance acceptance(
            HomeMixedBatchImport::acceptancePorts(importDeps(this, std::make_shared<FailingStore>())));
        const MixedBatchDownloadSubmission submission = homeMixedSubmission();
        const MixedBatchAcceptanceResult result = waitTask(acceptance.acceptMixedBatchDraft(submission));
        QVERIFY(!result.accepted);
        QVERIFY(submission.draft->isOpen());
        QCOMPARE(submission.draft->snapshot().selectedItemCount, 2);
    }
};

KORVEL_TEST_CLASS(HomeMixedBatchImportTest);
#include "tst_home_mixed_batch_import.moc"
