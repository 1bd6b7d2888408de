/*
 * Translates the media preference enums to and from their stored names and builds the translation
 * keys shown in settings. One name table per enum serves both directions, so writing and reading
 * cannot drift apart. Readers of database text fall back to a default, while those for the engine,
 * the theme and file extensions report an unknown name as empty.
 */
#include "features/media_types/domain/media_preferences.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {
// Names stand in the order of the enumerators, and the number is their count; a new enumerator
// needs its name at the same position. The texts are stored and also end up in translation keys,
// so renaming one affects both.
constexpr EnumNameTable<ContainerFormatPreference, 7> containerNames{"mp4", "mkv", "webm", "avi", "mov", "m4v", "flv"};
constexpr EnumNameTable<VideoCodecPreference, 5> videoCodecNames{"auto", "h264", "h265", "vp9", "av1"};
constexpr EnumNameTable<AudioCodecPreference, 4> audioCodecNames{"auto", "aac", "opus", "mp3"};
constexpr EnumNameTable<FpsPreference, 3> fpsNames{"auto", "prefer60", "prefer30"};
constexpr EnumNameTable<QualityPreference, 6> qualityNames{"auto", "best", "p1080", "p720", "p480", "audioOnly"};
constexpr EnumNameTable<DownloadEngine, 2> engineNames{"auto", "ytdlpOnly"};
constexpr EnumNameTable<ThemeMode, 3> themeNames{"system", "light", "dark"};

// Absent text and an unknown name both give the fallback, so a caller cannot tell them apart.
template <class E, size_t N>
E fromDb(const EnumNameTable<E, N>& names, const std::optional<QString>& text, E fallback) {
    return text ? enumFromName<E>(names, *text).value_or(fallback) : fallback;
}

// For example settingsContainer and mp4 give settingsContainer.mp4.
QString key(const char* section, const QString& name) {
    return QLatin1String(section) + QLatin1Char('.') + name;
}
} // namespace

QString toString(ContainerFormatPreference value) {
    return enumName(containerNames, value);
}
QString toString(VideoCodecPreference value) {
    return enumName(videoCodecNames, value);
}
QString toString(AudioCodecPreference value) {
    return enumName(audioCodecNames, value);
}
QString toString(FpsPreference value) {
    return enumName(fpsNames, value);
}
QString toString(QualityPreference value) {
    return enumName(qualityNames, value);
}
QString toString(DownloadEngine value) {
    return enumName(engineNames, value);
}
QString toString(ThemeMode value) {
    return enumName(themeNames, value);
}

ContainerFormatPreference containerFormatFromDbString(const std::optional<QString>& text) {
    // Containers have no automatic value, so the fallback is a concrete format.
    return fromDb(containerNames, text, ContainerFormatPreference::mp4);
}
VideoCodecPreference videoCodecFromDbString(const std::optional<QString>& text) {
    // The stored name is h265. The text hevc, which the playback tuples use for that codec, is not
    // in the table and reads as auto.
    return fromDb(videoCodecNames, text, VideoCodecPreference::auto_);
}
AudioCodecPreference audioCodecFromDbString(const std::optional<QString>& text) {
    return fromDb(audioCodecNames, text, AudioCodecPreference::auto_);
}
FpsPreference fpsFromDbString(const std::optional<QString>& text) {
    return fromDb(fpsNames, text, FpsPreference::auto_);
}
QualityPreference qualityFromDbString(const std::optional<QString>& text) {
    return fromDb(qualityNames, text, QualityPreference::auto_);
}
// Returns empty for an unknown name, leaving the choice of a default to the caller.
std::optional<DownloadEngine> downloadEngineFromString(const QString& text) {
    return enumFromName<DownloadEngine>(engineNames, text);
}
std::optional<ThemeMode> themeModeFromString(const QString& text) {
    return enumFromName<ThemeMode>(themeNames, text);
}

std::optional<ContainerFormatPreference> containerFormatFromExtension(const QString& fileNameOrExtension) {
    if (fileNameOrExtension.isEmpty())
        return std::nullopt;
    const qsizetype dot = fileNameOrExtension.lastIndexOf(QLatin1Char('.'));
    // Without a dot lastIndexOf gives -1, so mid(0) takes the whole text and a bare "mp4" works.
    // "clip.part.MKV" gives mkv, and "clip." leaves an empty extension that matches no container.
    const QString extension = fileNameOrExtension.mid(dot + 1).trimmed().toLower();
    return enumFromName<ContainerFormatPreference>(containerNames, extension);
}

QString translationKey(ContainerFormatPreference value) {
    return key("settingsContainer", toString(value));
}
QString translationKey(VideoCodecPreference value) {
    return key("settingsVideoCodec", toString(value));
}
QString translationKey(AudioCodecPreference value) {
    return key("settingsAudioCodec", toString(value));
}
QString translationKey(FpsPreference value) {
    return key("settingsFps", toString(value));
}
QString translationKey(DownloadEngine value) {
    return key("settingsEngine", toString(value));
}

} // namespace korvel
