/*
 * Builds the short texts that say what a download from the popup would produce, and keeps the
 * latest set for listeners. buildCaptureOutputSummary() picks between asking, one preset line for
 * every site, and lines per site with a question as fallback; the helpers above it word a single
 * line. The notifier runs the compute function it was given and signals only when the result
 * differs from the one it holds.
 */
#include "features/capture/presentation/capture_output_summary_notifier.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "features/command_bar/domain/preset_display.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

namespace korvel {

namespace {

// Compares without regard to case, so "HEVC" and "h265" both give "H.265". An unknown codec gives
// an empty text, which capturePresetLine() leaves out.
QString captureVideoCodecLabel(const QString& codec)
{
    const QString name = codec.toLower();
    if (name == QLatin1String("h264"))
        return QStringLiteral("H.264");
    if (name == QLatin1String("h265") || name == QLatin1String("hevc"))
        return QStringLiteral("H.265");
    if (name == QLatin1String("vp9"))
        return QStringLiteral("VP9");
    if (name == QLatin1String("av1"))
        return QStringLiteral("AV1");
    return {};
}

QString captureAudioCodecLabel(const QString& codec)
{
    const QString name = codec.toLower();
    if (name == QLatin1String("aac"))
        return QStringLiteral("AAC");
    if (name == QLatin1String("opus"))
        return QStringLiteral("Opus");
    if (name == QLatin1String("mp3"))
        return QStringLiteral("MP3");
    return {};
}

// The non-empty texts joined by a middle dot.
QString joinCaptureDetail(const QStringList& parts)
{
    // Empty parts are dropped first, since joining them would leave stray separators: an empty
    // codec text, no subtitles and "Videos" give just "Videos".
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(QStringLiteral(" · "));
}

CaptureOutputLine capturePresetLine(const FormatPresetExtended& preset, const PresetDisplayDefaults& defaults,
                                    const QString& location, const CaptureOutputLabels& labels)
{
    // "AUTO" is the one format text that gets translated; others are shown as they come.
    QString format = PresetDisplay::popoverFormat(preset, defaults);
    if (format == QLatin1String("AUTO"))
        format = labels.automatic;
    if (preset.audioOnly) {
        const AudioQualityChoice choice = preset.audioQualityChoice();
        // Automatic is the starting value and also covers an explicit bitrate that has no number.
        // With format "MP3" and a bitrate of 192 the title reads "MP3 · 192 kbps".
        QString quality = labels.automatic;
        if (choice.intent == AudioQualityIntent::bestAvailable)
            quality = labels.bestAvailable;
        else if (choice.intent == AudioQualityIntent::explicitBitrate && choice.bitrate)
            quality = QString::number(*choice.bitrate) + QStringLiteral(" kbps");
        return {format + QStringLiteral(" · ") + quality, joinCaptureDetail({labels.audioOnly, location}),
                CaptureOutputKind::audio};
    }
    QString resolution = labels.bestQualityShort;
    // A maximum of 0 means no limit and keeps the best-quality label. With 1080, a preset that
    // falls back to the nearest resolution shows the maximum label before "1080p", because the
    // result may be lower; other presets show "1080p" alone.
    if (preset.maxResolution != 0) {
        const QString height = QString::number(preset.maxResolution) + QStringLiteral("p");
        resolution = preset.fallbackBehavior == FormatPresetFallback::nearest
            ? labels.maximum + QLatin1Char(' ') + height
            : height;
    }
    // Codecs are joined by a plus before the detail is put together, so "h264" and "aac" become
    // the single part "H.264 + AAC". If only one is known, it stands alone.
    QStringList codecs;
    for (const QString& label : {captureVideoCodecLabel(preset.videoCodec), captureAudioCodecLabel(preset.audioCodec)}) {
        if (!label.isEmpty())
            codecs << label;
    }
    const QString subtitles = preset.subtitlesEnabled.value_or(false) ? labels.subtitles : QString();
    return {format + QStringLiteral(" · ") + resolution,
            joinCaptureDetail({codecs.join(QStringLiteral(" + ")), subtitles, location}), CaptureOutputKind::video};
}

CaptureOutputLine captureTikTokLine(const TikTokDownloadOptions& options, const QString& location,
                                    const CaptureOutputLabels& labels)
{
    QStringList parts;
    if (options.hdVideo)
        parts << labels.hdVideo;
    if (options.sdVideo)
        parts << labels.sdVideo;
    if (options.watermarkedVideo)
        parts << labels.watermarkedVideo;
    if (options.mp3Audio)
        parts << labels.audio;
    if (options.photos)
        parts << labels.photos;
    // Photos count as visual output too. With MP3 as the only choice the line is of the audio
    // kind; MP3 together with HD video makes it video.
    const bool visual = options.hdVideo || options.sdVideo || options.watermarkedVideo || options.photos;
    return {parts.join(QStringLiteral(" + ")), location, visual ? CaptureOutputKind::video : CaptureOutputKind::audio};
}

} // namespace

CaptureOutputLabels CaptureOutputLabels::localized()
{
    const auto tr = [](const char* key) { return AppLocalizations::tr(QString::fromLatin1(key)); };
    // The values fill the struct by position, so their order must match the declaration order of
    // the CaptureOutputLabels fields. All of them are strings, so the compiler won't notice two
    // that are swapped.
    return {tr("home.advancedDefaults.maximum"), tr("home.preset.bestQualityShort"),
            tr("home.preset.qualityBestAvailable"), tr("home.advancedDefaults.automatic"), tr("home.audioOnly"),
            tr("home.preset.manualMode"), tr("home.preset.qualityAskSubtitle"), tr("configDialog.chooseQuality"),
            tr("home.advancedDefaults.subtitles"), tr("tiktokDownload.hdVideo"), tr("tiktokDownload.sdVideo"),
            tr("tiktokDownload.watermarkedVideo"), tr("configDialog.audio"), tr("tiktokDownload.photos")};
}

CaptureOutputSummary
buildCaptureOutputSummary(const ActivePresetState& state, const PresetDisplayDefaults& defaults,
                          const QString& downloadFolder, const CaptureOutputLabels& labels,
                          const std::optional<QString>& collectionLabel,
                          const std::vector<std::pair<VideoPlatform, PlatformQualityPreference>>& preferences,
                          const TikTokDownloadOptions& tiktok)
{
    const CaptureOutputLine ask{labels.manualMode, labels.askSubtitle, CaptureOutputKind::ask};
    CaptureOutputSummary summary;
    summary.chooseLabel = labels.chooseQuality;
    // In manual mode each download asks, so neither the preset nor the saved choices nor the
    // TikTok options add a line.
    if (state.useManualMode) {
        summary.fallback = ask;
        return summary;
    }
    const FormatPresetExtended& preset = state.currentConfig;
    // The preset's own folder comes first, then the collection's name, then the download folder.
    // The collection replaces the text only when the preset has no folder of its own.
    QString location = PresetDisplay::popoverSaveLocation(preset.saveLocation.value_or(downloadFolder));
    if (collectionLabel && !preset.saveLocation)
        location = *collectionLabel;
    const CaptureOutputLine presetLine = capturePresetLine(preset, defaults, location, labels);
    const QString scope = preset.platformScope.value_or(QString());
    if (!scope.isEmpty()) {
        // Saved choices of a site don't use the preset's folder: their location is the collection
        // if there is one, otherwise the general download folder.
        const QString savedLocation = collectionLabel ? *collectionLabel : PresetDisplay::popoverSaveLocation(downloadFolder);
        for (const auto& [platform, preference] : preferences) {
            summary.setLine(name(platform), {preference.qualityText, savedLocation,
                                             preference.mediaType == MediaType::audio ? CaptureOutputKind::audio
                                                                                      : CaptureOutputKind::video});
        }
        // The scope is stored text and may name no known platform. It gets the preset's line only
        // if converting it to a platform and back gives the same text.
        if (name(VideoPlatformX::fromDbString(scope)) == scope)
            summary.setLine(scope, presetLine);
        // A preset meant for one site says nothing about the others, so sites without a line of
        // their own get the question.
        summary.fallback = ask;
    } else {
        summary.fallback = presetLine;
    }
    // TikTok's own folder wins here; without one it shares the location worked out for the preset.
    const QString tiktokFolder = tiktok.saveLocation ? PresetDisplay::popoverSaveLocation(*tiktok.saveLocation) : location;
    summary.setLine(QStringLiteral("tiktok"), captureTikTokLine(tiktok, tiktokFolder, labels));
    return summary;
}

CaptureOutputSummaryNotifier::CaptureOutputSummaryNotifier(Compute compute, QObject* parent)
    : StateNotifierBase(parent)
    , m_compute(std::move(compute))
{
    // Computes at once, so summary() has its first value before anyone can connect to the signal.
    recompute();
}

void CaptureOutputSummaryNotifier::recompute()
{
    // Stays empty when the compute function throws, so an older summary is cleared rather than
    // shown as current. A second failure in a row compares equal to the first and sends no signal.
    std::optional<CaptureOutputSummary> next;
    try {
        next = m_compute();
    } catch (...) {
        appLogger().warning(QStringLiteral("[Capture] output summary unavailable"), LogError(std::current_exception()));
    }
    if (next == m_summary)
        return;
    m_summary = std::move(next);
    Q_EMIT stateChanged();
}

} // namespace korvel
