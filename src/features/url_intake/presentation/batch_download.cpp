#include "features/url_intake/presentation/batch_download.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/download_submission/domain/unused_vault_outputs.h"
#include "features/download_submission/domain/preset_download_config.h"
#include "features/download_submission/domain/vault_start_notice.h"

#include "core/auth/cookie_lease_file.h"
#include "core/l10n/translation_lookups.h"
#include "core/platform/timer_source.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/async/lifetime.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/download_runtime/domain/runtime/playlist_download_service.h"
#include "features/download_model/domain/services/quality_fallback_service.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/download_model/domain/services/preset_quality_matcher.h"
#include "features/settings/domain/download_base_folder.h"
#include "features/download_submission/domain/quality_choice.h"

#include "core/config/brand_config.h"

#include <QTextBoundaryFinder>
#include <QUuid>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kExtractionChunk = 2;
constexpr auto kChunkPause = std::chrono::milliseconds(500);

} // namespace

BatchDownload::BatchDownload(Ports ports, RoadPorts roadPorts, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(ports))
    , m_ports(std::move(roadPorts)) {}

QString BatchDownload::text(const QString& key) const { return m_ports.texts->translate(key); }

QString BatchDownload::formatted(const QString& key, const QMap<QString, QString>& arguments) const {
    return m_ports.texts->format(key, arguments);
}

void BatchDownload::log(LogLevel level, const QString& line) const { m_ports.reports->log(level, line); }

void BatchDownload::toast(ToastKind kind, const QString& key,
                          const StartNotices::Arguments& arguments) const {
    if (mounted()) {
        m_ports.notices->toast(kind, key, arguments);
    }
}

QString BatchDownload::shortenedTitle(const QString& title) {
    // Counted in user-perceived characters, so an emoji or an accent is never cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    int count = 0;
    qsizetype cutAt = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == 39) {
            cutAt = finder.position();
        }
    }
    return count > 40 ? title.left(cutAt) + u"…"_s : title;
}

// ---- One item ------------------------------------------------------------------------------------

QCoro::Task<BatchDownloadPlan>
BatchDownload::planBatchDownloadDecision(VideoInfo info, ContinueTest canContinue, int remainingCount,
                                         bool allowInteractive,
                                         std::optional<ActivePresetState> presetOverride) {
    const Lifetime life(this);
    if (!mounted() || !canContinueNow(canContinue)) {
        co_return BatchDownloadPlan::of(BatchDownloadPlanOutcome::cancelled);
    }
    const BatchDownloadPlan automatic = m_deps.road->automaticPlan(info, canContinue, presetOverride);
    if (automatic.outcome != BatchDownloadPlanOutcome::noMatch) {
        co_return automatic;
    }
    if (!allowInteractive) {
        co_return BatchDownloadPlan::of(BatchDownloadPlanOutcome::noMatch);
    }
    const ActivePresetState state = m_deps.road->presetInForce(presetOverride);
    const std::optional<FormatPresetExtended> preset =
        state.useManualMode ? std::nullopt : std::optional<FormatPresetExtended>(state.currentConfig);
    auto choosing = m_deps.prompter->chooseDownloadConfig(info, info.sitePlatform(), preset, remainingCount);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    if (!life || !mounted() || !canContinueNow(canContinue)) {
        co_return BatchDownloadPlan::of(BatchDownloadPlanOutcome::cancelled);
    }
    if (!chosen || chosen->selectedQualities.isEmpty()) {
        co_return BatchDownloadPlan::of(BatchDownloadPlanOutcome::skipped);
    }
    co_return BatchDownloadPlan::forConfig(*chosen);
}

// ---- The batch -----------------------------------------------------------------------------------

bool BatchDownload::batchMayGoOn(const QString& batchId) const {
    return mounted() && m_deps.downloads->isPlaylistSessionActive(batchId);
}

ContinueTest BatchDownload::batchContinueTest(const QString& batchId) {
    return [this, life = Lifetime(this), batchId] { return life && batchMayGoOn(batchId); };
}

QCoro::Task<BatchDownload::BatchExtraction> BatchDownload::extractBatchItem(QString url,
                                                                            SettingsState settings) {
    // The road and the extraction outlive the batch: held here, so an item
    // under way ends with a result even if the flows go meanwhile.
    const std::shared_ptr<HomeDownloadRoad> road = m_deps.road;
    const std::shared_ptr<ExtractionService> extractor = m_ports.extraction;
    const std::shared_ptr<IntakeReports> reports = m_ports.reports;
    BatchExtraction extraction;
    extraction.url = url;
    extraction.proxyRoute = captureProxyRoute(*m_ports.proxy);
    ExtractionRequest request;
    request.url = url;
    auto leasing = road->leaseCookiesFor(url, LogLevel::debug, u"🍪 [Batch] No cookies for URL: "_s + url + u": "_s);
    const CookieLease cookies = co_await std::move(leasing);
    if (cookies) {
        request.cookiesFile = cookies->path();
        request.cookiesFileLease = cookies;
    }
    request.engine = settings.downloadEngine;
    request.cookiesFromBrowser = road->cookies().fromBrowser();
    request.cookiesFromBrowserFallbackChain = road->cookies().fromBrowserFallbackChain();
    request.proxyUrl = extraction.proxyRoute.proxyUrl;
    try {
        auto extracting = extractor->extract(request);
        Result<VideoInfo> result = co_await std::move(extracting);
        extraction.result = std::move(result);
    } catch (...) {
        const QString message = AppExceptionX::readableMessage(std::current_exception(), road->translations());
        reports->log(LogLevel::error, u"❌ [Batch] Exception during extraction: "_s + url + u": "_s + message);
        extraction.result =
            Result<VideoInfo>::failure(AppException::download(u"Extraction failed: "_s + message, url));
    }
    co_return extraction;
}

void BatchDownload::updateBatchToast(const QString& toastId, const QString& key, int done, int total,
                                     double fraction) const {
    if (mounted()) {
        m_deps.prompter->progressToast(toastId, key,
                                  {{u"done"_s, QString::number(done)}, {u"total"_s, QString::number(total)}},
                                  fraction);
    }
}

void BatchDownload::stopBatch(const QString& batchId, const QStringList& urls, const QString& groupId,
                              bool endSession) {
    m_deps.playlistContexts->clearForUrls(urls, groupId);
    if (endSession && m_deps.downloads->isPlaylistSessionActive(batchId)) {
        m_deps.downloads->endPlaylistSession(batchId);
    }
    if (mounted()) {
        m_deps.prompter->dismissToast();
    }
}

std::function<void(QString, int)> BatchDownload::cooldownReporter(QString toastId, int done, int total) {
    return [this, toastId, done, total](QString platform, int seconds) {
        if (mounted()) {
            m_deps.prompter->progressToast(toastId, u"home.batchCooldownWait"_s,
                                      {{u"platform"_s, platform}, {u"seconds"_s, QString::number(seconds)}},
                                      double(done) / total * 0.45);
        }
    };
}

QCoro::Task<> BatchDownload::handleBatchDownload(QStringList urls) {
    if (urls.isEmpty() || !mounted()) {
        co_return;
    }
    const Lifetime life(this);
    const QStringList deduped = PlaylistDownloadService::deduplicateUrls(urls);
    if (deduped.size() < urls.size()) {
        log(LogLevel::warning, u"[Batch] Removed %1 duplicate URLs (%2 -> %3)"_s.arg(urls.size() - deduped.size())
                                   .arg(urls.size())
                                   .arg(deduped.size()));
    }
    const auto& active = m_deps.downloads->state().activePlaylist;
    if (active && active->isActive) {
        toast(ToastKind::warning, u"home.batchInProgress"_s);
        co_return;
    }
    const QString batchId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString title = text(u"homeBatchDownload.title"_s);
    const QString groupId = DownloadGroupIds::batchDownloadGroupId(batchId);
    const QString toastId = u"batch_download_"_s + batchId;
    const int n = int(deduped.size());
    if (!m_deps.downloads->startPlaylistSession(batchId, n, groupId, title)) {
        toast(ToastKind::warning, u"home.batchInProgress"_s);
        co_return;
    }
    trackBatchStarted(n);
    m_running = true;
    m_deps.runningChanged();
    const BatchRunGuard running(this);
    m_deps.playlistContexts->stampBatch(deduped, groupId, positionsOf(deduped), title);
    const SettingsState settings = m_ports.settings->settings();
    const ContinueTest mayGoOn = batchContinueTest(batchId);
    log(LogLevel::info, u"🎬 [Batch] Starting parallel extraction for %1 videos"_s.arg(n));
    m_deps.prompter->progressToast(toastId, u"home.preparingBatch"_s, countOnly(n), 0);
    // Between steps the batch ends quietly when this is gone, and is stopped,
    // its session ended or not as the step asks, when it may not go on.
    const auto haltedBefore = [&](bool endSession) {
        if (!life)
            return true;
        if (mayGoOn())
            return false;
        stopBatch(batchId, deduped, groupId, endSession);
        return true;
    };

    // Extraction, two at a time.
    QList<BatchExtraction> results;
    for (int chunkStart = 0; chunkStart < n; chunkStart += kExtractionChunk) {
        if (haltedBefore(false)) {
            co_return;
        }
        const QStringList chunk = deduped.mid(chunkStart, kExtractionChunk);
        for (const QString& url : chunk) {
            auto reporter = cooldownReporter(toastId, int(results.size()), n);
            auto waiting = m_deps.road->awaitExtractionBreaker(url, mayGoOn, std::move(reporter));
            const bool clear = co_await std::move(waiting);
            if (!life) {
                co_return;
            }
            if (!clear) {
                stopBatch(batchId, deduped, groupId, false);
                co_return;
            }
        }
        log(LogLevel::info,
            u"🎬 [Batch] Extracting batch %1: %2 videos"_s.arg(chunkStart / kExtractionChunk + 1).arg(chunk.size()));
        std::vector<QCoro::Task<BatchExtraction>> running;
        for (const QString& url : chunk) {
            running.push_back(extractBatchItem(url, settings));
        }
        for (auto& task : running) {
            BatchExtraction extracted = co_await std::move(task);
            results.append(std::move(extracted));
        }
        if (haltedBefore(false)) {
            co_return;
        }
        updateBatchToast(toastId, u"home.startingBatchProgress"_s, int(results.size()), n,
                         double(results.size()) / n * 0.45);
        if (chunkStart + kExtractionChunk >= n) {
            break;
        }
        auto pausing = m_ports.timers->delay(Microseconds(kChunkPause));
        co_await std::move(pausing);
        if (!life) {
            co_return;
        }
    }
    log(LogLevel::info, u"✅ [Batch] Extraction complete: %1 results"_s.arg(results.size()));

    // Planning.
    SharedBatchChoice shared;
    QList<PlannedBatchItem> planned;
    const QString batchBasePath =
        downloadBaseFolder(m_ports.settings->settings(), m_ports.environment->paths());
    const int r = int(results.size());
    if (mounted()) {
        m_deps.downloads->updatePlaylistPhase(batchId);
        updateBatchToast(toastId, u"home.startingBatchProgress"_s, 0, r, 0.5);
    }
    for (int k = 0; k < r; ++k) {
        if (haltedBefore(true)) {
            co_return;
        }
        const BatchExtraction& extraction = results.at(k);
        PlannedBatchItem item;
        item.url = extraction.url;
        item.proxyRoute = extraction.proxyRoute;
        if (extraction.result.isFailure()) {
            item.errorMessage = AppExceptionX::readableMessage(extraction.result.exceptionOrNull(), m_deps.road->translations());
            log(LogLevel::error, u"❌ [Batch] Failed %1/%2: %3"_s.arg(k + 1).arg(n).arg(*item.errorMessage));
            planned.append(std::move(item));
            continue;
        }
        const VideoInfo info = extraction.result.dataOrThrow();
        item.info = info;
        log(LogLevel::info, u"✅ [Batch] Processing %1/%2: %3"_s.arg(k + 1).arg(n).arg(info.title));
        m_ports.extraction->remember(extraction.url, info);
        auto planning = planBatchItem(info, shared, n - k, mayGoOn);
        std::optional<PlannedItemPlan> itemPlan = co_await std::move(planning);
        if (!life) {
            co_return;
        }
        if (!itemPlan) {
            stopBatch(batchId, deduped, groupId, true);
            co_return;
        }
        item.plan = itemPlan->plan.freezeDestination(batchBasePath);
        item.fallbackNote = itemPlan->fallbackNote;
        planned.append(std::move(item));
        if (mayGoOn()) {
            updateBatchToast(toastId, u"home.startingBatchProgress"_s, k + 1, r, double(k + 1) / r * 0.2 + 0.5);
        }
    }

    // Starting. The batch's outputs into the vault are reserved together,
    // under one unlock and the batch's lease; what no row takes is given back.
    UnusedVaultOutputs vaultOutputs{m_ports.vault, {}, this};
    if (const int wanted = vaultOutputCount(planned); wanted > 0) {
        auto reserving = m_deps.road->reserveVaultBatchOutputs(mayGoOn, wanted, batchId);
        VaultOutputReservation reserved = co_await std::move(reserving);
        if (!life) {
            co_return;
        }
        if (!reserved.isReserved()) {
            stopBatch(batchId, deduped, groupId, true);
            if (const std::optional<StartNotice> notice = vaultStartNotice(reserved)) {
                toast(notice->kind, notice->key, notice->arguments);
            }
            co_return;
        }
        vaultOutputs.outputs = std::move(reserved.folders);
    }
    QStringList fallbackNotes;
    const int p = int(planned.size());
    for (int i = 0; i < p; ++i) {
        if (haltedBefore(true)) {
            co_return;
        }
        const PlannedBatchItem& item = planned.at(i);
        BatchDownloadDecision decision;
        if (item.plan && item.info) {
            QList<VaultOutputFolder> reserved =
                vaultOutputs.take(item.plan->targetsVault() ? item.plan->outputCount() : 0);
            auto executing = m_deps.road->executeBatchDownloadPlan(*item.info, *item.plan, mayGoOn, item.proxyRoute,
                                                                   settings, {}, std::move(reserved));
            decision = co_await std::move(executing);
        } else {
            decision.outcome = BatchDownloadOutcome::failed;
            decision.failureMessage = item.errorMessage;
        }
        if (haltedBefore(true)) {
            co_return;
        }
        auto booking = recordBatchDecision(decision, batchId, item.url);
        const bool goOn = co_await std::move(booking);
        if (!life) {
            co_return;
        }
        if (!goOn) {
            stopBatch(batchId, deduped, groupId, true);
            co_return;
        }
        if (item.fallbackNote && decision.outcome == BatchDownloadOutcome::started) {
            fallbackNotes.append(*item.fallbackNote);
        }
        updateBatchToast(toastId, u"home.startingBatchProgress"_s, i + 1, p, double(i + 1) / p * 0.3 + 0.7);
    }
    m_deps.playlistContexts->clearForUrls(deduped, groupId);
    const std::optional<PlaylistSession> session = m_deps.downloads->state().activePlaylist;
    m_deps.downloads->endPlaylistSession(batchId);
    const int completed = session ? session->completed : 0;
    const int skipped = session ? session->skipped : 0;
    const int failed = session ? session->failed : 0;
    if (mounted()) {
        showBatchSummary(u"playlist.batchSummary"_s, summaryArguments(session ? session->total : n, completed, skipped, failed),
                         toastId, fallbackNotes, failed == 0);
    }
    log(LogLevel::info,
        u"[Batch] Completed: %1 started, %2 skipped, %3 failed"_s.arg(completed).arg(skipped).arg(failed));
}

QCoro::Task<std::optional<BatchDownload::PlannedItemPlan>>
BatchDownload::planBatchItem(VideoInfo info, SharedBatchChoice& shared, int remaining, ContinueTest mayGoOn) {
    const Lifetime life(this);
    if (!shared.made || !shared.quality) {
        const VideoPlatform platform = info.sitePlatform();
        const std::optional<PlatformQualityPreference> preference =
            m_ports.settings->platformPreference(platform);
        if (preference && canApplySavedChoice(info)) {
            const PlatformPreferenceResolution resolution =
                resolveQualityForPlatformPreference(*preference, info.availableQualities, l10n::namedTranslationLookup());
            if (resolution.matched && resolution.quality) {
                const QString platformName = VideoPlatformX::displayName(platform, m_deps.road->translations());
                log(LogLevel::info, u"[Batch] Planned saved "_s + platformName + u" preference: "_s
                                        + resolution.quality->qualityText);
                if (resolution.warning) {
                    log(LogLevel::warning, u"[Batch] "_s + savedChoiceWarningLine(platformName, resolution));
                }
                co_return PlannedItemPlan{BatchDownloadPlan::forQuality(
                                              HomeDownloadController::configFromSavedPreference(*preference, *resolution.quality),
                                              *resolution.quality),
                                          std::nullopt};
            }
        }
        auto planning = planBatchDownloadDecision(info, mayGoOn, remaining);
        const BatchDownloadPlan plan = co_await std::move(planning);
        if (!life || !mayGoOn() || plan.outcome == BatchDownloadPlanOutcome::cancelled) {
            co_return std::nullopt;
        }
        if (plan.outcome == BatchDownloadPlanOutcome::ready && plan.appliesToRemaining && plan.quality) {
            shared = SharedBatchChoice{true, plan.quality, plan.config, plan.basePathOverride};
            log(LogLevel::info, u"[Batch] Planned quality for remaining videos: "_s + plan.quality->qualityText);
        }
        co_return PlannedItemPlan{plan, std::nullopt};
    }
    std::optional<QualityFallbackResult> candidate;
    const bool fallbackEnabled = m_ports.settings->qualityFallbackEnabled();
    if (fallbackEnabled) {
        candidate = QualityFallbackService::findBestMatch(*shared.quality, info.availableQualities);
    } else {
        for (const Quality& offered : info.availableQualities) {
            if (offered.qualityText == shared.quality->qualityText && offered.mediaType == shared.quality->mediaType) {
                candidate = QualityFallbackResult{offered, false, std::nullopt};
                break;
            }
        }
    }
    if (!candidate) {
        log(LogLevel::warning, u"[Batch] Saved quality unavailable; requesting a new choice"_s);
        auto planning = planBatchDownloadDecision(info, mayGoOn, remaining);
        const BatchDownloadPlan plan = co_await std::move(planning);
        if (!life || !mayGoOn() || plan.outcome == BatchDownloadPlanOutcome::cancelled) {
            co_return std::nullopt;
        }
        if (plan.outcome == BatchDownloadPlanOutcome::ready && plan.appliesToRemaining && plan.quality) {
            shared = SharedBatchChoice{true, plan.quality, plan.config, plan.basePathOverride};
        }
        co_return PlannedItemPlan{plan, std::nullopt};
    }
    std::optional<QString> note;
    if (candidate->isFallback) {
        note = reportBatchQualityFallback(candidate->message.value_or(QString()), *shared.quality, candidate->quality,
                                          info);
    }
    const auto [basePath, config] = reuseForNextBatchItem(shared.basePathOverride, shared.config);
    log(LogLevel::info, u"[Batch] Planned quality: "_s + candidate->quality.qualityText);
    co_return PlannedItemPlan{BatchDownloadPlan::forQuality(config, candidate->quality, basePath), note};
}

QCoro::Task<bool> BatchDownload::recordBatchDecision(BatchDownloadDecision decision, QString batchId,
                                                     QString url) {
    DownloadsNotifier& downloads = *m_deps.downloads;
    switch (decision.outcome) {
    case BatchDownloadOutcome::started: {
        if (!downloads.incrementPlaylistCompleted(batchId)) {
            co_return false;
        }
        if (decision.failedOutputCount >= 1) {
            co_return downloads.incrementPlaylistFailed(batchId);
        }
        co_return true;
    }
    case BatchDownloadOutcome::skipped:
        co_return downloads.incrementPlaylistSkipped(batchId);
    case BatchDownloadOutcome::cancelled:
        co_return false;
    case BatchDownloadOutcome::failed:
    case BatchDownloadOutcome::noMatch:
        break;
    }
    std::optional<DownloadEntity> created;
    if (m_deps.playlistContexts->hasPendingUrl(url)) {
        auto recording =
            m_deps.recordFailure(url, decision.failureMessage.value_or(text(u"downloadStatus.failed"_s)));
        created = co_await std::move(recording);
    }
    std::optional<qint64> createdId;
    if (created) {
        createdId = created->id;
    }
    if (downloads.isPlaylistSessionActive(batchId)) {
        co_return downloads.incrementPlaylistFailed(batchId, createdId);
    }
    if (createdId) {
        auto deleting = m_ports.rows->remove(*createdId);
        co_await std::move(deleting);
    }
    co_return false;
}

void BatchDownload::showBatchSummary(const QString& key, const IntakePrompter::Arguments& arguments,
                                     const QString& toastId, const QStringList& fallbackNotes, bool success) {
    if (!fallbackNotes.isEmpty()) {
        IntakePrompter::Arguments withNotes = arguments;
        withNotes.insert(u"notes"_s, fallbackNotes.join(QLatin1Char('\n')));
        toast(ToastKind::warning, key, withNotes);
        return;
    }
    m_deps.prompter->completeProgressToast(toastId, key, arguments, success);
}

std::pair<std::optional<QString>, std::optional<DownloadConfig>>
BatchDownload::reuseForNextBatchItem(const std::optional<QString>& basePathOverride,
                                     const std::optional<DownloadConfig>& config) {
    const std::optional<QString> savePath =
        config ? VaultDownloadDestination::normalizeRuntimeOverride(config->savePathOverride) : std::nullopt;
    std::optional<DownloadConfig> next;
    if (config) {
        next = *config;
        next->selectedChapterRanges.reset();
        next->savePathOverride = savePath;
    }
    std::optional<QString> basePath = VaultDownloadDestination::normalizeRuntimeOverride(basePathOverride);
    return {basePath ? basePath : savePath, next};
}

QString BatchDownload::reportBatchQualityFallback(const QString& reason, const Quality& requested,
                                                  const Quality& resolved, const VideoInfo& info) {
    m_ports.reports->notify(u"qualityFallbackApplied"_s, text(u"qualityFallback.notificationTitle"_s),
                            formatted(u"qualityFallback.notificationBody"_s, {{u"title"_s, info.title}, {u"reason"_s, reason}}));
    log(LogLevel::info, u"[Batch] Quality fallback: "_s + reason);
    const QString why = formatted(u"configDialog.qualityFallbackWarning"_s,
                                  {{u"requested"_s, requested.qualityText},
                                   {u"resolved"_s, resolved.qualityText},
                                   {u"appName"_s, BrandConfig::current().displayName()}});
    return formatted(u"qualityFallback.notificationBody"_s, {{u"title"_s, shortenedTitle(info.title)}, {u"reason"_s, why}});
}

void BatchDownload::trackBatchStarted(int total) const {
    m_ports.reports->track(u"batch_download_started"_s, {{u"total"_s, total}});
}

int BatchDownload::vaultOutputCount(const QList<PlannedBatchItem>& planned) {
    int count = 0;
    for (const PlannedBatchItem& item : planned) {
        if (item.plan && item.info && item.plan->targetsVault()) {
            count += item.plan->outputCount();
        }
    }
    return count;
}

QHash<QString, qint64> BatchDownload::positionsOf(const QStringList& urls) {
    QHash<QString, qint64> positions;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        positions.insert(urls.at(i), i);
    }
    return positions;
}

IntakePrompter::Arguments BatchDownload::countOnly(int count) {
    return {{u"count"_s, QString::number(count)}};
}

IntakePrompter::Arguments BatchDownload::summaryArguments(int total, int started, int skipped, int failed) {
    return {{u"total"_s, QString::number(total)},
            {u"started"_s, QString::number(started)},
            {u"skipped"_s, QString::number(skipped)},
            {u"failed"_s, QString::number(failed)}};
}

BatchDownload::BatchRunGuard::BatchRunGuard(BatchDownload* owner)
    : m_owner(owner) {}

BatchDownload::BatchRunGuard::BatchRunGuard(BatchRunGuard&&) noexcept = default;

BatchDownload::BatchRunGuard::~BatchRunGuard() {
    if (m_owner) {
        m_owner->m_running = false;
        m_owner->m_deps.runningChanged();
    }
}

} // namespace korvel
