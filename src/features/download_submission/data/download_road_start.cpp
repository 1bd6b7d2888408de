/*
 * Turns a video and its chosen qualities into download rows. The batch start fixes the settings,
 * destination and vault reservation once, then sends each quality through startDownloadInto, which
 * a lone quality reaches directly. That single start passes policy, network, folder and cookie
 * steps before it gives a request to the starter, and a step that ends it leaves no row behind.
 * Because the steps wait, the road's lifetime and the caller's continue test are asked again along
 * the way. Reserved vault folders sit in a guard that gives them back unless a row has taken them.
 */
#include "features/download_submission/data/download_road.h"

#include "core/auth/cookie_lease_file.h"
#include "core/config/brand_config.h"
#include "core/l10n/cldr_plural.h"
#include "core/providers/async_value.h"
#include "features/download_model/domain/services/preset_policy_resolver.h"
#include "features/download_runtime/domain/runtime/download_intent_key.h"
#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"
#include "features/download_runtime/domain/runtime/download_source_identity_context.h"
#include "features/extraction/domain/usecases/first_settled.h"
#include "features/download_submission/domain/unused_vault_outputs.h"
#include "features/download_submission/domain/automatic_dispatch_hold.h"
#include "features/download_submission/domain/vault_start_notice.h"

#include <QLocale>
#include <QUuid>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A start folder that does not answer within this limit counts as missing,
// so a hung network mount never holds a start.
constexpr auto kSaveFolderCheckLimit = std::chrono::seconds(5);

} // namespace

// Database trouble is recognised by its wording, compared in lower case so that "SQLite error" and
// "Database is locked" both match. Such messages are replaced by one general text; others are
// returned unchanged.
QString DownloadRoad::downloadStartFailureMessage(const std::exception_ptr& error) const {
    const QString message = AppExceptionX::readableMessage(error, translations());
    const QString lower = message.toLower();
    if (lower.contains("sqlite"_L1) || lower.contains("database is locked"_L1) ||
        lower.contains("unable to open database file"_L1)) {
        return text(u"downloads.databaseUnavailable"_s);
    }
    return message;
}

// Picks the number of segments from the combined speed of the rows now downloading. Rows at 3 and
// 4 MiB/s add up to 7 MiB/s and give 4 segments. The upper bounds are exclusive: exactly 5 MiB/s
// already gives 4, and 50 MiB/s gives 16. Once a speed is known, maxSegments plays no part.
int DownloadRoad::adaptiveSegments(const SettingsState& settings) const {
    if (!settings.adaptiveSegments) {
        return settings.maxSegments;
    }
    qint64 bandwidth = 0;
    for (const DownloadEntity& row : currentRows()) {
        if (row.status == DownloadStatus::downloading) {
            bandwidth += row.speed;
        }
    }
    // Nothing is downloading, or no speed has been reported yet, so there is no measurement to
    // choose a tier from.
    if (bandwidth <= 0) {
        return settings.maxSegments;
    }
    constexpr qint64 mib = 1024 * 1024;
    const int segments = bandwidth < 5 * mib ? 2 : bandwidth < 20 * mib ? 4 : bandwidth < 50 * mib ? 8 : 16;
    // Rounding affects the log only: 4.6 MiB/s is logged as 5 but still falls in the tier below 5
    // MiB/s and gets 2 segments.
    log(LogLevel::info,
        u"Adaptive segments: %1 (bandwidth: %2 MiB/s)"_s.arg(segments).arg(qRound(double(bandwidth) / mib)));
    return segments;
}

// Returns the folder to save into, or nothing when it could not be had in time or creating it
// failed with an AppException. The caller shows one message for both cases, so the log line is
// where they can be told apart.
QCoro::Task<std::optional<QString>> DownloadRoad::prepareSaveFolder(QString folder, VideoPlatform platform,
                                                                    MediaType mediaKind, bool organise) {
    const DownloadPathSuggestionService paths(BrandConfig::current().brand());
    const QString subfolder = DownloadPathSuggestionService::suggestSubdirectory(platform, mediaKind);
    auto creating = paths.resolveAndCreate(folder, subfolder, organise);
    // The work is wrapped in a shared value so that it can be waited for against a time limit;
    // awaiting the task directly would last as long as the file system takes.
    const auto created = std::make_shared<AsyncValue<QString>>(std::move(creating));
    std::vector<std::shared_ptr<AsyncValue<QString>>> values{created};
    auto waiting = waitForFirstSettled(std::move(values), *m_ports.timers, Microseconds(kSaveFolderCheckLimit));
    const bool settled = co_await std::move(waiting);
    if (!settled) {
        log(LogLevel::warning, u"Save folder could not be prepared: "_s + folder + u" (no answer in time)"_s);
        co_return std::nullopt;
    }
    // The value has settled by now, so this await only collects the path or rethrows the error.
    // Exceptions other than AppException are not caught here and reach the caller.
    auto joining = created->future();
    try {
        co_return co_await std::move(joining);
    } catch (const AppException& error) {
        log(LogLevel::warning, u"Save folder could not be prepared: "_s + folder + u": "_s + error.message());
    }
    co_return std::nullopt;
}

// Cookies are optional for a start: whatever goes wrong is logged at the caller's level, after the
// caller's text, and becomes an empty lease. Callers test the lease for being empty and need no
// handler of their own.
QCoro::Task<CookieLease> DownloadRoad::leaseCookiesFor(QString url, LogLevel level, QString failure) {
    const std::shared_ptr<CookieLeases> cookies = m_ports.cookies;
    QString error;
    try {
        auto leasing = cookies->leaseFor(std::move(url));
        co_return co_await std::move(leasing);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    log(level, failure + error);
    co_return CookieLease();
}

// Merges three kinds of values: those where the config's override beats the setting, those that
// come from the settings alone, such as the filename template, and those that come from the config
// alone, such as section times. It must stay free of waits, since it reads its arguments by
// reference.
StartDownloadRequest DownloadRoad::startRequestFor(const VideoInfo& info, const Quality& quality,
                                                   const std::optional<DownloadConfig>& config,
                                                   const SettingsState& settings, const QString& saveFolder,
                                                   const ProxyRouteSnapshot& route,
                                                   const CookieLease& cookies, bool startDeferred) const {
    StartDownloadRequest request;
    request.videoInfo = info;
    request.quality = quality;
    request.savePath = saveFolder;
    request.startQueued = startDeferred;
    request.requireProcessTreeContainment = true;
    // A leased file takes precedence, and the browser is named as a source only without one. The
    // lease goes into the request along with the path, so it stays held while the request carries
    // it. The fallback chain is set in both cases.
    if (cookies) {
        request.cookiesFile = cookies->path();
        request.cookiesFileLease = cookies;
    } else {
        request.cookiesFromBrowser = m_ports.cookies->fromBrowser();
    }
    request.cookiesFromBrowserFallbackChain = m_ports.cookies->fromBrowserFallbackChain();
    // An empty config stands in when none was given, so the override lines below need no test of
    // their own. Where the presence of a config matters in itself, the code asks the original
    // config instead.
    const DownloadConfig c = config.value_or(DownloadConfig{});
    request.videoCodecPreference = c.videoCodecOverride.value_or(settings.videoCodecPreference);
    request.audioCodecPreference = c.audioCodecOverride.value_or(settings.audioCodecPreference);
    request.containerFormatPreference =
        c.containerFormatOverride.value_or(settings.containerFormatPreference);
    request.fpsPreference = c.fpsOverride.value_or(settings.fpsPreference);
    if (c.qualityTarget) {
        request.audioOutputFormat = c.qualityTarget->outputFormat;
    }
    if (config) {
        request.audioBitrateKbps = config->audioBitrateKbpsFor(quality);
    }
    // Only an override counts as an explicit container. A format that merely comes from the
    // settings leaves this false.
    request.preserveExplicitContainer = c.containerFormatOverride.has_value();
    request.enforceUniversalPlaybackProfile = c.enforceUniversalPlaybackProfile.value_or(false);
    request.playbackTarget = c.playbackTarget;
    request.audioLanguage = c.audioLanguage;
    request.subtitlesEnabled = c.subtitlesEnabled.value_or(settings.subtitlesEnabled);
    request.subtitlesLanguages = c.subtitlesLanguages.value_or(settings.subtitlesLanguages);
    request.subtitlesFormat = c.subtitlesFormat.value_or(settings.subtitlesFormat);
    request.embedSubtitles = c.embedSubtitles.value_or(settings.embedSubtitles);
    request.includeAutoSubs = c.includeAutoSubs.value_or(settings.includeAutoSubs);
    request.autoSubsOnly = c.subtitleIsAutoGenerated.value_or(false);
    // Without a config subtitles are never required, even when the settings switch them on.
    request.requireSubtitles = config && config->requiresSubtitles(settings.subtitlesEnabled);
    // The merged options have to be assigned first, because the next lines overwrite single fields
    // in them and would otherwise be lost. The speed limit is read from the settings port at this
    // moment, not from the settings passed in, so a batch picks up a limit changed between two
    // outputs.
    request.downloadOptions = resolveDownloadOptions(settings, c.downloadOptions);
    request.downloadOptions.proxyUrl = route.proxyUrl;
    request.downloadOptions.speedLimitBytes = m_ports.settings->speedLimitBytes();
    request.downloadOptions.numSegments = adaptiveSegments(settings);
    if (settings.archiveEnabled) {
        const DownloadIntentKey key = DownloadIntentKey::fromRequest(
            info, quality, config, settings.audioCodecPreference, settings.containerFormatPreference);
        // The archive lies in the save folder itself, so each folder has its own record. With
        // folder /v, brand id x and key suffix _s the path is /v/.x_archive_s.txt. The suffix
        // comes from the intent key, which is built from the video, the quality, the config and
        // the two preferences passed above.
        request.downloadOptions.archiveFile = saveFolder + u"/."_s + BrandConfig::current().id() +
                                              u"_archive"_s + key.archiveSuffix() + u".txt"_s;
    }
    request.sponsorBlockEnabled = c.sponsorBlockEnabled.value_or(settings.sponsorBlockEnabled);
    request.sponsorBlockAction = c.sponsorBlockAction.value_or(settings.sponsorBlockAction);
    request.sponsorBlockCategories = c.sponsorBlockCategories.value_or(settings.sponsorBlockCategories);
    request.tiktokRemoveWatermark = settings.tiktokRemoveWatermark;
    request.filenameTemplate = settings.filenameTemplate;
    request.customPostprocessorArgs = settings.customPostprocessorArgs;
    request.sectionStartTime = c.sectionStartTime;
    request.sectionEndTime = c.sectionEndTime;
    request.selectedChapterRanges = c.selectedChapterRanges;
    request.forceKeyframesAtCuts = false;
    return request;
}

QCoro::Task<VaultOutputReservation>
DownloadRoad::reserveVaultBatchOutputs(ContinueTest canContinue, int count, QString leaseId) {
    // Nothing to reserve is a granted reservation with no folders, given without asking the vault.
    if (count <= 0) {
        co_return VaultOutputReservation::granted({});
    }
    // A caller that passes no lease id gets a fresh one, so two such reservations do not share an
    // id.
    if (leaseId.isEmpty()) {
        leaseId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    const Lifetime life(m_disposal);
    // The vault is held locally because it may still be needed to release folders after the road
    // itself has gone.
    const std::shared_ptr<VaultDownloadOutputs> vault = m_ports.vault;
    auto reserving = vault->reserve(count, std::move(leaseId));
    VaultOutputReservation reserved = co_await std::move(reserving);
    // The road may be gone, or the start given up, once the dialogs have closed.
    const bool wanted = life && canContinueNow(canContinue);
    if (!wanted) {
        // The caller is told only that the reservation was abandoned and does not see the folders,
        // so they have to be released here or they would stay reserved.
        if (reserved.isReserved()) {
            auto releasing = vault->releaseUnused(reserved.folders);
            co_await std::move(releasing);
        }
        co_return VaultOutputReservation::abandoned();
    }
    co_return reserved;
}

QCoro::Task<DownloadStartResult> DownloadRoad::startDownloadWithQuality(
    VideoInfo info, Quality quality, std::optional<DownloadConfig> config, ProxyRouteSnapshot proxyRoute,
    SettingsState settings, std::optional<QString> basePathOverride, ContinueTest canContinue,
    bool forceStartPaused, std::optional<DownloadSourceIdentityScope> sourceIdentity,
    std::shared_ptr<LibraryOrganizationScope> libraryScope, std::optional<VaultOutputFolder> reservedVaultOutput,
    std::optional<PlaylistPlacement> placement) {
    // The destination is worked out before the config is moved into the call below; afterwards its
    // save path could no longer be read.
    const StartDestination destination = VaultDownloadDestination::forStart(
        config ? config->savePathOverride : std::nullopt, basePathOverride);
    return startDownloadInto(std::move(info), std::move(quality), std::move(config), std::move(proxyRoute),
                             std::move(settings), destination, std::move(canContinue), forceStartPaused,
                             std::move(sourceIdentity), std::move(libraryScope),
                             std::move(reservedVaultOutput), std::move(placement));
}

// Runs one output from its checks to its row. Until the starter is called, each early return ends
// the start without a row, as a cancellation when it was given up and as a failure when something
// prevented it.
QCoro::Task<DownloadStartResult>
DownloadRoad::startDownloadInto(VideoInfo info, Quality quality, std::optional<DownloadConfig> config,
                                ProxyRouteSnapshot proxyRoute, SettingsState settings,
                                StartDestination destination, ContinueTest canContinue, bool forceStartPaused,
                                std::optional<DownloadSourceIdentityScope> sourceIdentity,
                                std::shared_ptr<LibraryOrganizationScope> libraryScope,
                                std::optional<VaultOutputFolder> reservedVaultOutput,
                                std::optional<PlaylistPlacement> placement) {
    const Lifetime life(m_disposal);
    // Given back unless a row binds it.
    UnusedVaultOutputs vaultOutput{m_ports.vault, {}, this};
    // The folder handed in goes into the guard before the first return, so even a start that is
    // cancelled at once gives it back.
    if (reservedVaultOutput) {
        vaultOutput.outputs.append(*reservedVaultOutput);
    }
    if (!canContinueNow(canContinue)) {
        co_return DownloadStartResult::cancellation();
    }
    trackQualitySelected(quality, info);
    // The resolver is asked only when the config carries a language policy or a conversion
    // fallback. A block reason ends the start; otherwise the resolved config replaces the given
    // one, and the request further down is built from it.
    if (config &&
        (config->audioLanguagePolicy || config->subtitleLanguagePolicy || config->conversionFallback)) {
        const std::optional<bool> ffmpeg = m_ports.environment->ffmpegAvailable();
        const B1PolicyResolution resolution = B1PolicyResolver::resolve(
            info, *config, PolicySettings{settings.subtitlesEnabled, settings.containerFormatPreference},
            ffmpeg);
        if (resolution.blockReason) {
            const QString key = B1PolicyResolver::messageKey(*resolution.blockReason);
            toast(ToastKind::warning, key);
            co_return DownloadStartResult::failure(text(key));
        }
        config = resolution.config;
    }
    // The answer about the network arrives after a wait, so both the road and the caller's wish
    // are tested again before it is used. Being off Wi-Fi is reported as a failure with a text,
    // not as a cancellation.
    if (settings.wifiOnlyMode) {
        auto asking = m_ports.environment->isWifi();
        const bool onWifi = co_await std::move(asking);
        if (!life || !canContinueNow(canContinue)) {
            co_return DownloadStartResult::cancellation();
        }
        if (!onWifi) {
            toast(ToastKind::warning, u"wifiOnly.notOnWifi"_s);
            co_return DownloadStartResult::failure(text(u"wifiOnly.notOnWifi"_s));
        }
    }
    // Reached by a vault start that was handed no folder, such as a lone quality; a batch reserves
    // for its outputs beforehand. The continue test needs no repeat here, because the reservation
    // makes it and answers as abandoned.
    if (vaultOutput.outputs.isEmpty() && destination.intoVault) {
        auto reserving = reserveVaultBatchOutputs(canContinue, 1);
        const VaultOutputReservation reserved = co_await std::move(reserving);
        if (!life) {
            co_return DownloadStartResult::cancellation();
        }
        if (!reserved.isReserved()) {
            if (const std::optional<StartNotice> notice = vaultStartNotice(reserved)) {
                toast(notice->kind, notice->key, notice->arguments);
            }
            co_return DownloadStartResult::cancellation();
        }
        // From here on the guard owns the folders, so a later return gives them back without
        // further code.
        vaultOutput.outputs = reserved.folders;
    }
    const std::optional<VaultOutputFolder> vaultFolder =
        vaultOutput.outputs.isEmpty() ? std::nullopt : std::optional<VaultOutputFolder>(vaultOutput.outputs.first());
    // The site the extraction carried on the media (detected here only for
    // media that came without one): it names the platform folder and rides
    // on the start request.
    const VideoPlatform platform = info.sitePlatform();
    std::optional<QString> saveFolder;
    std::optional<LibraryFiling> filing;
    // A reserved folder settles the destination alone: the base folder, the library and the
    // platform subfolder are not consulted, and the filing stays empty.
    if (vaultFolder) {
        saveFolder = vaultFolder->folder;
    } else {
        // The base folder is worked out only for a start that was handed none.
        const std::optional<QString> named = destination.folder();
        QString folder =
            named ? *named : baseFolder();
        if (m_ports.library) {
            auto resolving = resolveLibraryStartFolder(folder, destination.ownLocation, destination.basePath,
                                                       libraryScope);
            auto outcome = co_await std::move(resolving);
            if (!life) {
                co_return DownloadStartResult::cancellation();
            }
            // The library has already shown its own message for a failure, so the result is passed
            // on unchanged without a second toast.
            if (const DownloadStartResult* ended = std::get_if<DownloadStartResult>(&outcome)) {
                co_return *ended;
            }
            folder = std::get<HomeLibraryStartFolder>(outcome).folder;
            filing = std::get<HomeLibraryStartFolder>(outcome).filing;
        }
        if (!life || !canContinueNow(canContinue)) {
            co_return DownloadStartResult::cancellation();
        }
        // Library folders are collections: no platform folders inside them.
        const bool organise = settings.usePlatformSubfolders && !m_ports.library &&
                              !BrandConfig::current().offersLibraryDestinations();
        auto preparing = prepareSaveFolder(folder, platform, quality.mediaType, organise);
        saveFolder = co_await std::move(preparing);
        if (!life) {
            co_return DownloadStartResult::cancellation();
        }
    }
    // Empty only when prepareSaveFolder gave no folder, since the vault branch always sets one.
    if (!saveFolder) {
        toast(ToastKind::error, u"home.advancedDefaults.saveLocationMissing"_s);
        co_return DownloadStartResult::failure(text(u"home.advancedDefaults.saveLocationMissing"_s));
    }
    if (!canContinueNow(canContinue)) {
        co_return DownloadStartResult::cancellation();
    }
    // The continue test stands before and after this wait: first to avoid leasing cookies for a
    // start already given up, then to catch one given up meanwhile. An empty lease does not stop
    // the start.
    auto leasing = leaseCookiesFor(info.url, LogLevel::debug, u"🍪 [Download] No cookies available: "_s);
    const CookieLease cookies = co_await std::move(leasing);
    if (!life) {
        co_return DownloadStartResult::cancellation();
    }
    if (cookies) {
        log(LogLevel::debug, u"🍪 [Download] Using cookies: "_s + cookies->path());
    }
    if (!canContinueNow(canContinue)) {
        co_return DownloadStartResult::cancellation();
    }
    // The warning callback travels inside the request and writes into this slot, which is read
    // after the start. Shared ownership keeps the slot valid even if the callback is kept longer
    // than this coroutine runs.
    const auto notice = std::make_shared<std::optional<QString>>();
    // The start is deferred when the caller forces it or when automatic starting is off. A held
    // batch output is thus deferred even with autoStartDownloads on.
    StartDownloadRequest request = startRequestFor(info, quality, config, settings, *saveFolder, proxyRoute,
                                                   cookies, forceStartPaused || !settings.autoStartDownloads);
    request.platform = platform;
    request.onContainerChangeWarning = noticeKeeper(notice);
    request.sourceIdentity = std::move(sourceIdentity);
    request.libraryFiling = std::move(filing);
    request.playlistPlacement = std::move(placement);
    // The id ties the row to the reserved folder; without it the starter would receive only the
    // path.
    if (vaultFolder) {
        request.vaultReservationId = vaultFolder->reservationId;
    }
    auto starting = m_ports.starter->start(std::move(request));
    const Result<DownloadEntity> result = co_await std::move(starting);
    // The outcome is the caller's even when the road went during the start;
    // only the road's own reports need it still there.
    if (result.isFailure()) {
        const QString message = downloadStartFailureMessage(result.exceptionOrNull());
        if (life) {
            log(LogLevel::error, u"Download start failed: "_s + message);
            toast(ToastKind::error, u"common.error"_s, messageArguments(message));
        }
        co_return DownloadStartResult::failure(message);
    }
    // Only a successful start gets here. The failure return above leaves the guard filled, so the
    // vault folder is given back in that case.
    const DownloadEntity row = result.dataOrThrow();
    // The row holds its reservation now.
    vaultOutput.outputs.clear();
    if (life) {
        log(LogLevel::info, u"Download started successfully"_s);
        trackDownloadEntry(row);
        if (*notice)
            toast(ToastKind::warning, **notice);
    }
    // The row id lets the batch start held rows later, and the notice repeats the container
    // warning for callers that do their own reporting.
    DownloadStartResult started;
    started.started = true;
    started.notice = *notice;
    started.downloadId = row.id;
    co_return started;
}

// Holds one warning only: a later one replaces the earlier.
std::function<void(const QString&)>
DownloadRoad::noticeKeeper(const std::shared_ptr<std::optional<QString>>& notice) {
    return [notice](const QString& warning) { *notice = warning; };
}

// Reports the platform text as the video carries it, not the site detected for the start, and an
// empty string when there is none.
void DownloadRoad::trackQualitySelected(const Quality& quality, const VideoInfo& info) const {
    m_ports.reports->track(u"quality_selected"_s, {{u"quality"_s, quality.qualityText},
                                                   {u"platform"_s, info.platform.value_or(QString())}});
}

// The key joins platform and row id: a row with platform tiktok and id 42 is reported as
// tiktok:42.
void DownloadRoad::trackDownloadEntry(const DownloadEntity& row) const {
    m_ports.reports->track(u"download_entry"_s,
                           {{u"entry_point"_s, u"home"_s},
                            {u"download_key"_s, row.platform + u":"_s + QString::number(row.id)}});
}

// Starts each chosen quality in turn and answers true when at least one started, so true does not
// mean that all did. The result of each attempt goes to onOutput.
QCoro::Task<bool> DownloadRoad::startDownloadWithConfig(
    VideoInfo info, DownloadConfig config, std::function<void(const DownloadStartResult&)> onOutput,
    ProxyRouteSnapshot proxyRoute, std::optional<SettingsState> settings, ContinueTest canContinue,
    std::optional<QString> basePathOverride, bool forceStartNow,
    std::optional<DownloadSourceIdentityScope> sourceIdentity,
    std::shared_ptr<LibraryOrganizationScope> libraryScope,
    std::optional<TikTokDownloadOptions> tiktokOptions, QList<VaultOutputFolder> reservedVaultOutputs,
    std::optional<PlaylistPlacement> placement) {
    const Lifetime life(m_disposal);
    // The outputs into the vault are reserved together, under one unlock;
    // what no output took is given back when the start ends.
    UnusedVaultOutputs vaultOutputs{m_ports.vault, std::move(reservedVaultOutputs), this};
    // Only a post with more than one output gets a folder of its own. The test for an existing
    // scope matters as well: the organised start calls this method again with a scope, and must
    // then carry on below.
    if (m_ports.library && tiktokOptions && tiktokOptions->createLibraryFolder &&
        config.selectedQualities.size() > 1 && !libraryScope) {
        auto organising =
            startTikTokPostInLibraryFolder(std::move(info), std::move(config), std::move(onOutput),
                                           std::move(proxyRoute), std::move(settings), std::move(canContinue),
                                           std::move(basePathOverride), forceStartNow, *tiktokOptions);
        co_return co_await std::move(organising);
    }
    // Taken once, so a settings change during the batch does not give its outputs different
    // settings objects.
    const SettingsState effective =
        settings ? *settings : m_ports.settings->settings();
    if (config.selectedQualities.isEmpty()) {
        co_return false;
    }
    const VideoPlatform platform = info.sitePlatform();
    const bool tiktok = platform == VideoPlatform::tiktok;
    // Every output of one TikTok post is filed under that post, so the list shows them together.
    if (tiktok && !sourceIdentity) {
        sourceIdentity = DownloadSourceIdentityContext::forTikTokPost(info.url);
    }
    // Decided once for every output: a start into the vault gives each output
    // an inbox folder of its own.
    const StartDestination destination =
        VaultDownloadDestination::forStart(config.savePathOverride, basePathOverride);
    const bool intoVault = destination.intoVault;
    int startedCount = 0;
    int notStarted = 0;
    const QList<Quality> selection = config.selectedQualities;
    // Three chosen qualities ask for three folders in one request. If that is refused, onOutput
    // hears a single cancellation for the whole batch, not one per quality.
    if (intoVault && vaultOutputs.outputs.isEmpty()) {
        auto reserving = reserveVaultBatchOutputs(canContinue, int(selection.size()));
        const VaultOutputReservation reserved = co_await std::move(reserving);
        if (!life) {
            co_return false;
        }
        if (!reserved.isReserved()) {
            if (const std::optional<StartNotice> notice = vaultStartNotice(reserved)) {
                toast(notice->kind, notice->key, notice->arguments);
            }
            if (onOutput) {
                onOutput(DownloadStartResult::cancellation());
            }
            co_return false;
        }
        vaultOutputs.outputs = reserved.folders;
    }
    // A TikTok post's outputs are created before any of them runs, so the
    // queue does not start them one by one while the rest are still made.
    const bool held = selection.size() > 1 && tiktok;
    // A null queue is passed when nothing is to be held. Three TikTok outputs are held; one TikTok
    // output, or three from another site, are not.
    AutomaticDispatchHold hold(held ? m_ports.queue : nullptr);
    QList<qint64> heldIds;
    for (const Quality& quality : selection) {
        if (!canContinueNow(canContinue)) {
            break;
        }
        DownloadStartResult result;
        try {
            // Info, config and settings are copied for each output, since later ones need them
            // again. The take call hands over one reserved folder, and that output's own guard
            // then looks after it.
            auto starting =
                startDownloadInto(info, quality, config, proxyRoute, effective, destination, canContinue,
                                  held, sourceIdentity, libraryScope, vaultOutputs.take(), placement);
            result = co_await std::move(starting);
        } catch (const std::exception& error) {
            // An exception is turned into a failed result, so one broken output is counted and the
            // next one is still tried.
            log(LogLevel::error, u"Failed to start download for "_s + quality.qualityText);
            result = DownloadStartResult::failure(QString::fromUtf8(error.what()));
        }
        // The caller is told before the lifetime test, so it learns of a row that was created even
        // if the road ended during that start.
        if (onOutput) {
            onOutput(result);
        }
        if (!life) {
            // This output has not been counted yet, so its own result is included in the answer.
            co_return startedCount > 0 || result.started;
        }
        // A start into the vault that was given up gives up the other outputs too.
        if (result.cancelled && intoVault) {
            break;
        }
        if (result.started) {
            ++startedCount;
            // One row stands for the item in its group, so the group counts
            // its items: the first output that starts.
            placement.reset();
            if (held && result.downloadId) {
                heldIds.append(*result.downloadId);
            }
        } else {
            ++notStarted;
        }
        if (!canContinueNow(canContinue)) {
            break;
        }
    }
    // The hold is let go on purpose before the held rows are started below, and also before the
    // return for a batch given up midway.
    hold.release();
    if (!canContinueNow(canContinue)) {
        co_return startedCount > 0;
    }
    // Held rows were created deferred, so starting them at once takes a call for each id, in the
    // order they were made. Without forceStartNow they are left as created.
    if (held && forceStartNow) {
        const std::shared_ptr<DownloadQueue> queue = m_ports.queue;
        for (const qint64 id : heldIds) {
            auto starting = queue->startNow(id);
            co_await std::move(starting);
            if (!life) {
                // True is certain here: the loop runs only over rows that did start.
                co_return true;
            }
        }
    }
    // The choice is kept whether or not an output started; only a batch given up or a road that
    // has ended skips it.
    if (config.rememberChoice && life) {
        auto remembering = rememberPlatformChoice(platform, config);
        co_await std::move(remembering);
        if (!life) {
            co_return startedCount > 0;
        }
    }
    if (config.saveAsDefault && life) {
        auto saving = saveOverridesAsDefaults(config);
        co_await std::move(saving);
        if (!life) {
            co_return startedCount > 0;
        }
    }
    // A lone output gets no summary. With three chosen and one failed, the warning receives
    // success 2, total 3 and failed 1.
    if (selection.size() > 1) {
        if (notStarted > 0) {
            toast(ToastKind::warning, u"downloads.startedPartial"_s,
                  partialArguments(startedCount, int(selection.size()), notStarted));
        } else {
            toast(ToastKind::success, startedDownloadingKey(startedCount), countArguments(startedCount));
        }
    }
    co_return startedCount > 0;
}

StartNotices::Arguments DownloadRoad::partialArguments(int started, int total, int failed) {
    return {{u"success"_s, QString::number(started)},
            {u"total"_s, QString::number(total)},
            {u"failed"_s, QString::number(failed)}};
}

StartNotices::Arguments DownloadRoad::messageArguments(const QString& message) {
    return {{u"message"_s, message}};
}

// The count is passed as plain digits, without the locale's grouping: 1200 becomes "1200".
StartNotices::Arguments DownloadRoad::countArguments(int count) {
    return {{u"count"_s, QString::number(count)}};
}

// For an English locale a count of 1 gives the form "one" and 3 gives "other". A lookup that
// returns the key itself is taken to mean that the text has no such entry, and the "other" form is
// used then.
QString DownloadRoad::startedDownloadingKey(int count) const {
    const QString form = u"home.startedDownloading."_s + l10n::pluralCategory(QLocale().name(), count);
    return text(form) != form ? form : u"home.startedDownloading.other"_s;
}

} // namespace korvel
