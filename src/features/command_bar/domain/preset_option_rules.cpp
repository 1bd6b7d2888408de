/*
 * Supplies the choices, labels and sizes of the controls that edit a download configuration, as
 * functions without state. A format travels as a container name or a prefixed playback target, a
 * quality as a height or an audio key. The list functions and the selection functions build these
 * values in the same way, so a control can match the current value with its row. For the inline
 * row, inlineMode picks the mode that inlineWidths and inlineGap take.
 */
#include "features/command_bar/domain/preset_option_rules.h"

#include "features/command_bar/domain/preset_display.h"

#include <algorithm>
#include <array>

namespace korvel::PresetOptionRules {
namespace {

// Zero stands for best quality and must stay first, since videoQualityValues cuts off the first
// entry before it sorts.
const QList<int> kStandardHeights{0, 4320, 2160, 1440, 1080, 720, 480, 360, 240, 144};
const QStringList kVideoFormats{QStringLiteral("auto"), QStringLiteral("mp4"), QStringLiteral("webm"),
                                QStringLiteral("mkv"),  QStringLiteral("avi"), QStringLiteral("mov"),
                                QStringLiteral("m4v"),  QStringLiteral("flv")};
const QStringList kAudioFormats{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("opus"),
                                QStringLiteral("wav"), QStringLiteral("flac")};
// The order is shared with targetIcons in formatPickerOptions, which pairs the two by index.
constexpr std::array kTargets{PlaybackPlatformTarget::windows, PlaybackPlatformTarget::macos,
                              PlaybackPlatformTarget::ios, PlaybackPlatformTarget::android};

QString targetChoice(PlaybackPlatformTarget target)
{
    return kPlatformPrefix + toString(target);
}

} // namespace

// A height outside the standard list gets its own place: 900 yields 0, 4320, 2160, 1440, 1080,
// 900, 720 and so on.
QList<int> videoQualityValues(int current)
{
    if (kStandardHeights.contains(current))
        return kStandardHeights;
    // Zero is kept out of the descending sort, which would put it last, and goes back in front
    // afterwards.
    QList<int> heights = kStandardHeights.mid(1);
    heights.append(current);
    std::sort(heights.begin(), heights.end(), std::greater<>());
    heights.prepend(0);
    return heights;
}

QString videoQualityLabel(int height, const Translate& tr)
{
    return height == 0 ? tr(QStringLiteral("home.preset.bestQualityShort"), {})
                       : QString::number(height) + QLatin1Char('p');
}

QString audioQualityLabel(const AudioQualityChoice& choice, const Translate& tr)
{
    switch (choice.intent) {
    case AudioQualityIntent::bestAvailable:
        return tr(QStringLiteral("home.preset.qualityBestAvailable"), {});
    case AudioQualityIntent::explicitBitrate:
        return QString::number(choice.bitrate.value_or(0)) + QStringLiteral(" kbps");
    case AudioQualityIntent::boundedAutomatic:
        return tr(QStringLiteral("home.advancedDefaults.automatic"), {});
    }
    return {};
}

QString formatChoice(const FormatPresetExtended& config)
{
    return config.playbackTarget ? targetChoice(*config.playbackTarget) : config.containerFormat;
}

QStringList formatValues(const FormatPresetExtended& config)
{
    QStringList values = config.audioOnly ? kAudioFormats : kVideoFormats;
    for (const auto target : kTargets)
        values.append(targetChoice(target));
    const QString current = formatChoice(config);
    // The current choice must have a row: an audio configuration still on "auto" gets it in front
    // of mp3.
    if (!values.contains(current))
        values.prepend(current);
    return values;
}

QString formatLabel(const QString& choice, const Translate& tr)
{
    // Targets are tried first, as the last line would show their raw prefixed text in capitals.
    if (const auto target = playbackTargetFromFormatChoice(choice))
        return PresetDisplay::playbackTargetName(*target);
    if (choice == QLatin1String("auto"))
        return tr(QStringLiteral("home.preset.formatAuto"), {});
    return choice.toUpper();
}

InlineMode inlineMode(bool largeText, double availableWidth)
{
    // Large text wins whatever the width; otherwise 479 is compact and 480 is wide.
    if (largeText)
        return InlineMode::largeText;
    return availableWidth < 480 ? InlineMode::compact : InlineMode::wide;
}

double inlineControlWidth(double textWidth, double extra, double maximum, double minimum)
{
    // A text of 60 with 44 extra, between 96 and 200, gives 104, while one of 40 gives 84 and is
    // raised to 96. minimum must not exceed maximum, as std::clamp requires.
    return std::clamp(textWidth + extra, minimum, maximum);
}

InlineWidths inlineWidths(InlineMode mode, double w, const InlineTextWidths& text)
{
    InlineWidths out;
    switch (mode) {
    case InlineMode::largeText:
        out.media = inlineControlWidth(text.media, 44, 200, 96);
        out.format = inlineControlWidth(text.format, 44, 240, 96);
        out.quality = inlineControlWidth(text.quality, 52, 220, 104);
        // Location may not be wider than the row, even where that is below its minimum of 120.
        out.location = std::min(w, inlineControlWidth(text.location, 64, 320, 120));
        break;
    case InlineMode::compact:
        out.media = 80;
        out.format = 80;
        out.quality = 88;
        // 312 is the three widths above, 80 + 80 + 88, plus the 40 of the advanced control and
        // four gaps of 6. At w = 400 location gets 88; from 444 it stays at 132, and up to 368 at
        // 56.
        out.location = std::min(132.0, std::max(56.0, w - 312));
        break;
    case InlineMode::wide:
        out.media = 96;
        out.format = 96;
        out.quality = 120;
        // The same sum for this mode is 96 + 96 + 120 + 40 + 24 = 376, so a width of 500 leaves
        // 124.
        out.location = std::min(176.0, std::max(56.0, w - 376));
        break;
    }
    return out;
}

InlineWidths flexInlineWidths(double w)
{
    const double total = kInlineFlex[0] + kInlineFlex[1] + kInlineFlex[2] + kInlineFlex[3];
    // 72 is the 40 of the advanced control and four gaps of 8. A width of 570 shares 498 over
    // weights that add up to 166, which gives 114, 120, 120 and 144. Up to a width of 72 all four
    // are 0.
    const double shared = std::max(0.0, w - 72);
    InlineWidths out;
    out.media = shared * kInlineFlex[0] / total;
    out.format = shared * kInlineFlex[1] / total;
    out.quality = shared * kInlineFlex[2] / total;
    out.location = shared * kInlineFlex[3] / total;
    return out;
}

double inlineGap(InlineMode mode, bool flexRow)
{
    // The 8 must match the gaps that flexInlineWidths subtracts, and the 6 those in the sums of
    // inlineWidths.
    return mode == InlineMode::wide && flexRow ? 8 : 6;
}

bool supportingLabelsFit(const std::array<SupportingLabelEntry, 4>& entries)
{
    return std::all_of(entries.cbegin(), entries.cend(), [](const SupportingLabelEntry& e) {
        // A caption of 50 and a value of 60 with a reserve of 40 need 158 of the room; an exact
        // fit counts.
        return e.captionWidth + 8 + e.valueWidth + e.reserve <= e.room;
    });
}

QList<PickerOption> formatPickerOptions(const FormatPresetExtended& config, const Translate& tr)
{
    // description is a translation key at this point, turned into text by the loop below; a null
    // one becomes an empty text and is not looked up.
    const auto option = [](const char* value, QString label, const char* description, const char* icon,
                           bool warning = false) {
        return PickerOption{QString::fromLatin1(value), std::move(label),
                            description ? QString::fromLatin1(description) : QString(), QString::fromLatin1(icon),
                            QString(), warning};
    };
    QList<PickerOption> options;
    if (config.audioOnly) {
        options = {option("mp3", QStringLiteral("MP3"), "home.preset.formatMp3Desc", "music_note"),
                   option("m4a", QStringLiteral("M4A"), "home.preset.formatM4aDesc", "music_note"),
                   option("opus", QStringLiteral("OPUS"), "home.preset.formatOpusDesc", "music_note"),
                   option("wav", QStringLiteral("WAV"), "home.preset.formatWavDesc", "music_note"),
                   option("flac", QStringLiteral("FLAC"), "home.preset.formatFlacDesc", "music_note")};
    } else {
        options = {option("auto", tr(QStringLiteral("home.preset.formatAuto"), {}), nullptr, "videocam"),
                   option("mp4", QStringLiteral("MP4"), "home.preset.formatMp4Desc", "videocam"),
                   option("webm", QStringLiteral("WebM"), "home.preset.formatWebmDesc", "videocam"),
                   option("mkv", QStringLiteral("MKV"), "home.preset.formatMkvDesc", "videocam"),
                   option("avi", QStringLiteral("AVI"), "settingsContainer.aviDesc", "sync", true),
                   option("mov", QStringLiteral("MOV"), "settingsContainer.movDesc", "sync", true),
                   option("m4v", QStringLiteral("M4V"), "settingsContainer.m4vDesc", "sync", true),
                   option("flv", QStringLiteral("FLV"), "settingsContainer.flvDesc", "sync", true)};
    }
    for (auto& o : options) {
        if (!o.description.isEmpty())
            o.description = tr(o.description, {});
    }
    static const std::array<const char*, 4> targetIcons{"window", "laptop", "phone", "android"};
    for (size_t i = 0; i < kTargets.size(); ++i)
        options.append({targetChoice(kTargets[i]), PresetDisplay::playbackTargetName(kTargets[i]), QString(),
                        QString::fromLatin1(targetIcons[i]), QString(), false});
    return options;
}

QVariant formatPickerSelection(const FormatPresetExtended& config)
{
    return formatChoice(config);
}

QString audioChoiceKey(const AudioQualityChoice& choice)
{
    // A missing bitrate leaves the part after the colon empty; the colon stays because
    // audioChoiceFromKey rejects a text without one.
    return toString(choice.intent) + QLatin1Char(':') +
           (choice.bitrate ? QString::number(*choice.bitrate) : QString());
}

std::optional<AudioQualityChoice> audioChoiceFromKey(const QString& key)
{
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString intentName = key.left(colon);
    const QString rest = key.mid(colon + 1);
    for (const auto intent : {AudioQualityIntent::boundedAutomatic, AudioQualityIntent::explicitBitrate,
                              AudioQualityIntent::bestAvailable}) {
        if (toString(intent) != intentName)
            continue;
        AudioQualityChoice choice{intent, std::nullopt};
        bool ok = false;
        const int bitrate = rest.toInt(&ok);
        // An empty or non-numeric rest still gives a choice, only without a bitrate, so the key of
        // an intent alone survives the round trip.
        if (ok)
            choice.bitrate = bitrate;
        return choice;
    }
    return std::nullopt;
}

QList<PickerOption> qualityPickerOptions(const FormatPresetExtended& config, const Translate& tr)
{
    QList<PickerOption> options;
    if (config.audioOnly) {
        for (const auto& choice : AudioQualityChoice::optionsIncluding(config.audioQualityChoice())) {
            PickerOption o;
            o.value = audioChoiceKey(choice);
            if (choice.intent == AudioQualityIntent::bestAvailable) {
                o.label = tr(QStringLiteral("home.preset.qualityBestAvailable"), {});
            } else if (choice.intent == AudioQualityIntent::boundedAutomatic) {
                o.label = tr(QStringLiteral("home.advancedDefaults.automatic"), {});
                o.description = QStringLiteral("128 kbps");
            } else {
                o.label = QString::number(choice.bitrate.value_or(0)) + QStringLiteral(" kbps");
            }
            options.append(o);
        }
        return options;
    }
    const auto t = [&](const char* key) { return tr(QString::fromLatin1(key), {}); };
    // -1 marks manual mode and is no height; 0 is best quality. qualityPickerSelection and
    // qualityBadge rely on both numbers.
    options = {{-1, t("home.preset.manualMode"), t("home.preset.qualityAskSubtitle"), {}, {}, false},
               {0, t("home.preset.qualityBestAvailable"), t("home.preset.qualityBestSubtitle"), {},
                t("configDialog.recommended"), false},
               {480, QStringLiteral("480p"), {}, {}, QStringLiteral("SD"), false},
               {720, QStringLiteral("720p"), {}, {}, QStringLiteral("HD"), false},
               {1080, QStringLiteral("1080p"), {}, {}, QStringLiteral("FHD"), false},
               {1440, QStringLiteral("1440p (2K)"), t("home.preset.quality2KSubtitle"), {}, {}, false},
               {2160, QStringLiteral("2160p (4K)"), t("home.preset.quality4KSubtitle"), {}, {}, false},
               {4320, QStringLiteral("8K"), t("home.preset.quality8KSubtitle"), {}, {}, false}};
    return options;
}

QVariant qualityPickerSelection(const FormatPresetExtended& config, bool manualMode)
{
    if (config.audioOnly)
        return audioChoiceKey(config.audioQualityChoice());
    // Manual mode hides the stored height behind -1. Audio has returned before, so the mode has no
    // effect there.
    return manualMode ? -1 : config.maxResolution;
}

QualityPickerFrame qualityPickerFrame(double windowWidth, double windowHeight)
{
    QualityPickerFrame f;
    f.horizontalInset = windowWidth >= 640 ? 72 : 16;
    f.verticalInset = windowHeight >= 720 ? 64 : 24;
    // A window 700 high has insets of 24 and allows 652, which is cut to 620; one 720 high has
    // insets of 64 and allows 592. In very low windows the floor of 240 wins, even over the
    // insets.
    f.maxHeight = std::clamp(windowHeight - 2 * f.verticalInset, 240.0, 620.0);
    return f;
}

QualityBadge qualityBadge(const QVariant& value, const QString& badgeText)
{
    // Audio values are texts, not numbers, and get no badge.
    if (value.typeId() != QMetaType::Int)
        return QualityBadge::none;
    const int v = value.toInt();
    if (v == -1)
        return QualityBadge::help;
    // The manual and best rows have their badge whatever badgeText holds; for a height an empty
    // text means none.
    if (v == 0)
        return QualityBadge::recommended;
    return badgeText.isEmpty() ? QualityBadge::none : QualityBadge::resolutionTag;
}

} // namespace korvel::PresetOptionRules
