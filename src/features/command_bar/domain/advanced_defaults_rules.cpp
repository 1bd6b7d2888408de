#include "features/command_bar/domain/advanced_defaults_rules.h"

#include "features/command_bar/domain/preset_display.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "features/media_output/domain/playback_output_policy.h"
#include "features/settings/domain/settings_state.h"

#include <QRegularExpression>
#include <array>

namespace korvel::AdvancedDefaultsRules {
namespace {

const QStringList kVideo{QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi"),
                         QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("flv")};
const QStringList kAudio{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("opus"), QStringLiteral("wav"),
                         QStringLiteral("flac")};

QString lit(const char* s)
{
    return QString::fromLatin1(s);
}

} // namespace

QString keyOf(const QString& key)
{
    return key.contains(QLatin1Char('.')) ? key : QStringLiteral("home.advancedDefaults.") + key;
}

QString text(const Translate& tr, const QString& key)
{
    return tr(keyOf(key), {});
}

QString normalizedFormat(const FormatPresetExtended& c)
{
    const QString f = c.containerFormat;
    if (!c.audioOnly && f == QLatin1String("auto"))
        return f;
    const QStringList& list = c.audioOnly ? kAudio : kVideo;
    if (list.contains(f))
        return f;
    return c.audioOnly ? lit("mp3") : lit("mp4");
}

QString formatChoice(const FormatPresetExtended& c)
{
    return c.playbackTarget ? PresetOptionRules::kPlatformPrefix + toString(*c.playbackTarget) : normalizedFormat(c);
}

QStringList formatOptions(bool audioOnly)
{
    QStringList options = audioOnly ? kAudio : QStringList{lit("auto")} + kVideo;
    for (const char* t : {"windows", "macos", "ios", "android"})
        options.append(PresetOptionRules::kPlatformPrefix + lit(t));
    return options;
}

bool requiresConversion(const FormatPresetExtended& c)
{
    if (c.audioOnly)
        return false;
    static const QStringList converted{lit("avi"), lit("mov"), lit("m4v"), lit("flv")};
    return converted.contains(normalizedFormat(c));
}

bool subtitlesOn(const FormatPresetExtended& c, const SettingsState& s)
{
    return !c.audioOnly && c.subtitlesEnabled.value_or(s.subtitlesEnabled);
}

QStringList videoCodecsFor(const FormatPresetExtended& c)
{
    if (c.playbackTarget)
        return PlaybackOutputPolicy::manualVideoCodecs(c.audioCodec, *c.playbackTarget);
    const QString f = normalizedFormat(c);
    if (f == QLatin1String("auto") || f == QLatin1String("mkv"))
        return {lit("auto"), lit("h264"), lit("h265"), lit("vp9"), lit("av1")};
    if (f == QLatin1String("webm"))
        return {lit("auto"), lit("vp9"), lit("av1")};
    if (f == QLatin1String("avi") || f == QLatin1String("flv"))
        return {lit("auto"), lit("h264")};
    return {lit("auto"), lit("h264"), lit("h265")};
}

QStringList audioCodecsFor(const FormatPresetExtended& c)
{
    if (c.playbackTarget)
        return PlaybackOutputPolicy::manualAudioCodecs(c.videoCodec, *c.playbackTarget);
    const QString f = normalizedFormat(c);
    if (f == QLatin1String("auto") || f == QLatin1String("mkv"))
        return {lit("auto"), lit("aac"), lit("opus")};
    if (f == QLatin1String("webm"))
        return {lit("auto"), lit("opus")};
    return {lit("auto"), lit("aac")};
}

QString shownVideoCodec(const FormatPresetExtended& c)
{
    return videoCodecsFor(c).contains(c.videoCodec) ? c.videoCodec : lit("auto");
}

QString shownAudioCodec(const FormatPresetExtended& c)
{
    return audioCodecsFor(c).contains(c.audioCodec) ? c.audioCodec : lit("auto");
}

QString formatChoiceLabel(const QString& choice, const Translate& tr)
{
    return PresetOptionRules::formatLabel(choice, tr);
}

QString videoQualityLabel(int height, const Translate& tr)
{
    if (height == 0)
        return text(tr, lit("bestAvailable"));
    QString value;
    switch (height) {
    case 1440:
        value = lit("1440p (2K)");
        break;
    case 2160:
        value = lit("2160p (4K)");
        break;
    case 4320:
        value = lit("4320p (8K)");
        break;
    default:
        value = QString::number(height) + QLatin1Char('p');
    }
    return text(tr, lit("maximum")) + QLatin1Char(' ') + value;
}

QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr)
{
    switch (choice.intent) {
    case AudioQualityIntent::bestAvailable:
        return text(tr, lit("bestAvailable"));
    case AudioQualityIntent::boundedAutomatic:
        return text(tr, lit("automatic"));
    case AudioQualityIntent::explicitBitrate:
        return QString::number(choice.bitrate.value_or(0)) + lit(" kbps");
    }
    return {};
}

QString videoCodecLabel(const QString& codec, const Translate& tr)
{
    static const QHash<QString, QString> names{{lit("h264"), lit("H.264 / AVC")},
                                               {lit("h265"), lit("H.265 / HEVC")},
                                               {lit("vp9"), lit("VP9")},
                                               {lit("av1"), lit("AV1")}};
    return names.value(codec, text(tr, lit("automatic")));
}

QString audioCodecLabel(const QString& codec, const Translate& tr)
{
    static const QHash<QString, QString> names{{lit("aac"), lit("AAC")}, {lit("opus"), lit("Opus")}};
    return names.value(codec, text(tr, lit("automatic")));
}

QString fixedAudioCodecLabel(const QString& format, const Translate& tr)
{
    if (format == QLatin1String("mp3"))
        return text(tr, lit("mp3Transcode"));
    static const QHash<QString, QString> names{
        {lit("m4a"), lit("AAC")}, {lit("opus"), lit("Opus")}, {lit("wav"), lit("PCM")}, {lit("flac"), lit("FLAC")}};
    return names.value(format, text(tr, lit("automatic")));
}

QString fpsLabel(const QString& fps, const Translate& tr)
{
    if (fps == QLatin1String("prefer60"))
        return text(tr, lit("prefer60Fps"));
    if (fps == QLatin1String("prefer30"))
        return text(tr, lit("prefer30Fps"));
    return text(tr, lit("automatic"));
}

QString fallbackLabel(FormatPresetFallback v, const Translate& tr)
{
    static const std::array<const char*, 3> keys{"useNearestQuality", "preferHigherQuality", "stopDownload"};
    return text(tr, lit(keys[static_cast<size_t>(v)]));
}

QString fallbackLabel(AudioTrackFallback v, const Translate& tr)
{
    static const std::array<const char*, 3> keys{"useOriginalTrack", "useAnyTrack", "stopDownload"};
    return text(tr, lit(keys[static_cast<size_t>(v)]));
}

QString fallbackLabel(SubtitleTrackFallback v, const Translate& tr)
{
    static const std::array<const char*, 3> keys{"skipSubtitles", "useAutomaticSubtitles", "stopDownload"};
    return text(tr, lit(keys[static_cast<size_t>(v)]));
}

QString fallbackLabel(ConversionFallback v, const Translate& tr)
{
    static const std::array<const char*, 2> keys{"useCompatibleFormat", "stopDownload"};
    return text(tr, lit(keys[static_cast<size_t>(v)]));
}

QString languagePolicyLabel(LanguagePreferencePolicy v, const Translate& tr)
{
    return text(tr, v == LanguagePreferencePolicy::sourceDefault ? lit("useDefault") : lit("chooseLanguageIfAvailable"));
}

std::optional<QString> lastPathPiece(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList pieces = path.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.constLast();
}

QString locationChoice(const FormatPresetExtended& c, const SettingsState& s, const std::optional<QString>& desktop)
{
    if (!c.saveLocation || *c.saveLocation == s.downloadPath)
        return lit("downloads");
    if (desktop && *c.saveLocation == *desktop)
        return lit("desktop");
    return lit("previous");
}

QStringList locationOptions(const QString& choice)
{
    QStringList options{lit("downloads"), lit("desktop")};
    if (choice == QLatin1String("previous"))
        options.append(choice);
    options.append(lit("choose"));
    return options;
}

QString locationLabel(const QString& option, const FormatPresetExtended& c, const Translate& tr)
{
    if (option == QLatin1String("downloads"))
        return text(tr, lit("folderDownloads"));
    if (option == QLatin1String("desktop"))
        return text(tr, lit("folderDesktop"));
    if (option == QLatin1String("choose"))
        return text(tr, lit("chooseFolder"));
    if (const auto piece = lastPathPiece(c.saveLocation.value_or(QString())))
        return *piece;
    return text(tr, lit("previousFolder"));
}

QString effectiveSaveLocation(const FormatPresetExtended& c, const SettingsState& s)
{
    return c.saveLocation.value_or(s.downloadPath);
}

QString locationSummary(const FormatPresetExtended& c, const SettingsState& s, const std::optional<QString>& desktop,
                        const Translate& tr)
{
    const QString choice = locationChoice(c, s, desktop);
    if (choice != QLatin1String("previous"))
        return locationLabel(choice, c, tr);
    const QString effective = effectiveSaveLocation(c, s);
    if (effective.isEmpty())
        return lit("Downloads");
    // A path of separators alone has no piece to show; it is shown as it stands.
    return lastPathPiece(effective).value_or(effective);
}

QString audioSummary(const FormatPresetExtended& c, const LanguageLabel& language, const Translate& tr)
{
    if (c.audioLanguagePolicy == LanguagePreferencePolicy::sourceDefault)
        return text(tr, lit("defaultValue"));
    return language(c.preferredAudioLanguage) + QLatin1Char(' ') + text(tr, lit("ifAvailable"));
}

QString subtitleSummary(const FormatPresetExtended& c, const LanguageLabel& language, const Translate& tr)
{
    if (c.subtitleLanguagePolicy == LanguagePreferencePolicy::sourceDefault)
        return text(tr, lit("defaultValue"));
    const QString source = c.preferredSubtitleIsAutoGenerated ? text(tr, lit("configDialog.autoGeneratedCaptions"))
                                                              : text(tr, lit("configDialog.subtitleOriginal"));
    return language(c.preferredSubtitleLanguage) + QStringLiteral(" \u00B7 ") + source + QLatin1Char(' ') +
           text(tr, lit("ifAvailable"));
}

QString outputSummary(const FormatPresetExtended& c, const Translate& tr)
{
    QString format;
    if (c.playbackTarget)
        format = PresetDisplay::playbackTargetName(*c.playbackTarget);
    else if (const QString f = normalizedFormat(c); f == QLatin1String("auto"))
        format = tr(lit("home.preset.formatAuto"), {});
    else
        format = f.toUpper();
    const QString quality =
        c.audioOnly ? audioQualityLabel(c.audioQualityChoice(), tr) : videoQualityLabel(c.maxResolution, tr);
    return format + QStringLiteral(" \u00B7 ") + quality;
}

QString codecSummary(const FormatPresetExtended& c, const Translate& tr)
{
    return c.audioOnly ? fixedAudioCodecLabel(normalizedFormat(c), tr) : videoCodecLabel(shownVideoCodec(c), tr);
}

int gridColumns(double width, int count)
{
    return width >= 650 ? count : 2;
}

} // namespace korvel::AdvancedDefaultsRules
