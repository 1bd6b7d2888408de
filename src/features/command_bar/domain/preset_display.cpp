/*
 * Turns a download configuration into short label texts: its format, its quality and the folder it
 * saves to. chipLabel joins format and quality in one text, while the popover functions give them
 * apart from the same helpers. An automatic container is replaced by the passed defaults, and the
 * default height comes into play only along with it. Nothing is stored between calls.
 */
#include "features/command_bar/domain/preset_display.h"

#include "features/settings/domain/settings_state.h"

#include <QRegularExpression>

namespace korvel {

PresetDisplayDefaults PresetDisplayDefaults::fromSettings(const SettingsState& settings)
{
    return {toString(settings.containerFormatPreference), settings.maxResolution};
}

namespace PresetDisplay {
namespace {

bool isAutomaticContainer(const QString& container)
{
    // Blank text and any casing of auto count, so " Auto " is automatic too.
    const QString c = container.trimmed().toLower();
    return c.isEmpty() || c == QLatin1String("auto");
}

QString resolvedFormat(const FormatPresetExtended& config, const PresetDisplayDefaults& defaults)
{
    QString format = config.containerFormat.trimmed().toLower();
    // With the container on auto, a default of mp4 gives "MP4"; a blank default leaves "auto",
    // which ends as "AUTO".
    if (isAutomaticContainer(format)) {
        const QString fallback = defaults.containerFormat.trimmed().toLower();
        if (!fallback.isEmpty())
            format = fallback;
    }
    return format.isEmpty() ? QStringLiteral("AUTO") : format.toUpper();
}

int resolvedMaxResolution(const FormatPresetExtended& config, const PresetDisplayDefaults& defaults)
{
    if (config.maxResolution > 0)
        return config.maxResolution;
    // A named container with no height means best quality, so the default height is not applied:
    // mp4 with 0 stays 0, while auto with 0 takes a default of 1080.
    if (!isAutomaticContainer(config.containerFormat))
        return 0;
    return defaults.maxResolution;
}

QString formatPart(const FormatPresetExtended& config, const PresetDisplayDefaults& defaults)
{
    return config.playbackTarget ? playbackTargetName(*config.playbackTarget) : resolvedFormat(config, defaults);
}

QString audioQualityPart(const FormatPresetExtended& config, const QString& autoLabel, const QString& bestLabel)
{
    switch (config.audioQualityIntent) {
    case AudioQualityIntent::boundedAutomatic:
        return autoLabel;
    case AudioQualityIntent::explicitBitrate:
        return QString::number(config.audioBitrate.value_or(0)) + QStringLiteral("kbps");
    case AudioQualityIntent::bestAvailable:
        return bestLabel;
    }
    return bestLabel;
}

const QString kDot = QStringLiteral(" \u00B7 ");

} // namespace

QString playbackTargetName(PlaybackPlatformTarget target)
{
    switch (target) {
    case PlaybackPlatformTarget::windows:
        return QStringLiteral("Windows");
    case PlaybackPlatformTarget::macos:
        return QStringLiteral("macOS");
    case PlaybackPlatformTarget::ios:
        return QStringLiteral("iOS");
    case PlaybackPlatformTarget::android:
        return QStringLiteral("Android");
    }
    return {};
}

QString chipLabel(const FormatPresetExtended& config, const QString& autoLabel, const QString& bestLabel,
                  const PresetDisplayDefaults& defaults)
{
    const QString format = formatPart(config, defaults);
    if (config.audioOnly)
        return format + kDot + audioQualityPart(config, autoLabel, bestLabel);
    // Audio has returned by now, so a height left over in an audio configuration does not show.
    const int r = resolvedMaxResolution(config, defaults);
    if (r != 0)
        return format + kDot + QString::number(r) + QLatin1Char('p');
    // With neither a container nor a height to name, AUTO stands alone; mp4 without a height
    // becomes "MP4", the dot and the best label.
    return format == QLatin1String("AUTO") ? format : format + kDot + bestLabel;
}

QString popoverQuality(const FormatPresetExtended& config, const QString& autoLabel, const QString& bestLabel,
                       const PresetDisplayDefaults& defaults)
{
    if (config.audioOnly)
        return audioQualityPart(config, autoLabel, bestLabel);
    const int r = resolvedMaxResolution(config, defaults);
    return r != 0 ? QString::number(r) + QLatin1Char('p') : bestLabel;
}

QString popoverFormat(const FormatPresetExtended& config, const PresetDisplayDefaults& defaults,
                      const std::optional<QString>& autoLabel)
{
    if (config.playbackTarget)
        return playbackTargetName(*config.playbackTarget);
    // With a label given, an automatic container shows it rather than the default container.
    if (autoLabel && isAutomaticContainer(config.containerFormat))
        return *autoLabel;
    return resolvedFormat(config, defaults);
}

QString popoverSaveLocation(const QString& path)
{
    if (path.isEmpty())
        return {};
    static const QRegularExpression trailing(QStringLiteral("[\\\\/]+$"));
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    QString stripped = path;
    // Trailing separators go first, or the last part of "/media/Videos/" would be empty.
    stripped.remove(trailing);
    // A path of separators alone, such as "/", has no last part and is shown whole.
    if (stripped.isEmpty())
        return path;
    const QString last = stripped.split(separators).constLast();
    // A drive does not count as a folder name: "D:\" is stripped to "D:" and returned by the last
    // line.
    if (!last.isEmpty() && !last.endsWith(QLatin1Char(':')))
        return last;
    return stripped;
}

} // namespace PresetDisplay
} // namespace korvel
