/*
 * Builds the conversion settings for noise reduction, volume changes and vocal removal, and reads
 * ffmpeg's loudness report. Most paths write an ffmpeg audio filter as text and pass it through
 * withSound, which picks the output container and codecs from the input. Two paths go round it:
 * the max denoise method fills in the engine fields instead of a filter, and mute drops the sound.
 * The toString names are also the stored form of these options in presets, so the FromString
 * functions must accept exactly those names.
 */
#include "features/studio/domain/studio_sound.h"

#include "features/conversion/domain/ffmpeg_filter_texts.h"
#include "features/studio/domain/studio_sound_out.h"

#include <QRegularExpression>
#include <cmath>

namespace korvel {

namespace {

// One strength expressed for each denoise method: decibels of reduction for the balanced filter, a
// mix as filter text for the voice model, and the same mix as a number for the engine.
struct StrengthRow {
    qint64 noiseReduction;
    const char* voiceMix;
    double engineMix;
};

StrengthRow strengthRow(NoiseStrength strength) {
    switch (strength) {
    case NoiseStrength::light: return {6, "0.6", 0.6};
    case NoiseStrength::strong: return {24, "1.0", 1.0};
    // Medium leaves the switch for the row below, which also serves a value outside the enum.
    // Without a default label, compilers can warn when a new strength is not handled.
    case NoiseStrength::medium: break;
    }
    return {12, "0.85", 0.85};
}

// The tool's filter arguments on the sound: alone, or under the picture.
ConversionConfig withSound(const StudioInput& input, const QString& preset, QStringList args) {
    // The preset matters only when the picture has to be encoded again; audio-only input and
    // copied video do not use it.
    ConversionConfig config =
        input.isAudioOnly() ? StudioSoundOut::audioOnly(input) : StudioSoundOut::underCopiedVideo(input, preset);
    config.extraArgs = std::move(args);
    return config;
}

// Compares with toString, so both directions share one spelling. The caller's list must hold each
// value, because one left out can be written but not read back.
template <typename E>
std::optional<E> byName(const QString& name, std::initializer_list<E> values) {
    for (E value : values)
        if (toString(value) == name)
            return value;
    return std::nullopt;
}

} // namespace

ConversionConfig StudioSound::buildDenoiseConfig(const DenoiseOptions& options, const StudioInput& input,
                                                 const std::optional<QString>& voiceModel) {
    const StrengthRow row = strengthRow(options.strength);
    // The engine does this work, so no filter arguments are set. The engine path is handed on as
    // it is in the options, even when there is none.
    if (options.method == NoiseMethod::max) {
        ConversionConfig config;
        if (input.isAudioOnly())
            config.outputFormat = OutputFormat::m4a;
        else {
            // A mov input stays mov, while webm and inputs without a known video extension become
            // mp4.
            const std::optional<OutputFormat> same = StudioSoundOut::sameVideoFormat(input);
            config.outputFormat = same && *same != OutputFormat::webm ? *same : OutputFormat::mp4;
        }
        config.deepFilterPath = options.enginePath;
        config.deepFilterMix = row.engineMix;
        return config;
    }
    QStringList args{QStringLiteral("-af")};
    // The voice method without a model falls through to the balanced filter, at the reduction of
    // the same strength.
    if (options.method == NoiseMethod::voice && voiceModel) {
        // The model path sits inside filter text, where characters such as a colon or comma are
        // syntax, hence the quoting. The one second of padding must be cut off again by one of the
        // options below, or the output would be longer than the input.
        args << QStringLiteral("apad=pad_dur=1,highpass=f=80,arnndn=m=") + ffmpeg_filters::quoted(*voiceModel) +
                    QStringLiteral(":mix=") + QString::fromLatin1(row.voiceMix);
        // The padding lets the model's delay drain; the output then ends where the input did.
        if (input.durationMs() > 0)
            args << QStringLiteral("-t") << QString::number(input.durationSec(), 'f', 3);
        else
            args << QStringLiteral("-shortest");
    } else {
        // Medium strength gives "afftdn=nr=12:nf=-25".
        args << QStringLiteral("afftdn=nr=%1:nf=-25").arg(row.noiseReduction);
    }
    return withSound(input, QStringLiteral("medium"), args);
}

ConversionConfig StudioSound::buildVolumeConfig(const VolumeOptions& options, const StudioInput& input) {
    // Muting returns before any filter is built, since there is no sound left to filter. The
    // picture is copied when the input's extension names a video format and otherwise encoded to
    // H.264 in mp4.
    if (options.mode == VolumeMode::mute) {
        ConversionConfig config;
        if (const std::optional<OutputFormat> same = StudioSoundOut::sameVideoFormat(input)) {
            config.outputFormat = *same;
            config.videoCodec = VideoCodecOption::copy;
        } else {
            config.outputFormat = OutputFormat::mp4;
            config.videoCodec = VideoCodecOption::h264;
            config.crf = 20;
            config.encoderPreset = QStringLiteral("veryfast");
        }
        config.removeAudio = true;
        return config;
    }
    // The defaults give "loudnorm=I=-16:TP=-1.5:LRA=11" for normalize and "volume=6.0dB" for
    // adjust. The gain is rounded to one decimal, as in gainText, so the text shown matches what
    // is applied.
    const QString filter = options.mode == VolumeMode::normalize
                               ? QStringLiteral("loudnorm=I=%1:TP=-1.5:LRA=11").arg(options.normTarget)
                               : QStringLiteral("volume=") + QString::number(options.db, 'f', 1) + QStringLiteral("dB");
    return withSound(input, QStringLiteral("medium"), {QStringLiteral("-af"), filter});
}

ConversionConfig StudioSound::buildVocalsConfig(const VocalsOptions& options, const StudioInput& input) {
    // Subtracting one channel from the other cancels whatever is equal in both, which is where
    // lead vocals usually sit: 0.5 and 0.5 give 0, while 0.8 and 0.2 give 0.6 and -0.6. Bass is
    // often centred as well, so preserveBass takes the part below 200 Hz from the untouched sound
    // and adds it back. normalize=0 stops amix from lowering both parts when it sums them.
    const QString graph =
        options.preserveBass
            ? QStringLiteral("[0:a]asplit=2[a][b];[a]lowpass=f=200[lo];[b]highpass=f=200,pan=stereo|c0=c0-c1|c1=c1-c0[hi];"
                             "[lo][hi]amix=inputs=2:normalize=0[out]")
            : QStringLiteral("[0:a]pan=stereo|c0=c0-c1|c1=c1-c0[out]");
    QStringList args{QStringLiteral("-filter_complex"), graph};
    // An explicit -map turns off ffmpeg's automatic stream choice, so without this one the picture
    // would be missing from the output.
    if (!input.isAudioOnly())
        args << QStringLiteral("-map") << QStringLiteral("0:v");
    args << QStringLiteral("-map") << QStringLiteral("[out]");
    return withSound(input, QStringLiteral("veryfast"), args);
}

QStringList StudioSound::loudnessArguments(const QString& path) {
    // loudnorm prints its JSON to standard error at the end of the run, and the null output
    // discards the sound itself.
    return {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path,
            QStringLiteral("-af"),          QStringLiteral("loudnorm=print_format=json"),
            QStringLiteral("-f"),           QStringLiteral("null"),
            QStringLiteral("-")};
}

std::optional<double> StudioSound::loudnessFrom(const QString& stderrText) {
    // Takes the last marker because the report comes at the end; the search for the value starts
    // from there and ignores all earlier text.
    const qsizetype marker = stderrText.lastIndexOf(QStringLiteral("[Parsed_loudnorm_"));
    if (marker < 0)
        return std::nullopt;
    // Digits are required, so the "-inf" reported for complete silence does not match and gives
    // none.
    static const QRegularExpression inputI(QStringLiteral(R"re("input_i"\s*:\s*"(-?[0-9.]+)")re"));
    const QRegularExpressionMatch match = inputI.match(stderrText, marker);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double lufs = match.captured(1).toDouble(&ok);
    return ok && std::isfinite(lufs) ? std::optional<double>(lufs) : std::nullopt;
}

QString StudioSound::gainText(double db) {
    // Negative numbers bring their own sign, so only the plus is added; 0 reads "+0.0 dB".
    return (db >= 0 ? QStringLiteral("+") : QString()) + QString::number(db, 'f', 1) + QStringLiteral(" dB");
}

// Returns a key, not text to show. -16 and any value outside the offered targets share the
// standard one; targetLabelKey makes the same split, so change the two together.
QString StudioSound::captionKey(qint64 normTarget) {
    switch (normTarget) {
    case -14: return QStringLiteral("studio.volume.normCaptionStreaming");
    case -23: return QStringLiteral("studio.volume.normCaptionBroadcast");
    default: return QStringLiteral("studio.volume.normCaptionStandard");
    }
}

QString StudioSound::targetLabelKey(qint64 normTarget) {
    switch (normTarget) {
    case -14: return QStringLiteral("studio.volume.targetStreaming");
    case -23: return QStringLiteral("studio.volume.targetBroadcast");
    default: return QStringLiteral("studio.volume.targetStandard");
    }
}

// A preset saved with an old name is no longer understood once the name changes here, and its
// option is then left as it was.
QString toString(NoiseMethod method) {
    switch (method) {
    case NoiseMethod::voice: return QStringLiteral("voice");
    case NoiseMethod::max: return QStringLiteral("max");
    case NoiseMethod::balanced: break;
    }
    return QStringLiteral("balanced");
}

QString toString(NoiseStrength strength) {
    switch (strength) {
    case NoiseStrength::light: return QStringLiteral("light");
    case NoiseStrength::strong: return QStringLiteral("strong");
    case NoiseStrength::medium: break;
    }
    return QStringLiteral("medium");
}

QString toString(VolumeMode mode) {
    switch (mode) {
    case VolumeMode::adjust: return QStringLiteral("adjust");
    case VolumeMode::mute: return QStringLiteral("mute");
    case VolumeMode::normalize: break;
    }
    return QStringLiteral("normalize");
}

std::optional<NoiseMethod> noiseMethodFromString(const QString& name) {
    return byName(name, {NoiseMethod::balanced, NoiseMethod::voice, NoiseMethod::max});
}

std::optional<NoiseStrength> noiseStrengthFromString(const QString& name) {
    return byName(name, {NoiseStrength::light, NoiseStrength::medium, NoiseStrength::strong});
}

std::optional<VolumeMode> volumeModeFromString(const QString& name) {
    return byName(name, {VolumeMode::normalize, VolumeMode::adjust, VolumeMode::mute});
}

} // namespace korvel
