/*
 * Holds the names, labels and ffmpeg encoders behind the conversion choices and translates between
 * them and their enums. Each choice is backed by constant tables whose row number is the enum's
 * value: factsOf goes from value to row, and valueNamed searches the names and turns the row
 * number back into a value. Reordering an enum therefore means reordering its tables too, or names
 * and labels silently move to other values.
 */
#include "features/conversion/domain/conversion_options.h"

#include "core/utils/enum_names.h"

#include <array>

namespace korvel {

namespace {

// The extension doubles as the format's name, so toString, outputFormatFromString and
// outputFormatFromExtension all depend on the same column.
struct OutputFormatFacts {
    const char* extension;
    const char* label;
    OutputFormatCategory category;
};

// In declaration order; every name is also the extension.
constexpr std::array<OutputFormatFacts, 17> kOutputFormats{{
    {"mp4", "MP4", OutputFormatCategory::video},
    {"mkv", "MKV", OutputFormatCategory::video},
    {"webm", "WebM", OutputFormatCategory::video},
    {"avi", "AVI", OutputFormatCategory::video},
    {"mov", "MOV", OutputFormatCategory::video},
    {"ts", "TS", OutputFormatCategory::video},
    {"flv", "FLV", OutputFormatCategory::video},
    {"mp3", "MP3", OutputFormatCategory::audio},
    {"aac", "AAC", OutputFormatCategory::audio},
    {"flac", "FLAC", OutputFormatCategory::audio},
    {"wav", "WAV", OutputFormatCategory::audio},
    {"ogg", "OGG", OutputFormatCategory::audio},
    {"opus", "Opus", OutputFormatCategory::audio},
    {"m4a", "M4A", OutputFormatCategory::audio},
    {"wma", "WMA", OutputFormatCategory::audio},
    {"gif", "GIF", OutputFormatCategory::animatedImage},
    {"webp", "WebP", OutputFormatCategory::animatedImage},
}};

// name identifies the codec in text, encoder is what ffmpeg is given, and label is for display.
// For H.265 these are "h265", "libx265" and "H.265 (HEVC)".
struct CodecFacts {
    const char* name;
    const char* encoder;
    const char* label;
};

// "copy" is a value ffmpeg accepts in place of an encoder, but "none" is not, so a caller has to
// handle "none" before passing on what videoEncoder returns.
constexpr std::array<CodecFacts, 6> kVideoCodecs{{
    {"h264", "libx264", "H.264 (AVC)"},
    {"h265", "libx265", "H.265 (HEVC)"},
    {"vp9", "libvpx-vp9", "VP9"},
    {"av1", "libaom-av1", "AV1"},
    {"copy", "copy", "Copy (no re-encode)"},
    {"none", "none", "No video"},
}};

// Names and encoders differ for some rows: "pcm" stands for pcm_s16le, 16-bit little-endian
// samples, and "vorbis" for libvorbis. "none" is no ffmpeg encoder here either.
constexpr std::array<CodecFacts, 8> kAudioCodecs{{
    {"aac", "aac", "AAC"},
    {"mp3", "libmp3lame", "MP3"},
    {"opus", "libopus", "Opus"},
    {"flac", "flac", "FLAC"},
    {"vorbis", "libvorbis", "Vorbis"},
    {"pcm", "pcm_s16le", "PCM (WAV)"},
    {"copy", "copy", "Copy (no re-encode)"},
    {"none", "none", "No audio"},
}};

struct ResolutionFacts {
    const char* name;
    int height;
    const char* label;
};

// The heights of "original" and "custom", 0 and -1, are markers and not pixel counts.
constexpr std::array<ResolutionFacts, 8> kResolutions{{
    {"original", 0, "Original"},
    {"p2160", 2160, "4K (2160p)"},
    {"p1440", 1440, "2K (1440p)"},
    {"p1080", 1080, "1080p"},
    {"p720", 720, "720p"},
    {"p480", 480, "480p"},
    {"p360", 360, "360p"},
    {"custom", -1, "Custom"},
}};

constexpr EnumNameTable<RotateOption, 5> kRotateNames{{"cw90", "ccw90", "rotate180", "flipH", "flipV"}};
// A separate array from kRotateNames, read with the same enum value, so both have to list the
// options in the same order.
constexpr std::array<const char*, 5> kRotateLabels{"90° CW", "90° CCW", "180°", "Flip Horizontal",
                                                   "Flip Vertical"};
constexpr EnumNameTable<WatermarkPosition, 5> kPositionNames{
    {"topLeft", "topRight", "bottomLeft", "bottomRight", "center"}};
// Has to stay in step with kPositionNames in the same way.
constexpr std::array<const char*, 5> kPositionLabels{"Top Left", "Top Right", "Bottom Left", "Bottom Right",
                                                     "Center"};

// Compares whole names with their case, so "H264" finds nothing where "h264" does. E appears only
// in the return type, so each caller has to name it.
template <class E, class Table> std::optional<E> valueNamed(const Table& table, const QString& name) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (name == QLatin1String(table[i].name))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// at() checks the index, so a value cast from a number outside the enum throws std::out_of_range
// instead of reading past the table. The reference stays valid because the tables are constants
// that live as long as the program.
template <class Table, class E> const auto& factsOf(const Table& table, E value) {
    return table.at(static_cast<std::size_t>(value));
}

// Decoded as UTF-8 because the rotation labels contain a degree sign, which Latin-1 decoding would
// turn into two characters.
QString fromTable(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

QString toString(OutputFormat format) {
    return fromTable(factsOf(kOutputFormats, format).extension);
}

// Always yields a format: a name that is not in the table, the empty one included, becomes mp4.
// Use outputFormatFromExtension where an unknown format has to be noticed.
OutputFormat outputFormatFromString(const QString& name) {
    for (std::size_t i = 0; i < kOutputFormats.size(); ++i) {
        if (name == QLatin1String(kOutputFormats[i].extension))
            return static_cast<OutputFormat>(i);
    }
    return OutputFormat::mp4;
}

std::optional<OutputFormat> outputFormatFromExtension(const QString& extension) {
    // Accepts either case and a leading dot, so ".MKV" finds mkv. The copy is changed, not the
    // caller's string, and every dot is removed, not just the first.
    const QString wanted = extension.toLower().remove(QLatin1Char('.'));
    for (std::size_t i = 0; i < kOutputFormats.size(); ++i) {
        if (wanted == QLatin1String(kOutputFormats[i].extension))
            return static_cast<OutputFormat>(i);
    }
    return std::nullopt;
}

QString outputFormatExtension(OutputFormat format) {
    return toString(format);
}
QString outputFormatLabel(OutputFormat format) {
    return fromTable(factsOf(kOutputFormats, format).label);
}
OutputFormatCategory outputFormatCategory(OutputFormat format) {
    return factsOf(kOutputFormats, format).category;
}

QString outputFormatCategoryLabel(OutputFormatCategory category) {
    switch (category) {
    case OutputFormatCategory::video:
        return QStringLiteral("Video");
    case OutputFormatCategory::audio:
        return QStringLiteral("Audio");
    // Leaves the switch for the return below, so the function returns a string on every path, even
    // for a value outside the enum.
    case OutputFormatCategory::animatedImage:
        break;
    }
    return QStringLiteral("Animated Image");
}

QString toString(VideoCodecOption codec) {
    return fromTable(factsOf(kVideoCodecs, codec).name);
}
QString videoEncoder(VideoCodecOption codec) {
    return fromTable(factsOf(kVideoCodecs, codec).encoder);
}
QString videoCodecLabel(VideoCodecOption codec) {
    return fromTable(factsOf(kVideoCodecs, codec).label);
}
QString toString(AudioCodecOption codec) {
    return fromTable(factsOf(kAudioCodecs, codec).name);
}
QString audioEncoder(AudioCodecOption codec) {
    return fromTable(factsOf(kAudioCodecs, codec).encoder);
}
QString audioCodecLabel(AudioCodecOption codec) {
    return fromTable(factsOf(kAudioCodecs, codec).label);
}
QString toString(ResolutionOption resolution) {
    return fromTable(factsOf(kResolutions, resolution).name);
}
// Gives a usable pixel height only when positive; check for 0 and -1 before scaling by it.
int resolutionHeight(ResolutionOption resolution) {
    return factsOf(kResolutions, resolution).height;
}
QString resolutionLabel(ResolutionOption resolution) {
    return fromTable(factsOf(kResolutions, resolution).label);
}
QString toString(RotateOption rotate) {
    return enumName(kRotateNames, rotate);
}
QString rotateLabel(RotateOption rotate) {
    return fromTable(kRotateLabels.at(std::size_t(rotate)));
}
QString toString(WatermarkPosition position) {
    return enumName(kPositionNames, position);
}
QString watermarkPositionLabel(WatermarkPosition position) {
    return fromTable(kPositionLabels.at(std::size_t(position)));
}

// Unlike outputFormatFromString, this lookup has no default: an unknown name gives an empty
// optional and the caller decides what to use. The audio codec and resolution lookups behave the
// same way.
std::optional<VideoCodecOption> videoCodecFromString(const QString& name) {
    return valueNamed<VideoCodecOption>(kVideoCodecs, name);
}
std::optional<AudioCodecOption> audioCodecFromString(const QString& name) {
    return valueNamed<AudioCodecOption>(kAudioCodecs, name);
}
std::optional<ResolutionOption> resolutionFromString(const QString& name) {
    return valueNamed<ResolutionOption>(kResolutions, name);
}
std::optional<RotateOption> rotateFromString(const QString& name) {
    return enumFromName(kRotateNames, name);
}
std::optional<WatermarkPosition> watermarkPositionFromString(const QString& name) {
    return enumFromName(kPositionNames, name);
}

} // namespace korvel
