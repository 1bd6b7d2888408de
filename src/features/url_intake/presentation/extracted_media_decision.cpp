/*
 * Turns one extracted URL into a started download, a question to the user, or nothing. decide
 * tries its routes in a fixed order, and the first that settles on a quality wins: TikTok's own
 * path, a format picked on the page, a lone item or image gallery, the active preset, the saved
 * platform choice, and last the sheet. The starts all go through the shared download road.
 * Coroutines here can outlast their object, so those that use members after a wait hold a Lifetime
 * and test it first; m_flow tells separately whether the home flows still run.
 */
#include "features/url_intake/presentation/extracted_media_decision.h"

#include "core/auth/cookie_lease_file.h"
#include "core/config/brand_config.h"
#include "core/l10n/translation_lookups.h"
#include "core/platform/path_service.h"
#include "core/providers/async_value.h"
#include "core/utils/async/detach.h"
#include "core/storage/brand_download_path_resolver.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/uri.h"
#include "core/utils/url/url_normalizer.h"
#include "features/download_runtime/domain/runtime/download_intent_key.h"
#include "features/download_model/domain/services/preset_policy_resolver.h"
#include "features/extraction/domain/usecases/first_settled.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_model/domain/services/preset_quality_matcher.h"
#include "features/download_submission/domain/preset_download_config.h"
#include "features/download_submission/domain/quality_choice.h"

#include <QDir>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The automatic starts' toasts stay long enough to reach their "Edit".
constexpr std::chrono::milliseconds kEditableToastDuration{5000};

} // namespace

ExtractedMediaDecision::ExtractedMediaDecision(std::shared_ptr<HomeDownloadRoad> road, RoadPorts ports,
                                               std::shared_ptr<IntakePrompter> prompter,
                                               CapturePopupDecision& capture, StartChecks& checks,
                                               Lifetime flow, QObject* parent)
    : QObject(parent)
    , m_road(std::move(road))
    , m_ports(std::move(ports))
    , m_prompter(std::move(prompter))
    , m_capture(capture)
    , m_checks(checks)
    , m_flow(std::move(flow)) {}

void ExtractedMediaDecision::log(LogLevel level, const QString& line) const {
    m_ports.reports->log(level, line);
}

// Silent once the home flows have ended, so a caller that has waited need only check that this
// object lives.
void ExtractedMediaDecision::toast(ToastKind kind, const QString& key,
                                   const StartNotices::Arguments& arguments) const {
    if (m_flow) {
        m_ports.notices->toast(kind, key, arguments);
    }
}

// Edits and returns its own copy, so the caller's extraction stays as it was. An empty request,
// one identical to the extracted URL, or one that is not http or https with a host leaves the info
// unchanged; an ftp address, for example, does not replace the extracted one.
VideoInfo ExtractedMediaDecision::bindVideoInfoToDownloadRequest(VideoInfo info,
                                                                 const std::optional<QString>& requestUrl) {
    const QString trimmed = requestUrl.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || trimmed == info.url) {
        return info;
    }
    const auto uri = Uri::tryParse(trimmed);
    if (!uri || (uri->scheme() != "http"_L1 && uri->scheme() != "https"_L1) || uri->host().isEmpty()) {
        return info;
    }
    info.url = trimmed;
    // The site the extraction carried was the old URL's.
    info.urlPlatform.reset();
    return info;
}

// Looks for the quality whose locator is exactly the fixed prefix plus the format id. A miss gives
// nullopt, and decide carries on with its other rules.
std::optional<Quality> ExtractedMediaDecision::catalogFormatQuality(const VideoInfo& info,
                                                                   const QString& formatId) {
    const QString locator = u"ytdlp:raw:"_s + formatId;
    // Iterates by value, because a hit may have its locator rewritten while the list in info must
    // keep the original.
    for (Quality quality : info.availableQualities) {
        if (quality.encryptedUrl != locator) {
            continue;
        }
        // In yt-dlp's format syntax the plus merges two streams and the slash gives a fallback.
        // Format 137 without sound becomes ytdlp:raw:137+bestaudio/137: video 137 with the best
        // audio, or 137 alone when that pair cannot be had.
        if (quality.isVideoOnly) {
            quality.encryptedUrl = locator + u"+bestaudio/"_s + formatId;
        }
        return quality;
    }
    return std::nullopt;
}

// Rebuilds a download config from a remembered choice, around the one quality that was matched for
// this media.
std::optional<DownloadConfig>
ExtractedMediaDecision::configFromSavedPreference(const PlatformQualityPreference& preference,
                                                  const Quality& quality) {
    // A preference with none of these details has nothing to add to the quality itself, so the
    // road is given no config at all.
    if (!preference.hasFormatOverrides() && !preference.fileType && !preference.qualityIntent
        && !preference.qualityTarget) {
        return std::nullopt;
    }
    DownloadConfig config;
    config.selectedQualities = {quality};
    // Indexed by the integer value of mediaType: 0 gives video, 1 audio, 2 image, 3 subtitle. The
    // table must keep the order of that enum and grow with it, since the value is used directly as
    // the index. It serves only when no file type was saved.
    static const DownloadFileType byMediaType[] = {DownloadFileType::video, DownloadFileType::audio,
                                                   DownloadFileType::image, DownloadFileType::subtitle};
    config.fileType = preference.fileType.value_or(byMediaType[int(preference.mediaType)]);
    config.qualityIntent = preference.qualityIntent.value_or(DownloadQualityIntent::recommended);
    config.qualityTarget = preference.qualityTarget;
    // Codecs, container and frame rate are saved as strings and parsed only when present; an
    // absent one leaves the override as DownloadConfig sets it.
    if (preference.videoCodec) {
        config.videoCodecOverride = videoCodecFromDbString(preference.videoCodec);
    }
    if (preference.audioCodec) {
        config.audioCodecOverride = audioCodecFromDbString(preference.audioCodec);
    }
    if (preference.containerFormat) {
        config.containerFormatOverride = containerFormatFromDbString(preference.containerFormat);
    }
    if (preference.fpsPreference) {
        config.fpsOverride = fpsFromDbString(preference.fpsPreference);
    }
    // From here the fields are copied without a test, so whatever the preference holds replaces
    // the config's default.
    config.maxResolutionOverride = preference.maxResolution;
    config.subtitlesEnabled = preference.subtitlesEnabled;
    config.subtitlesLanguages = preference.subtitlesLanguages;
    config.subtitlesFormat = preference.subtitlesFormat;
    config.downloadOptions.embedThumbnail = preference.embedThumbnail;
    config.downloadOptions.embedMetadata = preference.embedMetadata;
    config.downloadOptions.embedChapters = preference.embedChapters;
    config.sponsorBlockEnabled = preference.sponsorBlockEnabled;
    config.sponsorBlockAction = preference.sponsorBlockAction;
    config.sponsorBlockCategories = preference.sponsorBlockCategories;
    config.enforceUniversalPlaybackProfile = false;
    return config;
}

// Takes its arguments by value, because the coroutine goes on after the call that started it has
// returned.
QCoro::Task<bool> ExtractedMediaDecision::decide(VideoInfo info, DownloadSubmissionSnapshot snapshot,
                                                 ProxyRouteSnapshot proxyRoute) {
    const Lifetime life(this);
    // Only a submission without dialogs asks for admission, and only where library services exist.
    // The check runs before the capture tokens and the page format are taken, so a refusal uses up
    // neither.
    if (snapshot.suppressInteractiveFallback && m_ports.library) {
        auto admitting = m_checks.libraryAdmitsAutomaticStart(snapshot.settings);
        const bool admitted = co_await std::move(admitting);
        if (!admitted || !life) {
            co_return false;
        }
    }
    // The origin read here matters three times below: whether more options were asked for, which
    // start settings apply, and what the capture popup is told of the result.
    const CaptureOrigin origin = m_capture.consumeCaptureTokens(info.url);
    const std::optional<QString> pageFormat = m_ports.formats->takeFormat(info.url);
    const SettingsState settings =
        CapturePopupDecision::downloadStartSettingsForOrigin(snapshot.settings, origin.direct);
    // Manual mode switches off the automatic rules below, except for a format picked on the page,
    // which is looked up regardless.
    const bool manual = origin.moreOptions || snapshot.activePreset.useManualMode;
    const FormatPresetExtended& preset = snapshot.activePreset.currentConfig;
    const VideoPlatform platform = info.sitePlatform();
    const QList<Quality>& qualities = info.availableQualities;

    // TikTok leaves here with its own selection of outputs, so none of the quality rules below
    // apply to it. The preset goes along to supply the rest of the config.
    if (platform == VideoPlatform::tiktok) {
        auto deciding = decideTikTok(info, preset, settings, origin, manual, proxyRoute);
        co_return co_await std::move(deciding);
    }
    // The person chose the format on the page itself: it needs no question.
    std::optional<Quality> direct = pageFormat ? catalogFormatQuality(info, *pageFormat) : std::nullopt;
    if (pageFormat) {
        log(LogLevel::info, direct ? u"Format chosen on the page: "_s + *pageFormat + u" -> "_s + direct->qualityText
                                   : u"Format chosen on the page is not offered: "_s + *pageFormat);
    }
    // Both shortcuts also serve when the page's format was not found. With exactly one quality
    // there is nothing to choose; otherwise allImagesQuality decides whether the entries can start
    // as one gallery.
    if (!direct && !manual && qualities.size() == 1) {
        log(LogLevel::info, u"Single item detected -> auto-downloading"_s);
        direct = qualities.first();
    } else if (!direct && !manual) {
        direct = allImagesQuality(info);
        if (direct) {
            log(LogLevel::info, u"Pure image gallery detected -> auto-downloading all images"_s);
        }
    }
    if (direct) {
        auto starting = startWithPresetQuality(info, *direct, preset, settings, proxyRoute);
        const DownloadStartResult result = co_await std::move(starting);
        // The object may be gone after the wait, so the capture decision is reached only while it
        // lives. The result is a local value and can be returned either way.
        if (life) {
            m_capture.maybeEmitDirectDownloadStarted(origin, info, result);
        }
        co_return result.started;
    }
    // Set only when the preset forbids a substitute. It then bars the saved platform choice too,
    // so the question goes to the sheet, or the submission ends if it may open no dialog.
    bool blocked = false;
    if (!manual && canApplySavedChoice(info)) {
        const PresetMatchOutcome match = PresetQualityMatcher::match(qualities, preset, platform);
        switch (match.kind) {
        case PresetMatchOutcome::Kind::matched: {
            const QString description = m_road->activePresetDownloadDescription(snapshot.activePreset);
            log(LogLevel::info, u"Auto-downloading via active preset \""_s + description + u"\" → "_s
                                    + match.quality->qualityText);
            // The toast comes before the start; its edit learns the row once it exists.
            const auto presetRow = std::make_shared<std::optional<qint64>>();
            // The action gets copies of what it needs, and the row id through a shared pointer
            // that is read at the click. A plain copy of the id would stay empty, as no download
            // exists yet.
            editableToast(u"home.autoDownloadingByPreset"_s,
                          presetToastArguments(description, match.quality->qualityText),
                          [info, presetRow, proxyRoute, settings](ExtractedMediaDecision& decision) {
                              detach(decision.editPresetDownload(info, *presetRow, proxyRoute, settings),
                                     &decision);
                          });
            auto starting = startWithPresetQuality(info, *match.quality, preset, settings, proxyRoute);
            const DownloadStartResult result = co_await std::move(starting);
            *presetRow = result.downloadId;
            if (life) {
                m_capture.maybeEmitDirectDownloadStarted(origin, info, result);
            }
            co_return result.started;
        }
        case PresetMatchOutcome::Kind::blocked:
            log(LogLevel::info, u"Active preset \""_s + preset.name
                                    + u"\" blocked auto-pick (fallbackBehavior=block, no exact match) — surfacing dialog"_s);
            blocked = true;
            break;
        // Unlike a block, a scope mismatch or a missing candidate leaves blocked false, and the
        // saved platform choice gets its turn.
        case PresetMatchOutcome::Kind::scopeMismatch:
            log(LogLevel::info, u"Active preset \""_s + preset.name + u"\" scoped to "_s
                                    + preset.platformScope.value_or(QString()) + u" but URL platform is "_s
                                    + name(platform) + u" — falling through to Rule 2"_s);
            break;
        case PresetMatchOutcome::Kind::noCandidate:
            break;
        }
    }
    const std::optional<PlatformQualityPreference> preference =
        m_ports.settings->platformPreference(platform);
    if (!manual && !blocked && preference && canApplySavedChoice(info)) {
        const PlatformPreferenceResolution resolution =
            resolveQualityForPlatformPreference(*preference, qualities, l10n::namedTranslationLookup());
        const QString platformName = VideoPlatformX::displayName(platform, m_road->translations());
        // A match may carry a warning, which is logged but does not stop the start. Without a
        // match the flow goes on to the sheet.
        if (resolution.matched && resolution.quality) {
            if (resolution.warning) {
                log(LogLevel::warning, savedChoiceWarningLine(platformName, resolution));
            }
            const std::optional<DownloadConfig> config = configFromSavedPreference(*preference, *resolution.quality);
            log(LogLevel::info, u"Using saved preference for "_s + platformName + u": "_s
                                    + resolution.quality->qualityText);
            // This edit changes the remembered choice, so it needs no row id, unlike that of the
            // preset toast.
            editableToast(u"home.autoDownloading"_s, savedPreferenceToastArguments(info.title, platformName),
                          [info, platform](ExtractedMediaDecision& decision) {
                              detach(decision.editSavedPreference(info, platform), &decision);
                          });
            auto starting = m_road->startDownloadWithQuality(info, *resolution.quality, config, proxyRoute, settings);
            const DownloadStartResult result = co_await std::move(starting);
            if (life) {
                m_capture.maybeEmitDirectDownloadStarted(origin, info, result);
            }
            co_return result.started;
        }
        log(LogLevel::warning, u"Saved "_s + platformName
                                   + u" preference is unavailable; requesting an explicit quality choice"_s);
    }
    // From here on only a question could settle the matter. Manual mode and a blocking preset
    // arrive here too, so for a submission without dialogs both end in false.
    if (snapshot.suppressInteractiveFallback) {
        log(LogLevel::warning, u"Automatic admission could not resolve the saved preset without input"_s);
        co_return false;
    }
    auto choosing = m_prompter->chooseDownloadConfig(info, platform, std::nullopt, 1);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    // The sheet can stay open long enough for the object or the home flows to end. No answer, or
    // one without a quality, starts nothing.
    if (!life || !m_flow || !chosen || chosen->selectedQualities.isEmpty()) {
        co_return false;
    }
    // A start from the sheet hands the road a recorder, whereas the automatic starts above report
    // to m_capture themselves once they have a result.
    auto starting = m_road->startDownloadWithConfig(info, *chosen, m_capture.configPopupRecorder(origin, info), proxyRoute, settings, {},
                                            {}, origin.direct);
    co_return co_await std::move(starting);
}

IntakePrompter::Arguments ExtractedMediaDecision::presetToastArguments(const QString& description,
                                                                       const QString& quality) {
    return {{u"preset"_s, description}, {u"quality"_s, quality}};
}

IntakePrompter::Arguments ExtractedMediaDecision::savedPreferenceToastArguments(const QString& title,
                                                                                const QString& platform) {
    return {{u"title"_s, title}, {u"platform"_s, platform}};
}

// Common start for a page format, a lone item, a gallery and a preset match. The preset's save
// location goes along here, which the start from a saved preference does not pass.
QCoro::Task<DownloadStartResult>
ExtractedMediaDecision::startWithPresetQuality(VideoInfo info, Quality quality, FormatPresetExtended preset,
                                               SettingsState settings, ProxyRouteSnapshot route) {
    // Must come before the call below, which moves quality away.
    const DownloadConfig config = buildConfigFromPreset(preset, quality);
    auto starting =
        m_road->startDownloadWithQuality(std::move(info), std::move(quality), config, std::move(route),
                                         std::move(settings), preset.downloadSaveLocation());
    co_return co_await std::move(starting);
}

void ExtractedMediaDecision::editableToast(const QString& key, const IntakePrompter::Arguments& arguments,
                                           std::function<void(ExtractedMediaDecision&)> edit) {
    // Tested here for showing the toast and again at the click, as the flow may end in between.
    if (!m_flow) {
        return;
    }
    // The toast may outlive the decision: its action finds it through a guard.
    m_prompter->actionToast(
        ToastKind::success, key, arguments, u"common.edit"_s,
        [this, life = Lifetime(this), edit = std::move(edit)] {
            if (life && m_flow) {
                edit(*this);
            }
        },
        kEditableToastDuration);
}

// Only the remembered choice changes: the download that the toast announced is not touched, and no
// new one starts.
QCoro::Task<> ExtractedMediaDecision::editSavedPreference(VideoInfo info, VideoPlatform platform) {
    const Lifetime life(this);
    auto choosing = m_prompter->chooseDownloadConfig(info, platform, std::nullopt, 1);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    if (!life || !m_flow || !chosen || chosen->selectedQualities.isEmpty()) {
        co_return;
    }
    const QString platformName = VideoPlatformX::displayName(platform, m_road->translations());
    const QString qualityText = chosen->selectedQualities.first().qualityText;
    auto saving = m_road->keepPlatformPreference(HomeDownloadRoad::preferenceFromConfig(*chosen, platform));
    const bool saved = co_await std::move(saving);
    // Testing life is enough here, because toast checks the flow itself and a failed save is
    // logged even after the flow has ended.
    if (!life) {
        co_return;
    }
    if (!saved) {
        log(LogLevel::error, u"Failed to update platform preference"_s);
        co_return;
    }
    toast(ToastKind::success, u"home.preferenceSaved"_s, HomeDownloadRoad::preferenceSavedArguments(platformName, qualityText));
}

QCoro::Task<> ExtractedMediaDecision::editPresetDownload(VideoInfo info,
                                                         std::optional<qint64> presetDownloadId,
                                                         ProxyRouteSnapshot proxyRoute,
                                                         SettingsState settings) {
    const Lifetime life(this);
    const VideoPlatform platform = info.sitePlatform();
    auto choosing = m_prompter->chooseDownloadConfig(info, platform, std::nullopt, 1);
    const std::optional<DownloadConfig> chosen = co_await std::move(choosing);
    if (!life || !m_flow || !chosen || chosen->selectedQualities.isEmpty()) {
        co_return;
    }
    // A finished file is the user's: only an unfinished preset download is replaced.
    std::optional<qint64> replaced;
    // The status is looked up now, after the sheet has closed, since the download may have
    // finished while it was open. With no id or no such row nothing is replaced, and the new
    // choice starts in addition.
    for (const DownloadEntity& row : m_road->currentRows()) {
        if (presetDownloadId && row.id == *presetDownloadId && row.status != DownloadStatus::completed) {
            replaced = row.id;
        }
    }
    // Discarding is awaited first, so the new start is made only after that call has ended.
    if (replaced) {
        auto discarding = HomeDownloadRoad::discardStartedDownloads(m_ports.rows, QList<qint64>{*replaced});
        co_await std::move(discarding);
        if (!life || !m_flow) {
            co_return;
        }
    }
    auto starting = m_road->startDownloadWithConfig(info, *chosen, {}, proxyRoute, settings);
    co_await std::move(starting);
}

QCoro::Task<bool> ExtractedMediaDecision::decideTikTok(VideoInfo info, FormatPresetExtended preset,
                                                       SettingsState settings, CaptureOrigin origin,
                                                       bool manual, ProxyRouteSnapshot route) {
    const Lifetime life(this);
    // Manual mode takes the outputs from the dialog, so neither the stored profile nor the library
    // destination is read.
    if (manual) {
        auto asking = m_prompter->showTikTokPostDownloadDialog(info.url, std::nullopt);
        const std::optional<TikTokDownloadOptions> chosen = co_await std::move(asking);
        if (!life || !m_flow || !chosen) {
            co_return false;
        }
        auto starting = startTikTokOutputs(std::move(info), std::move(preset), std::move(settings), std::move(origin),
                                           *chosen, std::move(route), u"tiktokDownload.outputsUnavailableChooseAgain"_s);
        co_return co_await std::move(starting);
    }
    const std::optional<TikTokDownloadOptions> profile =
        m_ports.settings->tiktokDownloadProfile();
    // Without a stored profile the default-constructed options apply.
    TikTokDownloadOptions options = profile.value_or(TikTokDownloadOptions{});
    // Whatever the reading yields replaces the location stored in the profile. It involves a wait,
    // hence the new check of the object and the flow.
    if (m_ports.library) {
        // A library brand saves where its download destination now points.
        auto reading = m_checks.readLibraryDownloadDestination();
        options.saveLocation = co_await std::move(reading);
        if (!life || !m_flow) {
            co_return false;
        }
    }
    auto starting = startTikTokOutputs(std::move(info), std::move(preset), std::move(settings), std::move(origin),
                                       std::move(options), std::move(route), u"tiktokDownload.outputsUnavailable"_s);
    co_return co_await std::move(starting);
}

// Common end of both TikTok routes. emptyKey lets each give its own warning when the options
// select nothing from this post: the manual route's key asks for another choice, the automatic
// one's does not.
QCoro::Task<bool> ExtractedMediaDecision::startTikTokOutputs(VideoInfo info, FormatPresetExtended preset,
                                                             SettingsState settings, CaptureOrigin origin,
                                                             TikTokDownloadOptions options,
                                                             ProxyRouteSnapshot route, QString emptyKey) {
    const QList<Quality> selected = selectTikTokProfileQualities(info, options);
    if (selected.isEmpty()) {
        toast(ToastKind::warning, emptyKey);
        co_return false;
    }
    // The preset shapes the config around the first output, then the full list replaces that
    // single quality. If three outputs match, the config is built for the first and carries all
    // three.
    DownloadConfig config = buildConfigFromPreset(preset, selected.first());
    config.selectedQualities = selected;
    const QString location = options.saveLocation.value_or(QString()).trimmed();
    // A non-blank location in the options wins over the preset's. With a preset of /videos,
    // options holding only spaces give /videos, and options holding /clips give /clips.
    std::optional<QString> basePath = preset.saveLocation;
    if (!location.isEmpty()) {
        basePath = location;
    }
    // Made before the call because info is moved into it. C++ leaves the order of evaluating
    // arguments open, so building the recorder inline could read an info already emptied.
    auto recorder = m_capture.configPopupRecorder(origin, info);
    auto starting = m_road->startDownloadWithConfig(std::move(info), std::move(config), std::move(recorder), std::move(route),
                                            std::move(settings), {}, basePath, origin.direct, {}, {},
                                            std::move(options));
    co_return co_await std::move(starting);
}

} // namespace korvel
