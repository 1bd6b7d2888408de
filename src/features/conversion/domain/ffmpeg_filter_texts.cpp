/*
 * Turns settings into the text of ffmpeg filters. Functions that return a list give an empty one
 * when there is nothing to do, so callers can join results without checking; those that return
 * plain text mostly leave that check to the caller. Entries are joined with commas later, so one
 * entry may hold several filters, while a comma inside an expression has to be escaped.
 * enhancement gathers the picture effects in a fixed order, and its onePass flag decides which of
 * them take part.
 */
#include "features/conversion/domain/ffmpeg_filter_texts.h"

#include "core/logging/app_logger.h"
#include "features/conversion/domain/ffmpeg_number_format.h"

#include <algorithm>
#include <cmath>

namespace korvel::ffmpeg_filters {

using ffmpeg_format::fixed;
using ffmpeg_format::real;

// The text is unescaped twice, by the graph parser and then by the filter's option parser.
// Backslashes are doubled first, so those added for colons and quotes are not doubled again. C:\a
// becomes 'C\:\\a'. A single quote cannot be escaped inside quotes, so the text closes the quotes,
// writes an escaped quote and opens them again.
QString quoted(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\\\\\''"));
    escaped.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QStringList crop(const ConversionConfig& config) {
    if (!config.crop)
        return {};
    const CropConfig& c = *config.crop;
    return {QStringLiteral("crop=%1:%2:%3:%4").arg(c.width).arg(c.height).arg(c.x).arg(c.y)};
}

QStringList rotate(const ConversionConfig& config) {
    if (!config.rotate)
        return {};
    switch (*config.rotate) {
    case RotateOption::cw90:
        return {QStringLiteral("transpose=1")};
    case RotateOption::ccw90:
        return {QStringLiteral("transpose=2")};
    case RotateOption::rotate180:
        // Two quarter turns clockwise make the half turn.
        return {QStringLiteral("transpose=1"), QStringLiteral("transpose=1")};
    case RotateOption::flipH:
        return {QStringLiteral("hflip")};
    case RotateOption::flipV:
        break;
    }
    return {QStringLiteral("vflip")};
}

QStringList scale(const ConversionConfig& config) {
    if (!config.resolution || *config.resolution == ResolutionOption::original)
        return {};
    // -2 derives the width from the aspect ratio and rounds it to an even number, as many encoders
    // need: 1920x1080 at height 720 gives 1280x720. With both custom sizes set, the ratio is not
    // kept and the picture may stretch.
    if (*config.resolution != ResolutionOption::custom)
        return {QStringLiteral("scale=-2:%1").arg(resolutionHeight(*config.resolution))};
    if (config.customWidth && config.customHeight)
        return {QStringLiteral("scale=%1:%2").arg(*config.customWidth).arg(*config.customHeight)};
    if (config.customWidth)
        return {QStringLiteral("scale=%1:-2").arg(*config.customWidth)};
    if (config.customHeight)
        return {QStringLiteral("scale=-2:%1").arg(*config.customHeight)};
    return {};
}

QStringList colourAdjustment(const ConversionConfig& config) {
    QStringList parts;
    const std::pair<const char*, std::optional<double>> values[] = {{"brightness=", config.brightness},
                                                                    {"contrast=", config.contrast},
                                                                    {"saturation=", config.saturation},
                                                                    {"gamma=", config.gamma}};
    // Only values that are set are named, and they share one eq filter; the others stay at
    // ffmpeg's defaults.
    for (const auto& [name, value] : values) {
        if (value)
            parts.append(QLatin1String(name) + fixed(*value, 2));
    }
    if (parts.isEmpty())
        return {};
    return {QStringLiteral("eq=") + parts.join(QLatin1Char(':'))};
}

// Black bars on whichever side the picture is short of the ratio, so a 4:3
// or portrait input reaches 16:9 by widening rather than by a pad smaller
// than itself. Sizes stay even for the encoders.
QString letterbox(const QString& ratio) {
    const QStringList parts = ratio.split(QLatin1Char(':'));
    // Text without exactly two parts gives the null filter, which passes the picture through and
    // keeps the chain valid. A part that is not a positive number is replaced on its own, so 4:0
    // is read as 4:9.
    if (parts.size() != 2)
        return QStringLiteral("null");
    bool ok = false;
    int w = parts[0].toInt(&ok);
    if (!ok || w <= 0)
        w = 16;
    int h = parts[1].toInt(&ok);
    if (!ok || h <= 0)
        h = 9;
    // A 640x480 picture at 16:9 needs a width of 853.33, which is rounded up to 854, while the
    // height stays 480. The commas inside max() are escaped so they do not end the filter.
    return QStringLiteral("pad=ceil(max(iw\\,ih*%1/%2)/2)*2:ceil(max(ih\\,iw*%2/%1)/2)*2:(ow-iw)/2:(oh-ih)/"
                          "2:color=black")
        .arg(w)
        .arg(h);
}

QString drawtext(const QString& text, const TextOverlayConfig& style) {
    // expansion=none makes drawtext show percent signs and backslashes as typed instead of reading
    // them as its own sequences.
    QStringList options{QStringLiteral("font='Inter'"),
                        QStringLiteral("expansion=none"),
                        QStringLiteral("text=") + quoted(text),
                        QStringLiteral("fontsize=%1").arg(style.fontSize),
                        QStringLiteral("fontcolor=") + style.fontColor,
                        QStringLiteral("x=(w-text_w)/2")};
    if (style.position == QStringLiteral("top"))
        options.append(QStringLiteral("y=20"));
    else if (style.position == QStringLiteral("center"))
        options.append(QStringLiteral("y=(h-text_h)/2"));
    else
        options.append(QStringLiteral("y=h-th-20"));
    if (style.borderColor && style.borderWidth > 0) {
        options.append(QStringLiteral("borderw=%1").arg(style.borderWidth));
        options.append(QStringLiteral("bordercolor=") + *style.borderColor);
    }
    return QStringLiteral("drawtext=") + options.join(QLatin1Char(':'));
}

QString subtitles(const QString& path) {
    return QStringLiteral("subtitles=") + quoted(path);
}
QString lut(const QString& path) {
    return QStringLiteral("lut3d=") + quoted(path);
}
QString loudnorm() {
    return QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=11");
}

QString equaliser(const QString& preset) {
    static const std::pair<const char*, const char*> kPresets[] = {
        {"bass_boost", "bass=g=8:f=110:w=0.6"},
        {"treble_boost", "treble=g=6:f=4000:w=0.6"},
        {"voice_enhance", "highpass=f=200,lowpass=f=3500,equalizer=f=1000:t=h:w=500:g=3"},
        {"cinema", "bass=g=4:f=80,equalizer=f=500:t=h:w=200:g=2,treble=g=2:f=8000"},
        {"podcast", "highpass=f=80,equalizer=f=2500:t=h:w=500:g=4,lowpass=f=12000"},
        {"music", "bass=g=3:f=100,treble=g=2:f=6000"},
    };
    // An unknown name gives anull, which passes sound through unchanged, so the entry stays a
    // valid filter. Some presets are several filters in one entry.
    for (const auto& [name, filter] : kPresets) {
        if (preset == QLatin1String(name))
            return QLatin1String(filter);
    }
    return QStringLiteral("anull");
}

QString compressor() {
    return QStringLiteral("compand=attacks=0:points=-80/-900|-45/-15|-27/-9|0/-7|20/-7:gain=5");
}

// Timestamps shrink as speed grows: 2 gives a factor of 0.5. The speed is a divisor, so it must
// not be 0.
QString videoSpeed(double speed) {
    return QStringLiteral("setpts=") + fixed(1.0 / speed, 6) + QStringLiteral("*PTS");
}

QStringList atempo(double speed) {
    double value = speed;
    if (value < 0.5) {
        appLogger().warning(QStringLiteral("[FFmpeg] Audio speed ") + real(speed) +
                            QStringLiteral("x clamped to 0.5x (atempo filter minimum)"));
        value = 0.5;
    }
    if (value > 100) {
        appLogger().warning(QStringLiteral("[FFmpeg] Audio speed ") + real(speed) +
                            QStringLiteral("x clamped to 100.0x (atempo filter maximum)"));
        value = 100;
    }
    QStringList chain;
    // Steps of at most 2 multiply up to the wanted speed, because atempo drops samples above 2
    // instead of blending them. Speed 5 becomes 2.0, 2.0 and 1.25.
    while (value > 2) {
        chain.append(QStringLiteral("atempo=2.0"));
        value /= 2;
    }
    while (value < 0.5) {
        chain.append(QStringLiteral("atempo=0.5"));
        value *= 2;
    }
    // A remainder within 0.001 of 1 is inaudible and left out, so speed 1 gives an empty list.
    if (std::abs(value - 1) > 0.001)
        chain.append(QStringLiteral("atempo=") + fixed(value, 6));
    return chain;
}

std::optional<QString> fadeOut(const char* prefix, const ConversionConfig& config,
                               std::optional<std::chrono::milliseconds> duration) {
    if (!duration)
        return std::nullopt;
    const double d = config.fadeDuration.value_or(1.0);
    // The fade must end with the clip: 10 seconds with the default 1 second fade starts at 9. A
    // clip no longer than its fade gets none, and neither does one of unknown length.
    const double start = double(duration->count()) / 1000.0 - d;
    if (start <= 0)
        return std::nullopt;
    return QLatin1String(prefix) + QStringLiteral("t=out:st=") + fixed(start, 3) + QStringLiteral(":d=") +
           real(d);
}

QString fadeIn(const char* prefix, const ConversionConfig& config) {
    return QLatin1String(prefix) + QStringLiteral("t=in:st=0:d=") + real(config.fadeDuration.value_or(1.0));
}

QStringList enhancement(const ConversionConfig& config, bool onePass) {
    QStringList chain;
    if (config.deinterlace)
        chain.append(QStringLiteral("yadif=0:-1:0"));
    if (config.denoise) {
        const QString level = config.denoiseStrength.value_or(QString());
        // Unset or unknown levels fall back to the mildest strength, 3.
        const int s = level == QStringLiteral("strong") ? 10 : level == QStringLiteral("medium") ? 6 : 3;
        chain.append(QStringLiteral("nlmeans=s=%1:p=7:r=15").arg(s));
    }
    // Sharpening follows denoising, since it would otherwise strengthen the noise first.
    if (config.sharpen)
        chain.append(QStringLiteral("unsharp=5:5:") + fixed(config.sharpenStrength.value_or(1.0), 2));
    if (config.hdrToSdr) {
        // Tone mapping works on linear light in floating point, so the picture is converted to
        // that and back to BT.709. The colour adjustment comes afterwards and acts on the SDR
        // result.
        chain.append(
            QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=hable:desat=0,"
                           "zscale=t=bt709:m=bt709:r=tv,format=yuv420p"));
    }
    chain.append(colourAdjustment(config));
    if (config.negate)
        chain.append(QStringLiteral("negate"));
    if (onePass && config.interpolate && config.targetFps) {
        chain.append(QStringLiteral("minterpolate=fps=%1:mi_mode=mci:mc_mode=aobmc:me_mode=bidir:vsbmc=1")
                         .arg(*config.targetFps));
    }
    // The LUT wins over the colour effect in a single pass. With onePass false the LUT is left out
    // and a set effect applies.
    if (onePass && config.lutPath)
        chain.append(lut(*config.lutPath));
    else if (config.colorEffect)
        chain.append(*config.colorEffect);
    if (config.vignette)
        chain.append(QStringLiteral("vignette=angle=") + real(config.vignetteAngle.value_or(0.6283)));
    if (config.filmGrain) {
        // Clamped to 5 to 80 and then rounded, as the filter takes a whole number: 12.5 becomes
        // 13.
        const qint64 n = std::llround(std::clamp(config.grainIntensity.value_or(30), 5.0, 80.0));
        chain.append(QStringLiteral("noise=c0s=%1:c0f=t+u").arg(n));
    }
    // The bars come last, so vignette and grain leave them plain black.
    if (config.letterbox)
        chain.append(letterbox(*config.letterbox));
    return chain;
}

QStringList drawtextOf(const ConversionConfig& config) {
    if (!config.textOverlay || config.textOverlay->isEmpty())
        return {};
    return {drawtext(*config.textOverlay, config.textOverlayConfig.value_or(TextOverlayConfig::standard()))};
}

} // namespace korvel::ffmpeg_filters
