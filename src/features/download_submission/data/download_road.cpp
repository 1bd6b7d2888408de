/*
 * Takes an extracted item from its plan to started downloads, and saves the quality and format
 * choices the user wants kept. The path runs through startExtracted, which records the extraction,
 * settles the plan and reserves vault folders, into executeBatchDownloadPlan, which starts the
 * outputs and sums them up as one decision. The road can be disposed while a coroutine is
 * suspended, so code that needs members after an await takes a Lifetime beforehand and tests it
 * first. Cancellation by the caller is a separate test, canContinue, asked again before work
 * begins.
 */
#include "features/download_submission/data/download_road.h"

#include "features/settings/domain/download_base_folder.h"

#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/settings/domain/active_preset_state.h"
#include "features/download_submission/domain/unused_vault_outputs.h"
#include "features/download_submission/domain/preset_download_config.h"
#include "features/download_submission/domain/vault_start_notice.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

// The breaker wait is built from the ports already checked, so m_ports has to be initialised
// before m_breakerWait.
DownloadRoad::DownloadRoad(DownloadRoadPorts ports)
    : m_ports(checked(std::move(ports)))
    , m_breakerWait(m_ports.breaker, m_ports.timers) {}

DownloadRoad::~DownloadRoad() = default;

// Takes the ports by value and gives them back, so the whole check fits into the initialiser list,
// ahead of the first use of a port. A new pointer port needs its own line here.
DownloadRoadPorts DownloadRoad::checked(DownloadRoadPorts ports) {
    constexpr const char* owner = "DownloadRoad";
    ports.starter = requiredPort(std::move(ports.starter), owner, "DownloadStarter");
    ports.cookies = requiredPort(std::move(ports.cookies), owner, "CookieLeases");
    ports.notices = requiredPort(std::move(ports.notices), owner, "StartNotices");
    ports.extraction = requiredPort(std::move(ports.extraction), owner, "ExtractionService");
    ports.history = requiredPort(std::move(ports.history), owner, "ExtractionHistory");
    ports.rows = requiredPort(std::move(ports.rows), owner, "DownloadRowCommands");
    ports.settings = requiredPort(std::move(ports.settings), owner, "IntakeSettings");
    ports.proxy = requiredPort(std::move(ports.proxy), owner, "ProxySource");
    ports.previews = requiredPort(std::move(ports.previews), owner, "MediaPreviews");
    ports.reports = requiredPort(std::move(ports.reports), owner, "IntakeReports");
    ports.texts = requiredPort(std::move(ports.texts), owner, "IntakeTexts");
    ports.environment = requiredPort(std::move(ports.environment), owner, "DownloadEnvironment");
    ports.catalogs = requiredPort(std::move(ports.catalogs), owner, "TikTokCatalogs");
    ports.queue = requiredPort(std::move(ports.queue), owner, "DownloadQueue");
    ports.breaker = requiredPort(std::move(ports.breaker), owner, "CircuitBreakerService");
    ports.timers = requiredPort(std::move(ports.timers), owner, "TimerSource");
    ports.vault = requiredPort(std::move(ports.vault), owner, "VaultDownloadOutputs");
    ports.formats = requiredPort(std::move(ports.formats), owner, "PageFormatChoices");
    return ports;
}

// The lookup holds the texts themselves and not the road, so it can still be called after the road
// is gone.
TextLookup DownloadRoad::translations() const {
    return [texts = m_ports.texts](const QString& key) { return texts->translate(key); };
}

void DownloadRoad::log(LogLevel level, const QString& line) const { m_ports.reports->log(level, line); }

// Says nothing once the road is shut down, unlike log, which still writes then.
void DownloadRoad::toast(ToastKind kind, const QString& key, const StartNotices::Arguments& arguments) const {
    if (!isShutDown()) {
        m_ports.notices->toast(kind, key, arguments);
    }
}

DownloadRecords DownloadRoad::currentRows() const {
    return m_ports.queue->rows();
}

// The test captures a Lifetime and not the road, so whoever holds it may ask after the road is
// gone and gets false.
ContinueTest DownloadRoad::stillMountedTest() const {
    return [life = Lifetime(m_disposal)] { return bool(life); };
}

SettingsState DownloadRoad::currentSettings() const {
    return m_ports.settings->settings();
}

QString DownloadRoad::baseFolder() const {
    return downloadBaseFolder(m_ports.settings->settings(), m_ports.environment->paths());
}

ProxyRouteSnapshot DownloadRoad::currentProxyRoute() const {
    return captureProxyRoute(*m_ports.proxy);
}

QCoro::Task<std::optional<VideoPreview>> DownloadRoad::preview(QString url) {
    auto fetching = m_ports.previews->fetch(std::move(url));
    co_return co_await std::move(fetching);
}

// A failed Answer is returned only for a preset that could not be had; cancelled and unmatched
// items are successes whose decision says so.
QCoro::Task<Result<BatchDownloadDecision>> DownloadRoad::startExtracted(ExtractedItemStart start,
                                                                        ContinueTest canContinue) {
    using Answer = Result<BatchDownloadDecision>;
    const Lifetime life(m_disposal);
    // Recorded before the preset or the caller's wish is looked at, so the history has the
    // extraction even when no download follows.
    auto recording = m_ports.history->add(start.url, start.info);
    co_await std::move(recording);
    if (start.preset.isFailure()) {
        co_return Answer::failure(start.preset.exceptionOrNull());
    }
    // The history write may have outlasted the road or the caller's interest, and planning below
    // reads members.
    if (!life || !canContinueNow(canContinue)) {
        co_return Answer::success(BatchDownloadDecision::cancelled());
    }
    // A plan the caller brings wins over the preset; otherwise one is made from the preset
    // delivered with the item, not from the one now in the settings.
    const BatchDownloadPlan plan =
        start.plan ? *start.plan
                   : automaticPlan(start.info, canContinue,
                                   ActivePresetState::automaticFor(*start.preset.dataOrNull()));
    if (plan.outcome == BatchDownloadPlanOutcome::noMatch) {
        // Not a failed start: the owner may still ask for a choice.
        BatchDownloadDecision unmatched;
        unmatched.outcome = BatchDownloadOutcome::noMatch;
        co_return Answer::success(unmatched);
    }
    // The items of one batch reserve their outputs into the vault under the batch's one lease.
    QList<VaultOutputFolder> vaultOutputs;
    // Without a lease nothing is reserved here, and the plan goes on with an empty list of
    // folders.
    if (plan.targetsVault() && !start.vaultLease.isEmpty()) {
        auto reserving = reserveVaultBatchOutputs(canContinue, plan.outputCount(), start.vaultLease);
        VaultOutputReservation reserved = co_await std::move(reserving);
        // Only the road's life is tested, because the toast below needs it. The caller's wish is
        // asked again in executeBatchDownloadPlan, once the reserved folders are in its holder.
        if (!life) {
            co_return Answer::success(BatchDownloadDecision::cancelled());
        }
        // A refused reservation ends as cancelled, not failed; the reason, where vaultStartNotice
        // has one, reaches the user as a toast.
        if (!reserved.isReserved()) {
            if (const std::optional<StartNotice> notice = vaultStartNotice(reserved)) {
                toast(notice->kind, notice->key, notice->arguments);
            }
            co_return Answer::success(BatchDownloadDecision::cancelled());
        }
        vaultOutputs = std::move(reserved.folders);
    }
    // An error thrown by the start is thrown again by dataOrThrow below, so it leaves this task as
    // an exception and not as a failed Answer.
    auto starting = caught(executeBatchDownloadPlan(std::move(start.info), plan, std::move(canContinue),
                                                    std::move(start.route), std::move(start.settings),
                                                    std::move(start.library), std::move(vaultOutputs),
                                                    std::move(start.placement)));
    Caught<BatchDownloadDecision> decision = co_await std::move(starting);
    co_return Answer::success(std::move(decision).dataOrThrow());
}

// An override replaces the settings' preset as a whole; the two are not merged.
ActivePresetState DownloadRoad::presetInForce(const std::optional<ActivePresetState>& presetOverride) const {
    if (presetOverride) {
        return *presetOverride;
    }
    return m_ports.settings->activePreset();
}

// Cancelled and noMatch are kept apart: the first means nobody wants the answer any more, the
// second that the item needs a choice by hand.
BatchDownloadPlan DownloadRoad::automaticPlan(const VideoInfo& info, const ContinueTest& canContinue,
                                              const std::optional<ActivePresetState>& presetOverride) const {
    if (isShutDown() || !canContinueNow(canContinue)) {
        return BatchDownloadPlan::of(BatchDownloadPlanOutcome::cancelled);
    }
    const ActivePresetState state = presetInForce(presetOverride);
    // In manual mode the preset is withheld, so automaticDownloadPlan has only the info to decide
    // by. Otherwise currentConfig is used, which includes changes not saved to the preset.
    const std::optional<FormatPresetExtended> preset =
        state.useManualMode ? std::nullopt : std::optional<FormatPresetExtended>(state.currentConfig);
    const std::optional<AutomaticPlan> automatic = automaticDownloadPlan(info, preset);
    if (!automatic) {
        return BatchDownloadPlan::of(BatchDownloadPlanOutcome::noMatch);
    }
    switch (automatic->route) {
    case AutomaticPlanRoute::onlyQuality:
        log(LogLevel::info, u"Single item detected -> auto-downloading"_s);
        break;
    case AutomaticPlanRoute::allImages:
        log(LogLevel::info, u"Batch pure image gallery detected -> auto-downloading all images"_s);
        break;
    // The log line reads the plan's quality without a test, so a plan that comes by this route
    // must carry one.
    case AutomaticPlanRoute::presetMatch:
        log(LogLevel::info, u"Batch auto-downloading via active preset \""_s +
                                activePresetDownloadDescription(state) + u"\" → "_s +
                                automatic->plan.quality->qualityText);
        break;
    }
    return automatic->plan;
}

QCoro::Task<BatchDownloadDecision>
DownloadRoad::executeBatchDownloadPlan(VideoInfo info, BatchDownloadPlan plan, ContinueTest canContinue,
                                       ProxyRouteSnapshot proxyRoute, SettingsState settings,
                                       std::shared_ptr<LibraryOrganizationScope> libraryScope,
                                       QList<VaultOutputFolder> reservedVaultOutputs,
                                       std::optional<PlaylistPlacement> placement) {
    const Lifetime life(m_disposal);
    // Held: outputs that started are reported even when the road goes meanwhile.
    const std::shared_ptr<IntakeTexts> texts = m_ports.texts;
    // Built ahead of the switch so that each return below, the early ones included, passes through
    // the holder's destructor with the folders not yet taken.
    UnusedVaultOutputs vaultOutputs{m_ports.vault, std::move(reservedVaultOutputs), this};
    switch (plan.outcome) {
    case BatchDownloadPlanOutcome::skipped:
        co_return BatchDownloadDecision::skipped();
    case BatchDownloadPlanOutcome::cancelled:
        co_return BatchDownloadDecision::cancelled();
    case BatchDownloadPlanOutcome::noMatch:
        co_return BatchDownloadDecision::noMatch();
    case BatchDownloadPlanOutcome::ready:
        break;
    }
    // Last question before something is started; from here on, downloads that did start have to be
    // reported.
    if (!canContinueNow(canContinue)) {
        co_return BatchDownloadDecision::cancelled();
    }
    // Decided when the plan was made. A plan into the vault keeps its marker:
    // the start reserves the inbox folders.
    const StartDestination& destination = plan.destination;
    // Into the vault the decision carries the marker in place of a folder, so readers of basePath
    // must expect either.
    const std::optional<QString> basePath =
        destination.intoVault ? std::optional<QString>(QString(VaultDownloadDestination::kMarker))
                              : destination.folder();
    // One chosen quality makes one output, so its start result becomes the decision directly. A
    // plan that uses its config's selection goes on below even when it also names a quality.
    if (!plan.usesConfigSelection && plan.quality) {
        auto starting =
            startDownloadInto(info, *plan.quality, plan.config, proxyRoute, settings, destination, canContinue,
                              false, std::nullopt, libraryScope, vaultOutputs.take(), std::move(placement));
        const DownloadStartResult result = co_await std::move(starting);
        co_return BatchDownloadDecision::fromStartResult(result, basePath, plan.config, plan.quality);
    }
    // Shared with the counter, which the start holds, so that the tally can be read here after the
    // start has finished.
    const auto tally = std::make_shared<OutputTally>();
    auto counter = outputCounter(tally);
    // The config may make several outputs, so all reserved folders are handed over at once.
    auto starting =
        startDownloadWithConfig(info, plan.config.value_or(DownloadConfig{}), std::move(counter), proxyRoute,
                                settings, canContinue, basePath, false, std::nullopt, libraryScope, {},
                                vaultOutputs.take(int(vaultOutputs.outputs.size())), std::move(placement));
    const bool reported = co_await std::move(starting);
    // A cancel that comes after some outputs began must not hide them: only with no started id is
    // the answer cancelled. What follows uses locals alone, since the road may be gone.
    if (!life || !canContinueNow(canContinue)) {
        if (tally->startedIds.isEmpty()) {
            co_return BatchDownloadDecision::cancelled();
        }
    }
    BatchDownloadDecision decision;
    // One started id is enough to count as started, even when the start as a whole reported
    // failure; such a decision carries the failure message as well.
    const bool started = reported || !tally->startedIds.isEmpty();
    decision.outcome = started ? BatchDownloadOutcome::started : BatchDownloadOutcome::failed;
    if (!reported) {
        decision.failureMessage = texts->translate(u"downloadStatus.failed"_s);
    }
    decision.startedDownloadIds = tally->startedIds;
    if (!tally->startedIds.isEmpty()) {
        decision.downloadId = tally->startedIds.first();
    }
    // Failed outputs are what remains: of 5 planned with 3 started and 1 cancelled, 5 - 3 - 1
    // leaves 1. A remainder below 1 becomes 0, and so does any remainder when nothing started, as
    // the outcome already says failed.
    const int failed = plan.outputCount() - tally->started - tally->cancelled;
    decision.failedOutputCount = started && failed >= 1 ? failed : 0;
    decision.quality = plan.quality;
    decision.config = plan.config;
    decision.basePath = basePath;
    co_return decision;
}

std::function<void(const DownloadStartResult&)>
DownloadRoad::outputCounter(const std::shared_ptr<OutputTally>& tally) {
    // Results fall three ways. A start is counted even without an id, though only ids are listed.
    // A cancelled result, or one that gives no message, counts as cancelled. One with a message is
    // counted nowhere and shows up as the remainder in executeBatchDownloadPlan.
    return [tally](const DownloadStartResult& result) {
        if (result.started) {
            ++tally->started;
            if (result.downloadId) {
                tally->startedIds.append(*result.downloadId);
            }
        } else if (result.cancelled || !result.failureMessage) {
            ++tally->cancelled;
        }
    };
}

QCoro::Task<bool> DownloadRoad::awaitExtractionBreaker(QString url, ContinueTest canContinue,
                                                       std::function<void(QString, int)> onWaiting) {
    // Stays empty when nobody listens, and the wait gets an empty function.
    std::function<void(int)> reporter;
    if (onWaiting) {
        // Only a wait that someone hears of names the site, and names it once.
        reporter = [onWaiting = std::move(onWaiting), platform = PlatformDetector::detectPlatform(url),
                    names = translations(), name = std::optional<QString>()](int seconds) mutable {
            // The lambda is mutable so that the name, looked up at the first report, is kept for
            // the later ones.
            if (!name) {
                name = VideoPlatformX::displayName(platform, names);
            }
            onWaiting(*name, seconds);
        };
    }
    // Once disposed, the road gives the wait up at its next step.
    ContinueTest whileMounted = [life = Lifetime(m_disposal), canContinue = std::move(canContinue)] {
        // Life is asked first, so the caller's test is not run once the road is disposed.
        return life && canContinueNow(canContinue);
    };
    return m_breakerWait.wait(std::move(url), std::move(whileMounted), std::move(reporter));
}

// A preset named Movies with unsaved changes to MP4 at 1080 reads "Movies (MP4 1080p)"; unchanged
// it reads "Movies". A blank name gives way to the preset's id.
QString DownloadRoad::activePresetDownloadDescription(const ActivePresetState& state) const {
    QString description = state.activePreset.name.trimmed();
    if (description.isEmpty()) {
        description = state.activePresetId;
    }
    if (state.isModified()) {
        description += u" ("_s + presetConfigSummary(state.currentConfig) + u")"_s;
    }
    return description;
}

QString DownloadRoad::presetConfigSummary(const FormatPresetExtended& preset) const {
    const QString container = preset.containerFormat.trimmed().toLower();
    // An empty container and "auto" mean the same and show the translated word; any other is put
    // in capitals, so " mkv " becomes "MKV".
    const QString format = container.isEmpty() || container == "auto"_L1 ? text(u"home.preset.formatAuto"_s)
                                                                         : container.toUpper();
    // Audio leaves the resolution out: MP3 at 192 gives "MP3 192kbps", and without a bitrate just
    // "MP3".
    if (preset.audioOnly) {
        return preset.audioBitrate ? format + u" "_s + QString::number(*preset.audioBitrate) + u"kbps"_s
                                   : format;
    }
    return format + u" "_s +
           (preset.maxResolution < 1 ? text(u"home.preset.bestQualityShort"_s)
                                     : QString::number(preset.maxResolution) + u"p"_s);
}

QCoro::Task<> DownloadRoad::rememberPlatformChoice(VideoPlatform platform, DownloadConfig config) {
    // Also guards the first() below, which needs a selected quality.
    if (config.selectedQualities.isEmpty()) {
        co_return;
    }
    const Lifetime life(m_disposal);
    const QString platformName = VideoPlatformX::displayName(platform, translations());
    // The messages name the first selected quality only, however many the config holds.
    const QString qualityText = config.selectedQualities.first().qualityText;
    auto saving = keepPlatformPreference(preferenceFromConfig(config, platform));
    const bool saved = co_await std::move(saving);
    // The save has run its course either way; a road gone meanwhile only leaves out the log line
    // and the toast.
    if (!life) {
        co_return;
    }
    if (!saved) {
        log(LogLevel::error, u"Failed to save platform preference"_s);
        toast(ToastKind::error, u"home.preferenceSaveFailed"_s);
        co_return;
    }
    log(LogLevel::info, u"💾 Saved preference for "_s + platformName + u": "_s + qualityText);
    toast(ToastKind::success, u"home.preferenceSaved"_s, preferenceSavedArguments(platformName, qualityText));
}

// Three endings: a throw is logged and toasted, an answer of false is toasted only, and a kept
// save is logged without a toast. A config without overrides does nothing.
QCoro::Task<> DownloadRoad::saveOverridesAsDefaults(DownloadConfig config) {
    if (!config.hasOverrides()) {
        co_return;
    }
    const Lifetime life(m_disposal);
    // The outcome is carried out of the try block in flags, because logging in the handler would
    // use members before the road's life has been tested.
    bool held = false;
    bool failed = false;
    try {
        auto saving = m_ports.settings->saveFormatDefaults(std::move(config));
        held = co_await std::move(saving);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!life) {
        co_return;
    }
    if (failed) {
        log(LogLevel::error, u"Failed to save global download defaults"_s);
        toast(ToastKind::error, u"home.preferenceSaveFailed"_s);
    } else if (held) {
        log(LogLevel::info, u"💾 Saved format overrides as global defaults"_s);
    } else {
        toast(ToastKind::error, u"home.preferenceSaveFailed"_s);
    }
}

QCoro::Task<bool> DownloadRoad::keepPlatformPreference(PlatformQualityPreference preference) {
    // Held for the length of the save, so the settings stay alive even if the road goes meanwhile.
    const std::shared_ptr<IntakeSettings> settings = m_ports.settings;
    bool kept = true;
    try {
        auto saving = settings->savePlatformPreference(std::move(preference));
        co_await std::move(saving);
    } catch (const std::exception&) {
        kept = false;
    }
    co_return kept;
}

} // namespace korvel
