#include "features/home/presentation/home_mixed_batch_import.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/url_intake/domain/url_classifier_service.h"
#include "features/url_intake/presentation/batch_draft_session_controller_impl.h"
#include "features/url_intake/presentation/youtube_batch_preview.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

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

} // namespace

class HomeMixedBatchImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void start_hands_the_whole_plan_to_the_durable_store()
    {
        QList<BatchAcceptancePlan> plans;
        HomeMixedBatchImport::Deps deps;
        deps.mounted = [] { return true; };
        deps.acceptDurableSourceBatch = [&plans](BatchAcceptancePlan plan)
            -> QCoro::Task<QList<SourceExecutionAcceptanceResult>> {
            plans << plan;
            QList<SourceExecutionAcceptanceResult> stored;
            for (const auto& acceptance : plan.acceptances)
                stored.append({acceptance.executionId, false});
            co_return stored;
        };
        const MixedBatchAcceptance acceptance(HomeMixedBatchImport::acceptancePorts(deps));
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

    void without_a_bound_store_the_start_fails_and_the_draft_stays()
    {
        HomeMixedBatchImport::Deps deps;
        deps.mounted = [] { return true; };
        const MixedBatchAcceptance acceptance(HomeMixedBatchImport::acceptancePorts(deps));
        const MixedBatchDownloadSubmission submission = homeMixedSubmission();
        const MixedBatchAcceptanceResult result = waitTask(acceptance.acceptMixedBatchDraft(submission));
        QVERIFY(!result.accepted);
        QVERIFY(submission.draft->isOpen());
        QCOMPARE(submission.draft->snapshot().selectedItemCount, 2);
    }
};

KORVEL_TEST_CLASS(HomeMixedBatchImportTest);
#include "tst_home_mixed_batch_import.moc"
