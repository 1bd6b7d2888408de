/*
 * Turns an open batch draft into stored executions. runMixedBatchAcceptance checks the draft, has
 * the Library Root confirmed where the rules ask for it, settles the destination, gives each
 * execution key its ids and lets acceptBatchPlan hand the finished plan to the store in one call.
 * The coroutines work on their own copies of the ports and share the draft, which can change or
 * close during a wait and is therefore read again after the confirmation. The URL field is emptied
 * only after the store has accepted.
 */
#include "features/url_intake/presentation/mixed_batch_acceptance.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/json.h"
#include "core/utils/required_port.h"
#include "features/executions/domain/batch_acceptance_planner.h"
#include "features/executions/domain/launch_at_login_notice.h"
#include "features/executions/domain/mixed_batch_store.h"
#include "features/url_intake/domain/batch_draft_session.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/download_submission/domain/intake_texts.h"
#include "features/url_intake/domain/mixed_batch_library.h"
#include "features/download_submission/domain/start_notices.h"
#include "features/url_intake/presentation/intake_prompter.h"

#include <QUuid>
#include <chrono>

namespace korvel {
namespace R = MixedBatchAcceptanceRules;

namespace {

// The snack bar holds a prompt for its own time; this asks for the same.
constexpr std::chrono::milliseconds kPromptDuration{6000};

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

StartNotices::Arguments countArguments(qsizetype count)
{
    return {{QStringLiteral("count"), QString::number(count)}};
}

QString mixedBatchPresetJson(const FormatPresetExtended& preset)
{
    return toQString(preset.toJson().dump());
}

// One live watch among the acceptances is enough.
bool planAsksToWatchLive(const BatchAcceptancePlan& plan)
{
    return std::any_of(plan.acceptances.cbegin(), plan.acceptances.cend(), [](const SourceExecutionAcceptance& a) {
        return a.requestedAction == SourceExecutionRequestedAction::watchLive;
    });
}

// The library destination as it stands now, given to every selected source of the draft.
QCoro::Task<QString> refreshLibraryDestination(MixedBatchAcceptance::Ports p,
                                               std::shared_ptr<BatchDraftSessionController> draft)
{
    auto resolving = p.library->destination();
    const QString destination = co_await std::move(resolving);
    for (const auto& entry : draft->snapshot().entries) {
        const auto* source = std::get_if<BatchSourceEntry>(&entry);
        // A source without a resolution or without picks gets no execution of its own (see
        // executionKeys), so its organization is left alone.
        if (!source || !source->resolution || source->resolution->selection.isEmpty())
            continue;
        const SourceExecutionOrganizationRequest& old = source->resolution->organization;
        // Only the destination is replaced; the collection and player playlist names the source
        // asked for are carried over.
        draft->updateSourceOrganization(source->id,
                                        {destination, old.requestedCollectionName, old.requestedPlayerPlaylistName});
    }
    co_return destination;
}

// Stores the draft's plan as one batch of executions and tells the person.
QCoro::Task<> acceptBatchPlan(MixedBatchAcceptance::Ports p, std::shared_ptr<BatchDraftSessionController> draft,
                              QString presetJson, QString destination,
                              QList<std::pair<QString, BatchExecutionIdentity>> identities)
{
    // Nothing is caught here: an exception from building the plan or from the store travels to
    // caught() in runMixedBatchAcceptance, which logs it and refuses.
    const BatchAcceptancePlan plan =
        draft->buildAcceptancePlan(newId(), presetJson, SourceExecutionOrganizationRequest{destination, {}, {}},
                                   identities, p.texts->translate(QStringLiteral("homeBatchDownload.title")));
    auto accepting = p.store->acceptDurableSourceBatch(plan);
    const QList<SourceExecutionAcceptanceResult> results = co_await std::move(accepting);
    const bool watchLive = planAsksToWatchLive(plan);
    bool launchesAtLogin = false;
    // The login setting matters only to a live watch, so it is not read for other batches.
    if (watchLive) {
        auto reading = p.launchAtLogin->enabled();
        launchesAtLogin = co_await std::move(reading);
    }
    // The batch is already stored at this point. A home screen that is gone only means nothing is
    // shown, and the acceptance still counts as a success.
    if (!p.owner)
        co_return;
    p.field->setText(QString());
    if (watchLive && !launchesAtLogin) {
        // This prompt takes the place of the summary toast. The action holds its own shared
        // pointer to the notice, since the button can be pressed after this coroutine has ended.
        p.prompter->actionToast(
            ToastKind::prompt, QStringLiteral("floatingCapture.liveWatchNeedsRunning"),
            {{QStringLiteral("appName"), p.appName}}, QStringLiteral("floatingCapture.openSettings"),
            [notice = p.launchAtLogin] { notice->openStartupSettings(); }, kPromptDuration);
    } else {
        // The two counts are worded separately and then placed into one sentence. Five items
        // stored as two executions give an "items" text for 5 and a "groups" text for 2.
        const QString items = p.texts->format(QStringLiteral("mixedBatch.addedItems"),
                                              countArguments(plan.acceptedItemCount()));
        const QString groups =
            p.texts->format(QStringLiteral("mixedBatch.addedGroups"), countArguments(results.size()));
        p.notices->toast(ToastKind::success, QStringLiteral("mixedBatch.addedItemsInGroups"),
                         {{QStringLiteral("items"), items}, {QStringLiteral("groups"), groups}});
    }
}

QCoro::Task<MixedBatchAcceptanceResult> runMixedBatchAcceptance(MixedBatchAcceptance::Ports p,
                                                                MixedBatchDownloadSubmission submission)
{
    const MixedBatchAcceptanceResult refused{false};
    const std::shared_ptr<BatchDraftSessionController> draft = submission.draft;
    if (!p.owner || !draft)
        co_return refused;
    const BatchDraftSessionSnapshot opening = draft->snapshot();
    // Refused without a toast, as nothing has been tried yet.
    if (!opening.canAccept || opening.selectedItemCount == 0)
        co_return refused;

    const QString presetJson = mixedBatchPresetJson(submission.preset);
    // The predicate ignores the preset's JSON, because the brand's switch gives the same answer
    // for each preset. With the switch off, only a source that wants a library folder leads to the
    // confirmation below.
    const R::LibraryRootNeeds needs = R::libraryRootNeeds(
        opening, presetJson, [needsRoot = p.requiresLibraryRoot](const QString&) { return needsRoot; });
    if (needs.libraryFolderRequested || needs.presetNeedsLibraryRoot) {
        auto confirming = p.library->ensureRootConfirmed();
        const bool confirmed = co_await std::move(confirming);
        if (!confirmed)
            co_return refused;
    }
    // The confirmation may have taken a while: the screen can be gone or the dialog closed by now.
    if (!p.owner || !draft->isOpen())
        co_return refused;
    // A source that wants a library folder cannot be combined with a computer folder as the
    // batch's destination.
    if (needs.libraryFolderRequested && submission.usesComputerFolder) {
        p.notices->toast(ToastKind::error, QStringLiteral("mixedBatch.libraryFolderNeedsLibraryRoot"));
        co_return refused;
    }

    QString destination = submission.destinationPath;
    if (!submission.usesComputerFolder) {
        // caught() turns an exception into a value, so a failed refresh ends in a toast and a
        // refusal before anything is stored.
        const Caught<QString> refreshed = co_await caught(refreshLibraryDestination(p, draft));
        if (refreshed.isFailure()) {
            appLogger().error(QStringLiteral("[Mixed batch] Destination refresh failed"),
                              LogError(refreshed.exceptionOrNull()));
            p.notices->toast(ToastKind::error, QStringLiteral("mixedBatch.invalidDestination"));
            co_return refused;
        }
        destination = refreshed.dataOrThrow();
    }

    QList<std::pair<QString, BatchExecutionIdentity>> identities;
    // Reads a fresh snapshot, not `opening`, because the draft may have changed during the waits.
    // Each key is paired with two new ids.
    for (const QString& key : R::executionKeys(draft->snapshot()))
        identities.append({key, BatchExecutionIdentity{newId(), newId()}});

    auto accepting = acceptBatchPlan(p, draft, presetJson, destination, identities);
    const Caught<void> accepted = co_await caught(std::move(accepting));
    if (accepted.isSuccess())
        co_return MixedBatchAcceptanceResult{true};
    appLogger().error(QStringLiteral("[Mixed batch] Atomic acceptance failed"), LogError(accepted.exceptionOrNull()));
    // The failure is logged in any case; only the toast depends on the home screen still being
    // there.
    if (p.owner)
        p.notices->toast(ToastKind::error, QStringLiteral("mixedBatch.startFailedDraftPreserved"));
    co_return refused;
}

} // namespace

MixedBatchAcceptance::MixedBatchAcceptance(Ports ports) : m_ports(std::move(ports))
{
    constexpr const char* owner = "MixedBatchAcceptance";
    // Checked in this order, so the exception names the first port that is unset. The lifetime,
    // the brand's switch and the app name are not checked.
    requiredPort(m_ports.library, owner, "MixedBatchLibrary");
    requiredPort(m_ports.store, owner, "MixedBatchStore");
    requiredPort(m_ports.launchAtLogin, owner, "LaunchAtLoginNotice");
    requiredPort(m_ports.field, owner, "UrlFieldText");
    requiredPort(m_ports.notices, owner, "StartNotices");
    requiredPort(m_ports.prompter, owner, "IntakePrompter");
    requiredPort(m_ports.texts, owner, "IntakeTexts");
}

QCoro::Task<MixedBatchAcceptanceResult>
MixedBatchAcceptance::acceptMixedBatchDraft(MixedBatchDownloadSubmission submission) const
{
    // Passes a copy of the ports, so a running acceptance does not need this object to outlive it.
    return runMixedBatchAcceptance(m_ports, std::move(submission));
}

namespace MixedBatchAcceptanceRules {

// An entry counts if it is startable as it stands or in its acceptance form, the shape in which it
// would be stored. Both are tested because a source can end up as direct media, which takes the
// submission's preset instead of the source's own.
LibraryRootNeeds libraryRootNeeds(const BatchDraftSessionSnapshot& snapshot, const QString& submissionPresetJson,
                                  const std::function<bool(const QString& presetJson)>& presetNeedsLibraryRoot)
{
    LibraryRootNeeds needs;
    for (const auto& entry : snapshot.entries) {
        const BatchDraftEntry form = BatchDraftRules::acceptanceForm(entry);
        const bool startable = BatchDraftRules::isStartable(entry);
        if (!startable && !BatchDraftRules::isStartable(form))
            continue;
        const auto* source = std::get_if<BatchSourceEntry>(&entry);
        if (source && startable)
            needs.libraryFolderRequested |= source->resolution->organization.wantsLibraryFolder();
        if (std::holds_alternative<BatchDirectMediaEntry>(form)) {
            needs.presetNeedsLibraryRoot |= presetNeedsLibraryRoot(submissionPresetJson);
            continue;
        }
        // Direct media has left the loop above, so this relies on the entry being a source with a
        // resolution.
        const BatchSourceResolution& resolution = *source->resolution;
        for (const auto& item : resolution.selection) {
            // A pick's own preset goes before the source's default. With picks a and b and a
            // preset for a only, the predicate is asked about a's preset and then about the
            // default.
            const QString json = resolution.presetFor(item.key).value_or(resolution.defaultPresetJson);
            needs.presetNeedsLibraryRoot |= presetNeedsLibraryRoot(json);
        }
    }
    return needs;
}

// A direct link, a source s1 with picks and a source s2 with neither picks nor a direct selection
// give the manual key followed by s1.
QStringList executionKeys(const BatchDraftSessionSnapshot& snapshot)
{
    QStringList keys;
    bool manual = false;
    for (const auto& entry : snapshot.entries) {
        if (const auto* source = std::get_if<BatchSourceEntry>(&entry)) {
            manual |= source->directSelection().has_value();
            if (source->resolution && !source->resolution->selection.isEmpty())
                keys << source->id;
        } else {
            manual = true;
        }
    }
    // Added once after the loop, so any number of direct items share one manual batch, and its key
    // comes first wherever they stood in the draft.
    if (manual)
        keys.prepend(BatchAcceptancePlanner::kManualBatchKey);
    return keys;
}

} // namespace MixedBatchAcceptanceRules
} // namespace korvel
