#include "features/command_bar/domain/batch_download_options_rules.h"

#include "features/command_bar/domain/preset_display.h"
#include "features/command_bar/domain/preset_option_rules.h"

#include <algorithm>

namespace korvel::BatchDownloadOptionsRules {
namespace {

const QStringList kBatchVideoContainers{QStringLiteral("auto"), QStringLiteral("mp4"), QStringLiteral("webm"),
                                        QStringLiteral("mkv"),  QStringLiteral("avi"), QStringLiteral("mov"),
                                        QStringLiteral("m4v"),  QStringLiteral("flv")};
const QStringList kBatchAudioContainers{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("opus"),
                                        QStringLiteral("wav"), QStringLiteral("flac")};
const QStringList kBatchPlatformChoices{QStringLiteral("platform:windows"), QStringLiteral("platform:macos"),
                                        QStringLiteral("platform:ios"), QStringLiteral("platform:android")};

QString batchFormatLabel(const QString& value, const Translate& tr)
{
    if (const auto target = playbackTargetFromFormatChoice(value))
        return PresetDisplay::playbackTargetName(*target);
    if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return tr(QStringLiteral("home.preset.formatAuto"), {});
    return value.toUpper();
}

} // namespace

QString currentFormatValue(const FormatPresetExtended& preset)
{
    return PresetOptionRules::formatChoice(preset);
}

QList<Choice> formatChoices(const FormatPresetExtended& preset, const Translate& tr)
{
    QStringList values = preset.audioOnly ? kBatchAudioContainers : kBatchVideoContainers;
    values += kBatchPlatformChoices;
    const QString current = currentFormatValue(preset);
    if (!values.contains(current))
        values.append(current);
    QList<Choice> out;
    for (const QString& value : values)
        out.append({value, batchFormatLabel(value, tr)});
    return out;
}

QList<int> videoQualityValues(int current)
{
    QList<int> heights = PresetOptionRules::videoQualityValues(current);
    heights.removeAll(0);
    std::sort(heights.begin(), heights.end(), std::greater<>());
    heights.append(0);
    return heights;
}

QString videoQualityLabel(int height, const Translate& tr)
{
    return height == 0 ? tr(QStringLiteral("home.preset.qualityBestAvailable"), {})
                       : QString::number(height) + QLatin1Char('p');
}

QList<Choice> videoQualityChoices(const FormatPresetExtended& preset, const Translate& tr)
{
    QList<Choice> out;
    for (const int height : videoQualityValues(preset.maxResolution))
        out.append({QString::number(height), videoQualityLabel(height, tr)});
    return out;
}

QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr)
{
    return PresetOptionRules::audioQualityLabel(choice, tr);
}

QList<Choice> audioQualityChoices(const FormatPresetExtended& preset, const Translate& tr)
{
    QList<Choice> out;
    for (const auto& choice : AudioQualityChoice::optionsIncluding(preset.audioQualityChoice()))
        out.append({PresetOptionRules::audioChoiceKey(choice), audioQualityLabel(choice, tr)});
    return out;
}

QString currentQualityValue(const FormatPresetExtended& preset)
{
    return preset.audioOnly ? PresetOptionRules::audioChoiceKey(preset.audioQualityChoice())
                            : QString::number(preset.maxResolution);
}

QString summary(const FormatPresetExtended& preset, const Translate& tr)
{
    const QString media = tr(preset.audioOnly ? QStringLiteral("navigation.audio") : QStringLiteral("navigation.video"), {});
    const QString format = preset.playbackTarget ? PresetDisplay::playbackTargetName(*preset.playbackTarget)
                                                 : batchFormatLabel(preset.containerFormat, tr);
    const QString quality = preset.audioOnly ? audioQualityLabel(preset.audioQualityChoice(), tr)
                                             : videoQualityLabel(preset.maxResolution, tr);
    return media + QStringLiteral(" - ") + format + QStringLiteral(" - ") + quality;
}

} // namespace korvel::BatchDownloadOptionsRules
