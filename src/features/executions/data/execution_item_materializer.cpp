/*
 * Takes one execution item to an answer: queued, skipped, deferred, paused, cancelled, failed or
 * awaiting a choice. The organisation is ensured first, and the session it returns replaces the
 * one passed in for everything that follows. The item then restarts a deferred live download,
 * starts as a TikTok post, or is extracted, planned and started through the submitter, whose
 * decision settleStart turns into the answer. Single starts also pass through PendingHeroChoices,
 * keyed by execution id: a start without a match leaves its extraction there and a later run picks
 * it up. Execution state is read again just before the start, because the user can act during the
 * extraction.
 */
#include "features/executions/data/execution_item_materializer.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/services/preset_quality_matcher.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/domain/execution_item_rules.h"
#include "features/executions/domain/extracted_execution_item.h"
#include "features/extraction/domain/usecases/leased_extraction.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/download_submission/domain/download_submitter.h"
#include "features/library/domain/home_library_services.h"
#include "features/download_submission/domain/preset_download_config.h"
#include "features/download_submission/domain/quality_choice.h"

#include <stdexcept>

namespace korvel {

namespace {

using Outcome = PlaylistMaterializationOutcome;

const QString kTikTok = QStringLiteral("tiktok");
const QString kIsLive = QStringLiteral("is_live");

PlaylistMaterializationResult answerOf(Outcome outcome) {
    PlaylistMaterializationResult result;
    result.outcome = outcome;
    return result;
}

// The caller passes the organised session, since resolvedCollectionId may be filled in by the
// organisation step.
PlaylistMaterializationSession materializationSessionOf(const PlaylistExecutionSession& session) {
    PlaylistMaterializationSession out;
    out.id = session.id;
    out.title = session.title;
    out.downloadGroupId = session.downloadGroupId();
    out.createFolder = session.createFolder;
    out.resolvedCollectionId = session.resolvedCollectionId;
    out.destinationPath = session.destinationPath;
    out.defaultPresetJson = session.defaultPresetJson;
    return out;
}

// The extraction request of one item; the extraction adds the cookies.
ExtractionRequest extractionRequestOf(const QString& url, const PlaylistExecutionItem& item,
                                      const VideoPreview& preview, const ProxyRouteSnapshot& route,
                                      const SettingsState& settings, bool article) {
    ExtractionRequest request;
    request.url = url;
    request.engine = settings.downloadEngine;
    request.proxyUrl = route.proxyUrl;
    // The item's own title and thumbnail win; the preview stands in for whichever of them the item
    // lacks.
    request.sourcePageTitle = item.title ? item.title : preview.title;
    request.sourcePageThumbnail = item.thumbnail ? item.thumbnail : preview.thumbnailUrl;
    // For an article, url is the page and not the item's media, so the item's canonical URL goes
    // along to say which of the page's media is wanted.
    if (article)
        request.preferredResolvedMediaUrl = item.canonicalUrl;
    return request;
}

// The road's start of an extracted item, filed into the execution's group and library organisation.
ExtractedItemStart startOf(const QString& url, const ExtractedExecutionItem& extracted,
                           std::optional<BatchDownloadPlan> plan, const PlaylistExecutionSession& session,
                           const PlaylistExecutionItem& item, const ProxyRouteSnapshot& route,
                           const SettingsState& settings) {
    ExtractedItemStart start;
    start.url = url;
    start.info = extracted.info;
    // Still a result that may hold an error. In that case presetPlan gave no plan, and the start
    // carries the error along instead of throwing here.
    start.preset = extracted.preset;
    start.plan = std::move(plan);
    start.placement = PlaylistPlacement{session.downloadGroupId(), item.position, session.title};
    start.route = route;
    start.settings = settings;
    // With createFolder the collection was itself made under the destination, so the path is left
    // out and the collection id places the download. Without it the session's destination path is
    // passed on as it stands.
    start.library = std::make_shared<LibraryOrganizationScope>(
        session.resolvedCollectionId, session.createFolder ? std::nullopt : session.destinationPath,
        std::nullopt, session.resolvedPlayerPlaylistId);
    // Items of one execution share this lease name, as it is the execution's id.
    start.vaultLease = session.id;
    return start;
}

} // namespace

ExecutionItemMaterializer::ExecutionItemMaterializer(Ports ports)
    : m_ports(std::move(ports)) {
    // These checks let the methods use the ports without testing them again. The library is left
    // out on purpose: settleProvisionalCollection copes with its absence.
    requiredPort(m_ports.submitter, "ExecutionItemMaterializer", "DownloadSubmitter");
    requiredPort(m_ports.extraction, "ExecutionItemMaterializer", "LeasedExtraction");
    requiredPort(m_ports.repository, "ExecutionItemMaterializer", "PlaylistExecutionRepository");
    requiredPort(m_ports.sourceRepository, "ExecutionItemMaterializer", "SourceExecutionRepository");
    requiredPort(m_ports.clock, "ExecutionItemMaterializer", "Clock");
    requiredPort(m_ports.heroChoices, "ExecutionItemMaterializer", "PendingHeroChoices");
    requiredPort(m_ports.organization, "ExecutionItemMaterializer", "ExecutionOrganization");
    requiredPort(m_ports.downloads, "ExecutionItemMaterializer", "ExecutionDownloads");
    if (!m_ports.engineLife)
        throw std::invalid_argument("ExecutionItemMaterializer needs the engine's lifetime");
}

// Dereferencing engineLife without a test relies on the constructor having refused an empty one.
bool ExecutionItemMaterializer::mounted() const {
    return *m_ports.engineLife && !m_ports.submitter->isShutDown();
}

DownloadSubmitter::ContinueTest ExecutionItemMaterializer::continueTest() const {
    return DownloadSubmitter::whileRunning(m_ports.submitter, *m_ports.engineLife);
}

QCoro::Task<PlaylistMaterializationResult> ExecutionItemMaterializer::materializePlaylistExecutionItem(
    PlaylistExecutionSession session, PlaylistExecutionItem item, VideoPreview preview) {
    // Keeps this object alive while the coroutine is suspended; it must therefore be owned by a
    // shared_ptr.
    const auto self = shared_from_this();
    if (!mounted())
        co_return PlaylistMaterializationResult::cancelled();
    // Comes before every branch, so that whatever starts below already has its collection and
    // player playlist. An error of the organisation leaves through this wait.
    auto organizing = m_ports.organization->ensurePlaylistExecutionOrganization(session);
    const PlaylistExecutionSession organized = co_await std::move(organizing);

    // A live item that already has a download gets that same download restarted. A live item
    // without one takes the ordinary road below.
    if (item.downloadId && item.liveStatus == kIsLive) {
        auto resuming = resumeDeferredLive(*item.downloadId);
        co_return co_await std::move(resuming);
    }

    const std::shared_ptr<DownloadSubmitter> submitter = m_ports.submitter;
    // Settings and route are copied once, so the extraction and the start agree even if the user
    // changes either in between.
    const SettingsState settings = submitter->currentSettings();
    const ProxyRouteSnapshot route = submitter->currentProxyRoute();
    // Either the execution or the single item may name the platform, so a TikTok item inside
    // another platform's execution also goes this way. It bypasses the extraction, the preset plan
    // and the pending choices below.
    if (organized.sourcePlatform == kTikTok || item.sourcePlatform == kTikTok) {
        auto materializing = submitter->startTikTokItem(
            MaterializedItem{.videoId = item.videoId,
                             .canonicalUrl = item.canonicalUrl,
                             .position = item.position,
                             .requestedPresetJson = item.requestedPresetJson},
            preview, route, materializationSessionOf(organized), settings);
        const PlaylistMaterializationResult tiktok = co_await std::move(materializing);
        // With any other outcome nothing was filed into the collection, so it keeps its
        // provisional mark.
        if (tiktok.outcome == Outcome::queued) {
            auto settling = settleProvisionalCollection(organized);
            co_await std::move(settling);
        }
        co_return tiktok;
    }

    const std::optional<QString> articlePage = ExecutionItemRules::structuredArticleSourcePageUrl(
        item.canonicalMediaId, item.canonicalUrl, item.rawUrl, item.sourcePlatform);
    // An item that belongs to an article page is extracted through that page, any other through
    // its own canonical URL.
    const QString extractionUrl = articlePage.value_or(item.canonicalUrl);
    const bool hero = organized.isHeroSingleRequest();
    // Asked for single starts only. An entry means that an earlier run has already extracted this
    // item, so the extraction is skipped.
    const std::optional<PendingHeroChoice> pending =
        hero ? m_ports.heroChoices->find(organized.id) : std::nullopt;

    VideoInfo extracted;
    if (pending) {
        extracted = pending->info;
    } else {
        // The extraction waits out the site's breaker; the engine's end or the road's gives up the wait.
        auto extracting = m_ports.extraction->extract(
            extractionRequestOf(extractionUrl, item, preview, route, settings, articlePage.has_value()),
            continueTest());
        const std::optional<Result<VideoInfo>> result = co_await std::move(extracting);
        // No result means that the wait was given up. The engine may also have ended while a
        // result was on its way; both count as cancelled, so the item is not marked as failed for
        // a shutdown.
        if (!result || !mounted())
            co_return PlaylistMaterializationResult::cancelled();
        if (result->isFailure())
            co_return PlaylistMaterializationResult::failed(
                AppExceptionX::readableMessage(result->exceptionOrNull(), submitter->translations()));
        extracted = *result->dataOrNull();
    }
    // A pending choice skips the check after the extraction, so on that path this is the first
    // look at the engine since the organisation.
    if (!mounted())
        co_return PlaylistMaterializationResult::cancelled();

    // The user may have paused or cancelled while the item was extracted.
    auto reading = m_ports.repository->getSession(organized.id);
    const std::optional<PlaylistExecutionSession> current = co_await std::move(reading);
    // An execution that has vanished counts as cancelled. The fresh row serves these two tests
    // alone; the start still works from organized.
    if (!current || isTerminal(current->state))
        co_return PlaylistMaterializationResult::cancelled();
    if (current->controlIntent == PlaylistExecutionControlIntent::pause)
        co_return answerOf(Outcome::paused);

    // The item's metadata, preset and plan; the road records the extraction before a broken preset throws.
    const ExtractedExecutionItem extractedItem = ExtractedExecutionItem::of(extracted, item, organized);
    // The plan stays empty in two cases: a single start for which no plan has been chosen yet, and
    // a playlist item whose preset could not be read. The start is made in both, and the road
    // decides.
    std::optional<BatchDownloadPlan> plan;
    if (hero && pending && pending->plan)
        plan = pending->plan;
    else if (!hero)
        plan = presetPlan(extractedItem);
    auto starting = submitter->startExtracted(
        startOf(extractionUrl, extractedItem, std::move(plan), organized, item, route, settings),
        continueTest());
    Result<BatchDownloadDecision> started = co_await std::move(starting);
    // An error of the start is thrown on to the caller here; the outcomes below are ordinary
    // decisions.
    const BatchDownloadDecision decision = std::move(started).dataOrThrow();
    if (decision.outcome != BatchDownloadOutcome::noMatch) {
        auto settling = settleStart(organized, decision);
        co_return co_await std::move(settling);
    }
    // A playlist item has nobody to ask, so no match is its failure. A single start goes on to
    // wait for the user.
    if (!hero)
        co_return PlaylistMaterializationResult::failed(
            QStringLiteral("playlist_preset_has_no_matching_format"));
    // Stored before the awaiting answer goes out, so the extraction is in place when the choice is
    // made. The plan is left empty, which sends the next run without a choice through the road
    // again.
    m_ports.heroChoices->put(organized.id, PendingHeroChoice{extractedItem.info, std::nullopt,
                                                             extractedItem.preset.dataOrThrow()});
    auto previewing = m_ports.repository->updatePreview(organized.id, item.videoId, extractedItem.info.title,
                                                        extractedItem.info.thumbnail, std::nullopt,
                                                        item.runtimeOwnerId, item.runtimeAttemptId);
    co_await std::move(previewing);
    co_return answerOf(Outcome::awaitingChoice);
}

// Tries two things in order. A successful restart answers queued with the same download id;
// otherwise the row is requeued with the current time and the item is deferred. Only when both are
// refused does the item fail.
QCoro::Task<PlaylistMaterializationResult> ExecutionItemMaterializer::resumeDeferredLive(qint64 downloadId) {
    const auto self = shared_from_this();
    auto resuming = m_ports.downloads->resumeDeferredLive(downloadId);
    if (co_await std::move(resuming))
        co_return PlaylistMaterializationResult::queued({downloadId});
    const Instant now = m_ports.clock->now();
    auto requeueing = m_ports.sourceRepository->requeueLiveStartupDeferred(downloadId, toUtcDateTime(now));
    if (co_await std::move(requeueing))
        co_return answerOf(Outcome::deferred);
    co_return PlaylistMaterializationResult::failed(QStringLiteral("live_download_resume_failed"));
}

// Linked downloads outweigh the outcome: skipped with no ids answers skipped, but skipped with id
// 7 linked answers queued with 7, because the execution then has a download to follow.
QCoro::Task<PlaylistMaterializationResult>
ExecutionItemMaterializer::settleStart(PlaylistExecutionSession session, BatchDownloadDecision decision) {
    const auto self = shared_from_this();
    const QList<qint64> linked = decision.linkedDownloadIds();
    if (decision.outcome != BatchDownloadOutcome::started && linked.isEmpty()) {
        if (decision.outcome == BatchDownloadOutcome::skipped)
            co_return PlaylistMaterializationResult::skipped();
        if (decision.outcome == BatchDownloadOutcome::cancelled)
            co_return PlaylistMaterializationResult::cancelled();
        co_return PlaylistMaterializationResult::failed(
            decision.failureMessage.value_or(QStringLiteral("download_start_failed")));
    }
    // The choice is used up now that the start has gone through. The returns above leave it in
    // place, so another try needs no new extraction.
    m_ports.heroChoices->remove(session.id);
    // Reached when the road reports a start but links no row. Without an id the execution could
    // not follow the download, so this is answered as a failure.
    if (linked.isEmpty())
        co_return PlaylistMaterializationResult::failed(QStringLiteral("download_row_not_found_after_start"));
    auto settling = settleProvisionalCollection(session);
    co_await std::move(settling);
    co_return PlaylistMaterializationResult::queued(linked);
}

// An empty return and a noMatch plan differ: the first says the preset itself could not be read,
// the second that it was read but nothing fits it.
std::optional<BatchDownloadPlan>
ExecutionItemMaterializer::presetPlan(const ExtractedExecutionItem& extracted) {
    const std::optional<FormatPresetExtended> preset = extracted.preset.dataOrNull();
    if (!preset)
        return std::nullopt;
    const VideoInfo& info = extracted.info;
    Quality quality;
    // The order of these cases matters. A gallery is settled before the saved-choice test, which
    // would otherwise get to answer noMatch for it, and the audio-only quality is used before the
    // matcher is asked.
    if (const std::optional<Quality> allImages = allImagesQuality(info)) {
        quality = *allImages;
    } else if (!canApplySavedChoice(info)) {
        return BatchDownloadPlan::of(BatchDownloadPlanOutcome::noMatch);
    } else if (extracted.audioOnlyQuality) {
        quality = *extracted.audioOnlyQuality;
    } else {
        const PresetMatchOutcome match =
            PresetQualityMatcher::match(info.availableQualities, *preset, info.sitePlatform());
        // A match without a quality is treated as no match, since the quality is dereferenced
        // below.
        if (match.kind != PresetMatchOutcome::Kind::matched || !match.quality) {
            appLogger().info(QStringLiteral("[Playlist] Preset \"") + preset->name +
                             QStringLiteral("\" could not auto-match ") + info.title +
                             QStringLiteral("; falling back to picker"));
            return BatchDownloadPlan::of(BatchDownloadPlanOutcome::noMatch);
        }
        quality = *match.quality;
    }
    DownloadConfig config = buildConfigFromPreset(*preset, quality);
    // Set after the preset has filled the config, so it holds whatever the preset says.
    config.requireProcessTreeContainment = true;
    return BatchDownloadPlan::forQuality(config, quality, preset->saveLocation);
}

QCoro::Task<> ExecutionItemMaterializer::settleProvisionalCollection(PlaylistExecutionSession session) {
    // The local copy keeps the library alive during the wait.
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    // Nothing is provisional unless the execution asked for a folder and got a collection; without
    // a library there is nowhere to settle it.
    if (!session.createFolder || !session.resolvedCollectionId || !library || !library->repository())
        co_return;
    // A collection that holds a download only loses its provisional mark; the answer is not needed.
    auto settling = library->repository()->discardProvisionalCollection(*session.resolvedCollectionId,
                                                                        library->libraryRoot());
    co_await std::move(settling);
}

} // namespace korvel
