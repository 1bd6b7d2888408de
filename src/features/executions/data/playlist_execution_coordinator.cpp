/*
 * Moves a playlist execution forward one step at a time, with its progress kept in the repository.
 * A step passes the work gate, lists the items if that is still to do, organises, checks the
 * in-flight limit, claims one item, prepares it and settles the result. The session is read again
 * after the long waits, because the user may have paused or cancelled meanwhile. Item state,
 * preview and link writes carry the claim's owner and attempt ids, so they are tied to the claim
 * they were made under. Queued downloads are linked first and only then brought in line with the
 * session's current intent.
 */
#include "features/executions/data/playlist_execution_coordinator.h"

#include "core/errors/app_exception.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/json.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/playlists/domain/youtube_watch_url.h"

#include <QUuid>
#include <algorithm>

namespace korvel {

namespace {

using PreparedItemState = PlaylistExecutionItemState;
using MaterializationOutcome = PlaylistMaterializationOutcome;
using Step = SourcePreparationStepOutcome;
using SteeringIntent = PlaylistExecutionControlIntent;

QString newPreparationUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// What the listing stored of an entry, each part trimmed and none when blank.
struct ListedItemMetadata {
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> thumbnail;
};

// Blank text becomes none so that callers can fall back on another source: "  Song " gives "Song",
// and "   " gives none.
std::optional<QString> notBlankPreviewText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// All or nothing on type: one member that is present but not a string, JSON null included,
// discards the others too. {"title":"A"} keeps its title, while {"title":"A","author":5} yields
// nothing. An absent or blank member is merely none and spoils nothing.
ListedItemMetadata listedItemMetadata(const std::optional<QString>& json)
{
    if (!json || json->isEmpty())
        return {};
    const Json object = parseJsonLenient(json->toUtf8());
    if (!object.is_object())
        return {};
    const auto member = [&object](const char* key, bool& wellFormed) -> std::optional<QString> {
        const auto found = object.find(key);
        if (found == object.end())
            return std::nullopt;
        if (!found->is_string()) {
            wellFormed = false;
            return std::nullopt;
        }
        return notBlankPreviewText(jsonString(*found));
    };
    bool wellFormed = true;
    ListedItemMetadata metadata{member("title", wellFormed), member("author", wellFormed),
                                member("thumbnail", wellFormed)};
    return wellFormed ? metadata : ListedItemMetadata{};
}

// The state an outcome that ends an item's preparation leaves it in.
PlaylistExecutionItemState settledItemStateOf(PlaylistMaterializationOutcome outcome)
{
    switch (outcome) {
    case MaterializationOutcome::awaitingChoice:
        return PreparedItemState::awaitingChoice;
    case MaterializationOutcome::skipped:
        return PreparedItemState::skipped;
    case MaterializationOutcome::failed:
        return PreparedItemState::failed;
    // Queued, deferred and paused would land here as well, but settleItem returns on those before
    // it asks, so only cancelled arrives.
    default:
        return PreparedItemState::cancelled;
    }
}

// A session that no longer exists counts as ended. A false answer therefore also proves that the
// optional holds a value, and callers dereference it on that ground.
bool isEndedSession(const std::optional<PlaylistExecutionSession>& session)
{
    return !session || isTerminal(session->state);
}

// The item as the listing and the accepted selection stored it, with
// YouTube's largest still standing in for a missing thumbnail.
VideoPreview storedPreviewOf(const PlaylistExecutionItem& item)
{
    const ListedItemMetadata listed = listedItemMetadata(item.flatMetadataJson);
    VideoPreview preview;
    preview.rawUrl = item.canonicalUrl;
    preview.platform = PlatformDetector::detectPlatform(item.canonicalUrl);
    preview.urlType = UrlType::video;
    preview.itemId = item.videoId;
    // The fallback is decided per field: the listing's text wins, and the item's own column fills
    // only the gaps. The item's text is not trimmed here; prepareClaimedItem does that before
    // storing it.
    preview.title = listed.title ? listed.title : item.title;
    preview.uploader = listed.author ? listed.author : item.author;
    preview.thumbnailUrl = listed.thumbnail ? listed.thumbnail : item.thumbnail;
    // An id that starts with "url:" is kept out of the thumbnail address, so such an item without
    // a stored thumbnail stays without one.
    if (!preview.thumbnailUrl && preview.platform == VideoPlatform::youtube
        && !item.videoId.startsWith(QStringLiteral("url:")))
        preview.thumbnailUrl = youtubeMaxResolutionThumbnailUrl(item.videoId);
    return preview;
}

} // namespace

// Runs inside the constructor's initialiser list, so a missing part throws before a coordinator
// exists. The work gate is left unchecked because gateClosed accepts a null one.
PlaylistExecutionCoordinator::Deps PlaylistExecutionCoordinator::checked(Deps deps)
{
    constexpr const char* owner = "PlaylistExecutionCoordinator";
    deps.repository = requiredPort(std::move(deps.repository), owner, "repository");
    deps.listings = requiredPort(std::move(deps.listings), owner, "listings");
    deps.downloads = requiredPort(std::move(deps.downloads), owner, "downloads side");
    return deps;
}

// The owner id is new for each coordinator, so claims taken by an earlier one, even in the same
// process, do not carry this one's id.
PlaylistExecutionCoordinator::PlaylistExecutionCoordinator(Deps deps)
    : m_deps(checked(std::move(deps)))
    , m_runtimeOwnerId(QStringLiteral("playlist-") + newPreparationUuid())
{
}

// A limit of 0 or less becomes 1, so a bad setting cannot block every step, and 250 becomes 100.
int PlaylistExecutionCoordinator::clampInFlightLimit(int limit)
{
    return std::clamp(limit, 1, 100);
}

// Without a gate the work is always admitted; with one, any of the three conditions closes it.
bool PlaylistExecutionCoordinator::gateClosed() const
{
    const ProcessWorkAdmissionGate* gate = m_deps.workGate.get();
    return gate && (gate->installLeaseHeld() || gate->quitLeaseHeld() || gate->updateRequired());
}

// Blocked is returned where something must change before more can be done: the gate, a pause, a
// failed organisation or a full in-flight limit. Drained means that this execution offers no
// further step as it stands, and moreWork that the caller may call again at once.
QCoro::Task<SourcePreparationStepOutcome> PlaylistExecutionCoordinator::prepareOne(QString executionId)
{
    // The step writes claims that must be settled, so it finishes even when
    // its owner lets go meanwhile.
    const std::shared_ptr<PlaylistExecutionCoordinator> self = shared_from_this();
    const std::shared_ptr<PlaylistExecutionRepository> repository = m_deps.repository;
    if (gateClosed())
        co_return Step::blocked;
    auto reading = repository->getSession(executionId);
    std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    // A session already waiting for a choice is drained here. The awaitingChoice outcome is kept
    // for the step whose item led to the wait, so repeated calls do not announce it again.
    if (isEndedSession(session) || session->state == PlaylistExecutionState::awaitingChoice)
        co_return Step::drained;
    if (session->controlIntent == SteeringIntent::pause)
        co_return Step::blocked;

    if (session->state == PlaylistExecutionState::enumerating) {
        // Obtained outside the try block on purpose of the outcome: an error here escapes with the
        // session still enumerating, so a later step can list again, whereas an error inside the
        // block is recorded through failEnumeration.
        auto obtaining = m_deps.listings->enumerator();
        const std::shared_ptr<const PlaylistExecutionEnumerator> enumerator = co_await std::move(obtaining);
        std::optional<QString> failure;
        bool stored = false;
        try {
            auto listing = enumerator->enumerate(*session);
            const PlaylistEnumerationResult enumerated = co_await std::move(listing);
            auto writing = repository->materializeItems(executionId, enumerated.seeds, enumerated.warningCount);
            stored = co_await std::move(writing);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        // The error text is carried out of the handler because C++ does not allow co_await inside
        // a catch block.
        if (failure) {
            auto failing = repository->failEnumeration(executionId, *failure);
            co_await std::move(failing);
            co_return Step::drained;
        }
        // A false answer from the store ends the step without recording a failure.
        if (!stored)
            co_return Step::drained;
        auto rereading = repository->getSession(executionId);
        session = co_await std::move(rereading);
        if (isEndedSession(session))
            co_return Step::drained;
    }

    // An active session is not set back to preparing; every other state that gets this far is.
    if (session->state != PlaylistExecutionState::active) {
        auto opening = repository->updateSessionState(executionId, PlaylistExecutionState::preparing);
        co_await std::move(opening);
    }
    auto organizing = m_deps.downloads->prepareOrganization(*session);
    const bool organized = co_await std::move(organizing);
    if (!organized)
        co_return Step::blocked;

    // Organising can take long and records its result on the session, so the copy held until now
    // is stale. The fresh one is what the item is prepared with.
    auto afterOrganizing = repository->getSession(executionId);
    session = co_await std::move(afterOrganizing);
    if (isEndedSession(session))
        co_return Step::drained;

    // The limit is read anew in every step. With a limit of 3, three items in flight block the
    // step and two let one more be claimed. The gate is asked again because it may have closed
    // during the waits above, and after the claim it would be too late to stop without settling
    // the item.
    const int limit = clampInFlightLimit(m_deps.downloads->inFlightLimit());
    auto counting = repository->countMaterializedInFlight(executionId);
    const qint64 inFlight = co_await std::move(counting);
    if (inFlight >= limit || gateClosed())
        co_return Step::blocked;

    // Each claim gets a UUID of its own beside the shared owner id, so two claims by the same
    // coordinator can still be told apart.
    auto claiming = repository->claimNextForPreparation(executionId, newPreparationUuid(), m_runtimeOwnerId);
    const std::optional<PlaylistExecutionItem> claimed = co_await std::move(claiming);
    if (!claimed) {
        auto finalizing = repository->finalizePreparation(executionId);
        co_await std::move(finalizing);
        co_return Step::drained;
    }

    auto preparing = prepareItem(*claimed, *session);
    co_await std::move(preparing);
    // Finalising comes before the session is read again, so the state judged below already
    // reflects this item.
    auto finalizing = repository->finalizePreparation(executionId);
    co_await std::move(finalizing);
    auto afterItem = repository->getSession(executionId);
    session = co_await std::move(afterItem);
    if (!session)
        co_return Step::drained;
    // Pause is tested before the state, so a session with a pause intent reports blocked whatever
    // state it is in.
    if (session->controlIntent == SteeringIntent::pause)
        co_return Step::blocked;
    if (session->state == PlaylistExecutionState::awaitingChoice)
        co_return Step::awaitingChoice;
    if (isTerminal(session->state))
        co_return Step::drained;
    // Counted again because the item may or may not have become a download. With a limit of 3 and
    // two in flight before, a queued item makes three and blocks, while a skipped one leaves two
    // and asks for more work.
    auto recounting = repository->countMaterializedInFlight(executionId);
    const qint64 nowInFlight = co_await std::move(recounting);
    if (nowInFlight < limit)
        co_return Step::moreWork;
    auto settling = repository->finalizePreparation(executionId);
    co_await std::move(settling);
    co_return Step::blocked;
}

// Turns any exception from the claimed item into a failed state with its text, so one bad item
// does not end the execution's step. The state is written after the handler, and an error from
// that write does escape.
QCoro::Task<> PlaylistExecutionCoordinator::prepareItem(PlaylistExecutionItem item, PlaylistExecutionSession session)
{
    std::optional<QString> failure;
    try {
        // The item is copied, not moved, because the failure path below needs its claim ids.
        auto steps = prepareClaimedItem(item, std::move(session));
        co_await std::move(steps);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure) {
        auto failing = setItemState(item, PreparedItemState::failed, failure);
        co_await std::move(failing);
    }
}

// Works in an order that makes a download only as the last resort: store the preview, look at the
// session once more, then materialise. The session is read again afterwards, since its end decides
// which of the two settle methods takes the result.
QCoro::Task<> PlaylistExecutionCoordinator::prepareClaimedItem(PlaylistExecutionItem item,
                                                               PlaylistExecutionSession session)
{
    const std::shared_ptr<PlaylistExecutionRepository> repository = m_deps.repository;
    const VideoPreview preview = storedPreviewOf(item);
    auto storing = repository->updatePreview(item.executionId, item.videoId, notBlankPreviewText(preview.title),
                                             notBlankPreviewText(preview.thumbnailUrl),
                                             notBlankPreviewText(preview.uploader),
                                             item.runtimeOwnerId, item.runtimeAttemptId);
    // The write names the claim's owner and attempt. When it answers false, the item is left alone
    // from here on.
    if (!co_await std::move(storing))
        co_return;

    // The materialiser sees the preview as stored.
    auto rereading = repository->getItemsPage(item.executionId, 1, item.position);
    const QList<PlaylistExecutionItem> page = co_await std::move(rereading);
    PlaylistExecutionItem stored = item;
    // The page is fetched by position, so the id is compared before its row is trusted to be this
    // item. Otherwise the claimed copy stands in.
    if (!page.isEmpty() && page.first().videoId == item.videoId)
        stored = page.first();

    auto checking = repository->getSession(item.executionId);
    const std::optional<PlaylistExecutionSession> current = co_await std::move(checking);
    // Last look before a download is created: an ended execution cancels the item, and a paused
    // one hands it back, both with nothing to undo.
    if (isEndedSession(current)) {
        auto cancelling = setItemState(item, PreparedItemState::cancelled);
        co_await std::move(cancelling);
        co_return;
    }
    if (current->controlIntent == SteeringIntent::pause) {
        auto deferring = repository->deferPausedPreparation(item);
        co_await std::move(deferring);
        co_return;
    }

    auto materializing = m_deps.downloads->materialize(std::move(session), stored, preview);
    const PlaylistMaterializationResult result = co_await std::move(materializing);
    auto afterMaterializing = repository->getSession(item.executionId);
    const std::optional<PlaylistExecutionSession> after = co_await std::move(afterMaterializing);
    // The session may have ended while the item was materialised. Downloads made in that time must
    // be cancelled, not linked as running work. Both branches pass the claimed item, whose ids
    // identify this attempt, and not the copy read from the page.
    if (isEndedSession(after)) {
        auto settling = settleEndedExecutionItem(item, result);
        co_await std::move(settling);
        co_return;
    }
    auto settling = settleItem(item, result);
    co_await std::move(settling);
}

QCoro::Task<> PlaylistExecutionCoordinator::settleItem(PlaylistExecutionItem item, PlaylistMaterializationResult result)
{
    const std::shared_ptr<PlaylistExecutionRepository> repository = m_deps.repository;
    switch (result.outcome) {
    case MaterializationOutcome::queued: {
        const QList<qint64> ids = result.linkedDownloadIds();
        // Queued without any download id leaves nothing to link or follow, so the item fails
        // instead of waiting on a download that cannot be found.
        if (ids.isEmpty()) {
            auto failing = setItemState(item, PreparedItemState::failed, QStringLiteral("download_row_not_found_after_start"));
            co_await std::move(failing);
            co_return;
        }
        auto linking = repository->linkDownloads(ids, item.executionId, item.runtimeAttemptId, item.runtimeOwnerId,
                                                 item.videoId);
        if (co_await std::move(linking)) {
            // A pause or cancel may have arrived before the link existed, so the new downloads are
            // checked against the session's intent now.
            auto steering = reconcileLinkedControl(item.executionId, ids);
            co_await std::move(steering);
        } else {
            // Another claim holds the item now: the new downloads belong to nothing.
            auto cancelling = cancelDownloads(item.executionId, ids);
            co_await std::move(cancelling);
        }
        co_return;
    }
    case MaterializationOutcome::deferred:
        // The materialiser handed the item back to live watch itself.
        co_return;
    case MaterializationOutcome::paused: {
        auto deferring = repository->deferPausedPreparation(item);
        co_await std::move(deferring);
        co_return;
    }
    case MaterializationOutcome::awaitingChoice:
    case MaterializationOutcome::skipped:
    case MaterializationOutcome::failed:
    case MaterializationOutcome::cancelled:
        break;
    }
    std::optional<QString> error;
    // Only a failure stores an error text, with a fixed one when the result brings none; the other
    // outcomes pass no error.
    if (result.outcome == MaterializationOutcome::failed)
        error = result.errorMessage.value_or(QStringLiteral("download_preparation_failed"));
    auto settling = setItemState(item, settledItemStateOf(result.outcome), error);
    co_await std::move(settling);
}

// Settles an item whose execution ended while it was being materialised. Without queued downloads
// it is simply cancelled; with them, they are linked, then cancelled, and the item's state follows
// from how that went.
QCoro::Task<> PlaylistExecutionCoordinator::settleEndedExecutionItem(PlaylistExecutionItem item,
                                                                     PlaylistMaterializationResult result)
{
    const QList<qint64> ids = result.outcome == MaterializationOutcome::queued ? result.linkedDownloadIds() : QList<qint64>{};
    if (ids.isEmpty()) {
        auto cancelling = setItemState(item, PreparedItemState::cancelled);
        co_await std::move(cancelling);
        co_return;
    }
    // Linked with the claim kept, so the item still answers to this attempt
    // whichever way the cancel goes.
    auto linking = m_deps.repository->linkDownloads(ids, item.executionId, item.runtimeAttemptId, item.runtimeOwnerId,
                                                    item.videoId, false);
    const bool linked = co_await std::move(linking);
    // The cancel runs even when linking failed, since the downloads exist either way. Only the
    // item's state is then left untouched, as the claim did not accept the link.
    auto cancelling = cancelDownloads(item.executionId, ids);
    const bool allCancelled = co_await std::move(cancelling);
    if (!linked)
        co_return;
    // A download that refused stays linked to a running item.
    auto settling = allCancelled ? setItemState(item, PreparedItemState::cancelled) : setItemState(item, std::nullopt);
    co_await std::move(settling);
}

// Every state change goes through here so that it carries the claim's owner and attempt. Callers
// in this class wait for the write but do not use its answer.
QCoro::Task<bool> PlaylistExecutionCoordinator::setItemState(const PlaylistExecutionItem& item,
                                                             std::optional<PlaylistExecutionItemState> state,
                                                             std::optional<QString> errorMessage)
{
    return m_deps.repository->updateItemState(item.executionId, item.videoId, state, std::move(errorMessage),
                                              item.runtimeOwnerId, item.runtimeAttemptId);
}

// Repeats until the intent it acted on is still the session's intent afterwards. Say downloads 7
// and 8 are told to pause, 7 does and 8 refuses, and the user resumes meanwhile: the second
// reading sees run, so the next round resumes 7 alone, and the refusal of 8 is dropped with the
// outdated round.
QCoro::Task<> PlaylistExecutionCoordinator::reconcileLinkedControl(QString executionId, QList<qint64> downloadIds)
{
    const std::shared_ptr<PlaylistExecutionRepository> repository = m_deps.repository;
    // Kept across rounds, so that a resume reaches only downloads this call paused itself.
    QList<qint64> pausedHere;
    for (;;) {
        auto reading = repository->getSession(executionId);
        const std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
        // Tested before the terminal check, which could otherwise return for a cancelled session
        // with its downloads still running.
        if (!session || session->state == PlaylistExecutionState::cancelled || session->controlIntent == SteeringIntent::cancel) {
            auto cancelling = cancelDownloads(executionId, downloadIds);
            co_await std::move(cancelling);
            co_return;
        }
        if (isTerminal(session->state))
            co_return;
        const SteeringIntent actedOn = session->controlIntent;
        // With nothing paused by this call, a run intent has nothing to undo.
        if (actedOn == SteeringIntent::run && pausedHere.isEmpty())
            co_return;
        qint64 successes = 0;
        QList<qint64> refused;
        const QList<qint64> targets = actedOn == SteeringIntent::pause ? downloadIds : pausedHere;
        for (const qint64 id : targets) {
            auto commanding = actedOn == SteeringIntent::pause ? m_deps.downloads->pause(id) : m_deps.downloads->resume(id);
            const std::optional<bool> answer = co_await std::move(commanding);
            // An empty answer counts as a refusal, just like false.
            if (answer == true) {
                ++successes;
                if (actedOn == SteeringIntent::pause && !pausedHere.contains(id))
                    pausedHere << id;
            } else {
                refused << id;
            }
        }
        auto rereading = repository->getSession(executionId);
        const std::optional<PlaylistExecutionSession> after = co_await std::move(rereading);
        // The intent changed or the session went while commands were being sent, so this round's
        // result is outdated. The loop starts over, and a missing session leads to the cancel
        // branch there.
        if (!after || after->controlIntent != actedOn || after->state == PlaylistExecutionState::cancelled)
            continue;
        if (!refused.isEmpty()) {
            auto recording = repository->recordLinkedControlRefusals(executionId, actedOn, refused, successes);
            co_await std::move(recording);
        }
        co_return;
    }
}

// Tries every id even after a refusal and answers true only when none refused, which includes an
// empty list. For 4, 5 and 6 with 5 refusing, two successes and the refused id 5 are recorded and
// the answer is false.
QCoro::Task<bool> PlaylistExecutionCoordinator::cancelDownloads(QString executionId, QList<qint64> downloadIds)
{
    const std::shared_ptr<PlaylistExecutionRepository> repository = m_deps.repository;
    qint64 successes = 0;
    QList<qint64> refused;
    for (const qint64 id : downloadIds) {
        auto cancelling = m_deps.downloads->cancel(id);
        if (co_await std::move(cancelling))
            ++successes;
        else
            refused << id;
    }
    if (refused.isEmpty())
        co_return true;
    auto retaining = repository->retainRefusedCancellation(executionId, refused, successes);
    co_await std::move(retaining);
    co_return false;
}

} // namespace korvel
