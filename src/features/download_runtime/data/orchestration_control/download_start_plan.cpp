/*
 * Works out the plan a row is started with again. `buildRetryPlanFromSettings` reuses a readable
 * saved plan with fresh cookies; otherwise it builds one from the settings, the active preset and
 * what the row's file name and quality label reveal. The static helpers read audio format and
 * bitrate out of those texts, `cookiesFor` supplies the sign-in data, and `applyPresetOptions`
 * lays the preset over the settings. Gallery, subtitle, audio and video rows leave the builder at
 * different points, each with only the fields it needs.
 */
#include "features/download_runtime/data/orchestration_control/download_start_plan.h"

#include "core/auth/cookie_lease_file.h"
#include "core/errors/error_is.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/services/container_planner.h"
#include "features/download_model/domain/services/format_selector_service.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"
#include "features/download_runtime/domain/orchestration/subtitle_output_names.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace korvel {

namespace {

// Compared with a lower-case extension without its dot. The extension "ogg" is handled apart,
// since its format has another name.
const QStringList kAudioExtensions{QStringLiteral("mp3"),  QStringLiteral("aac"),  QStringLiteral("m4a"),
                                   QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("wav"),
                                   QStringLiteral("alac")};

std::optional<QString> orNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// `nextProxy` is not required: without it the proxy comes from the settings.
DownloadStartPlanBuilder::DownloadStartPlanBuilder(Sources sources)
    : m_sources(std::move(sources)) {
    const char* owner = "DownloadStartPlanBuilder";
    requiredPort(m_sources.choices, owner, "plan choices");
    requiredPort(m_sources.cookies, owner, "plan cookies");
    requiredPort(m_sources.galleryPlans, owner, "gallery plan check");
    requiredPort(m_sources.log, owner, "plan log");
}

// Looks for the words anywhere in the label, ignoring case: "Audio 128kbps" and "MP3" are audio,
// "1080p" and a missing label are not. The answer decides whether the plan extracts audio or
// selects video.
bool DownloadStartPlanBuilder::isAudioOnlyDownload(const std::optional<QString>& qualityLabel) {
    const QString label = qualityLabel.value_or(QString()).toLower();
    const QStringList words{QStringLiteral("audio"), QStringLiteral("mp3"),  QStringLiteral("m4a"),
                            QStringLiteral("aac"),   QStringLiteral("opus"), QStringLiteral("flac"),
                            QStringLiteral("wav")};
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const QString& word) { return label.contains(word); });
}

// "Song.M4A" gives "m4a", "track.ogg" gives "vorbis" and "clip.mp4" gives nothing. Without a dot,
// `lastIndexOf` returns -1 and the whole name is compared.
std::optional<QString> DownloadStartPlanBuilder::audioFormatFromFilename(const QString& filename) {
    if (filename.isEmpty()) {
        return std::nullopt;
    }
    const QString extension = filename.mid(filename.lastIndexOf(QLatin1Char('.')) + 1).trimmed().toLower();
    if (kAudioExtensions.contains(extension)) {
        return extension;
    }
    if (extension == QLatin1String("ogg")) {
        return QStringLiteral("vorbis");
    }
    return std::nullopt;
}

std::optional<QString>
DownloadStartPlanBuilder::audioFormatFromQualityLabel(const std::optional<QString>& label) {
    if (!label || label->isEmpty()) {
        return std::nullopt;
    }
    const QString lower = label->toLower();
    // The order settles labels that name more than one format: "m4a opus" gives "opus".
    const QStringList order{QStringLiteral("opus"), QStringLiteral("m4a"), QStringLiteral("flac"),
                            QStringLiteral("aac"), QStringLiteral("mp3")};
    for (const QString& format : order) {
        if (lower.contains(format)) {
            return format;
        }
    }
    return std::nullopt;
}

// The file name wins over the label, and the label over the preference, so a retry tends to keep
// the format the row already has. With "talk.webm", the label "Audio opus" gives "opus"; the plain
// label "Audio" leaves it to the preference.
QString DownloadStartPlanBuilder::resolveRetryAudioFormat(const QString& filename,
                                                          const std::optional<QString>& label,
                                                          AudioCodecPreference preference) {
    if (const auto format = audioFormatFromFilename(filename)) {
        return *format;
    }
    if (const auto format = audioFormatFromQualityLabel(label)) {
        return *format;
    }
    switch (preference) {
    case AudioCodecPreference::aac:
        return QStringLiteral("aac");
    case AudioCodecPreference::opus:
        return QStringLiteral("opus");
    // Every other preference ends up as mp3, so the caller always gets a format.
    default:
        return QStringLiteral("mp3");
    }
}

// Needs two to four digits followed by a "k", with spaces allowed between: "320 kbps" gives 320
// and "128k" gives 128, while "5k" gives nothing. Digits such as "00" match but are dropped by the
// test for a positive value.
std::optional<qint64> DownloadStartPlanBuilder::audioBitrateFromText(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression pattern(QStringLiteral("(\\d{2,4})\\s*k(?:bps|b/s)?"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(*text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const qint64 kbps = match.captured(1).toLongLong();
    return kbps > 0 ? std::optional<qint64>(kbps) : std::nullopt;
}

// Same precedence as for the format: the label is read only when the file name holds no bitrate.
std::optional<qint64>
DownloadStartPlanBuilder::resolveRetryAudioBitrateKbps(const QString& filename,
                                                       const std::optional<QString>& label) {
    if (const auto kbps = audioBitrateFromText(filename)) {
        return kbps;
    }
    return audioBitrateFromText(label);
}

std::optional<QString> DownloadStartPlanBuilder::Authentication::cookiesFile() const {
    return lease ? std::optional<QString>(lease->path()) : std::nullopt;
}

// Prefers a cookie file and turns to the browser setting only when there is none. Apart from a
// snapshot time-out, a failure is logged and the start goes on, possibly with no cookies at all.
QCoro::Task<DownloadStartPlanBuilder::Authentication> DownloadStartPlanBuilder::cookiesFor(DownloadEntity row) const {
    // The builder may go while the lease is made: the body keeps its own sources.
    const Sources sources = m_sources;
    const QString url = row.sourceUrl.isEmpty() ? row.url : row.sourceUrl;
    CookieLease file;
    auto leasing = sources.cookies->cookiesFileForUrl(url);
    const Caught<CookieLease> leased = co_await caught(std::move(leasing));
    // The time-out is rethrown so that the caller can tell it from a plain lack of cookies; other
    // errors leave `file` empty.
    if (leased.isSuccess())
        file = *leased.dataOrNull();
    else if (errorIs<CookieSnapshotTimedOut>(leased.exceptionOrNull()))
        std::rethrow_exception(leased.exceptionOrNull());
    else
        sources.log->debug(QStringLiteral("[Retry] cookiesFile lookup failed: ") +
                           errorText(leased.exceptionOrNull()));
    std::optional<QString> browser;
    // Read only without a lease, so the result never carries both a file and a browser.
    if (!file) {
        try {
            browser = sources.cookies->cookiesFromBrowser();
        } catch (...) {
            sources.log->debug(QStringLiteral("[Retry] cookiesFromBrowser read failed: ") +
                               errorText(std::current_exception()));
        }
    }
    co_return Authentication{file, browser};
}

// A value the preset sets beats the settings; one it leaves unset falls back to them. Call it
// after the proxy and region are in `plan`, because it reads them back from there.
void DownloadStartPlanBuilder::applyPresetOptions(RetryDownloadPlan& plan,
                                                  const SettingsState& settings) const {
    std::optional<FormatPresetExtended> preset;
    // A preset that cannot be read counts as no preset, and the plan then follows the settings
    // alone.
    try {
        preset = m_sources.choices->activePreset();
    } catch (...) {
        m_sources.log->debug(QStringLiteral("[Retry] active preset read failed: ") +
                             errorText(std::current_exception()));
    }
    // Can be true only when there is a preset, which is what lets the lines below use `preset->`
    // after testing `preferred` alone.
    const bool preferred =
        preset && preset->subtitleLanguagePolicy == LanguagePreferencePolicy::preferredIfAvailable;
    plan.subtitlesEnabled =
        preset && preset->subtitlesEnabled ? *preset->subtitlesEnabled : settings.subtitlesEnabled;
    // A preferred language replaces the whole list from the settings with that single entry.
    plan.subtitlesLanguages =
        preferred ? QStringList{preset->preferredSubtitleLanguage} : settings.subtitlesLanguages;
    plan.subtitlesFormat =
        preset && preset->subtitlesFormat ? *preset->subtitlesFormat : settings.subtitlesFormat;
    plan.autoSubsOnly = preferred && preset->preferredSubtitleIsAutoGenerated;
    // Asking for automatic subtitles only must also include them, whatever the preset or settings
    // say; otherwise the two flags would contradict each other.
    plan.includeAutoSubs =
        plan.autoSubsOnly ||
        (preset && preset->includeAutoSubtitles ? *preset->includeAutoSubtitles : settings.includeAutoSubs);
    // Missing subtitles block the download only if they are enabled, a language is preferred and
    // the preset's fallback is to block.
    plan.requireSubtitles =
        plan.subtitlesEnabled && preferred && preset->subtitleTrackFallback == SubtitleTrackFallback::block;
    plan.embedSubtitles = settings.embedSubtitles;
    plan.sponsorBlockEnabled = settings.sponsorBlockEnabled;
    plan.sponsorBlockAction = settings.sponsorBlockAction;
    plan.sponsorBlockCategories = settings.sponsorBlockCategories;
    // The preset and the settings choose what is done to the file; the fetch
    // keeps the proxy and region the rebuild gave it and the record's defaults.
    DownloadOptions options =
        resolveDownloadOptions(settings, preset ? presetDownloadOptions(*preset) : DownloadOptionOverrides{},
                               {}, DownloadOptionPart::file);
    // These three are carried over before the whole option set is replaced below; without that the
    // fetch would lose its proxy and region.
    options.proxyUrl = plan.downloadOptions.proxyUrl;
    options.geoBypass = plan.downloadOptions.geoBypass;
    options.geoBypassCountry = plan.downloadOptions.geoBypassCountry;
    plan.downloadOptions = std::move(options);
}

// An empty result means the download method is not one planned here. An unreadable saved plan
// throws instead, so the row is not quietly started with other choices than those saved.
QCoro::Task<std::optional<RetryDownloadPlan>>
DownloadStartPlanBuilder::buildRetryPlanFromSettings(DownloadEntity row) const {
    // Refers into `row`, which is a by-value parameter kept in the coroutine frame, so it stays
    // valid across the await.
    const QString& method = row.downloadMethod;
    const bool gallery = method == DownloadMethod::galleryDl;
    if (method != DownloadMethod::ytdlp && method != DownloadMethod::ytdlpSubtitle && !gallery) {
        co_return std::nullopt;
    }
    const QString savedText = row.executionPlanJson.value_or(QString()).trimmed();
    std::optional<RetryDownloadPlan> saved;
    if (!savedText.isEmpty()) {
        // A gallery plan is only checked for being readable. `saved` stays empty, so the gallery
        // plan is built anew further down.
        if (gallery) {
            if (!m_sources.galleryPlans->isReadable(row)) {
                throw SavedPlanIncompatible();
            }
        } else {
            saved = RetryDownloadPlan::tryFromJsonString(savedText);
            if (!saved) {
                throw SavedPlanIncompatible();
            }
        }
    }
    // Copied once before the await, so the whole plan is built from one state of the settings even
    // if the user changes them meanwhile.
    const SettingsState settings = m_sources.choices->settings();
    // The extension the row already has decides the container; the preference counts only when the
    // extension names none.
    const ContainerFormatPreference container =
        containerFormatFromExtension(row.filename).value_or(settings.containerFormatPreference);
    const Authentication authentication = co_await cookiesFor(row);
    const std::optional<QString> cookiesFile = authentication.cookiesFile();
    const std::optional<QString> cookiesFromBrowser = authentication.cookiesFromBrowser;
    // A saved plan keeps all its choices and only gets new sign-in data. Settings and preset play
    // no part in it.
    if (saved) {
        co_return saved->withAuthentication(cookiesFile, cookiesFromBrowser, authentication.lease);
    }
    const std::optional<QString> proxy = m_sources.nextProxy ? m_sources.nextProxy->current() : settings.proxyUrl;

    // The plan's defaults are the values every rebuilt plan shares; the
    // settings' own network values are not used here.
    RetryDownloadPlan plan;
    plan.cookiesFile = cookiesFile;
    // The path above is just text; the lease behind the file travels with the plan, since
    // `authentication` ends when this coroutine returns.
    plan.cookiesFileLease = authentication.lease;
    plan.cookiesFromBrowser = cookiesFromBrowser;
    plan.downloadOptions.proxyUrl = proxy;
    // Gallery rows need no more than cookies and proxy. Returning here leaves their region options
    // at the plan's defaults.
    if (gallery) {
        co_return plan;
    }
    plan.downloadOptions.geoBypass = settings.geoBypass;
    plan.downloadOptions.geoBypassCountry = settings.geoBypassCountry;

    // Everything comes from the row, not from the preset. For "clip.en.vtt" the format is "vtt",
    // and a name without an extension gives "srt". A label containing "auto" sets both automatic
    // flags.
    if (method == DownloadMethod::ytdlpSubtitle) {
        const QString extension = QFileInfo(row.filename).suffix();
        const bool automatic = row.qualityLabel.value_or(QString()).toLower().contains(QLatin1String("auto"));
        plan.skipDownload = true;
        plan.subtitlesEnabled = true;
        plan.subtitlesLanguages = {SubtitleOutputNames::languageForFilename(row.filename)};
        plan.subtitlesFormat = extension.isEmpty() ? QStringLiteral("srt") : extension;
        plan.includeAutoSubs = automatic;
        plan.autoSubsOnly = automatic;
        // The subtitle is all this row fetches, so finding none must not pass as success.
        plan.requireSubtitles = true;
        co_return plan;
    }

    applyPresetOptions(plan, settings);
    if (isAudioOnlyDownload(row.qualityLabel)) {
        plan.extractAudio = true;
        plan.audioFormat =
            resolveRetryAudioFormat(row.filename, row.qualityLabel, settings.audioCodecPreference);
        // Stays empty when neither the name nor the label holds a bitrate.
        plan.audioBitrateKbps = resolveRetryAudioBitrateKbps(row.filename, row.qualityLabel);
        co_return plan;
    }

    // No height in the label means no target, and the selector for the best format is used
    // instead.
    const std::optional<int> target =
        QualityResolutionParser::parseHeight(row.qualityLabel.value_or(QString()));
    // Both codecs are fitted to the container first, because the selector and the sort order are
    // built from the same pair and must agree.
    const auto videoCodec =
        FormatSelectorService::normalizeVideoCodecForContainer(settings.videoCodecPreference, container);
    const auto audioCodec =
        FormatSelectorService::normalizeAudioCodecForContainer(settings.audioCodecPreference, container);
    QString selector =
        target
            ? FormatSelectorService::buildResolutionFormatSelector(
                  audioCodec, container, *target,
                  PlatformDetector::detectPlatform(row.browserUrl()) == VideoPlatform::youtube, videoCodec)
            : FormatSelectorService::buildBestFormatSelector(audioCodec, container, std::nullopt, videoCodec);
    // The planner's answer is copied into locals because the two checks below may replace parts of
    // it.
    const ContainerPlan containerPlan = ContainerPlanner::plan(container, std::nullopt, std::nullopt);
    QString mergeOrder = containerPlan.mergeFormatPriority;
    std::optional<QString> remux = containerPlan.remuxVideo;
    std::optional<QString> recode = containerPlan.recodeVideo;
    const std::optional<QString> output = orNone(containerPlan.outputExtension);
    const VideoPlatform platform = PlatformDetector::detectPlatform(row.url);
    // A forced recode takes the place of a remux, so the plan does not ask for both. A remux
    // becomes: no remux, recode "webm", merge order starting with webm.
    if (ContainerPlanner::shouldForceWebmOutputRecode(platform, recode, remux, std::nullopt, std::nullopt,
                                                      output)) {
        mergeOrder = QStringLiteral("webm/mkv/mp4");
        remux.reset();
        recode = QStringLiteral("webm");
    }
    // Sees what the webm check left behind, including a recode it has just set, so the order of
    // the two checks matters.
    if (ContainerPlanner::shouldForceMp4OutputRecode(platform, recode, remux, std::nullopt, output)) {
        mergeOrder = QStringLiteral("mp4/mkv/webm");
        remux.reset();
        recode = QStringLiteral("mp4");
    }
    QString sort;
    // Has to come after both checks, when `recode` is final. A webm recode drops the selector
    // built above for one that picks suitable sources; a target of 720 sorts by
    // "res:720,ext:webm:opus", no target by "res,ext:webm:opus".
    if (recode && recode->compare(QLatin1String("webm"), Qt::CaseInsensitive) == 0) {
        selector = ContainerPlanner::buildWebmRecodeSourceSelector(target);
        sort = target ? QStringLiteral("res:%1,ext:webm:opus").arg(*target)
                      : QStringLiteral("res,ext:webm:opus");
    } else {
        sort = FormatSelectorService::buildSortOptions(audioCodec, container, settings.fpsPreference, target,
                                                       videoCodec);
    }
    plan.format = selector;
    plan.sortOptions = sort;
    plan.videoFormat = output;
    plan.mergeFormatPriority = mergeOrder;
    plan.remuxVideo = remux;
    plan.recodeVideo = recode;
    plan.maxVideoHeight.reset();
    // Without a height in the label the field keeps the plan's default.
    if (target) {
        plan.targetVideoHeight = *target;
    }
    co_return plan;
}

} // namespace korvel
