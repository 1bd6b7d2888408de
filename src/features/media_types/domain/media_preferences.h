#pragma once

#include <QString>
#include <optional>

namespace korvel {

enum class ContainerFormatPreference { mp4, mkv, webm, avi, mov, m4v, flv };
enum class VideoCodecPreference { auto_, h264, h265, vp9, av1 };
enum class AudioCodecPreference { auto_, aac, opus, mp3 };
enum class FpsPreference { auto_, prefer60, prefer30 };
enum class QualityPreference { auto_, best, p1080, p720, p480, audioOnly };
enum class DownloadEngine { auto_, ytdlpOnly };
// The toolkit's theme mode.
enum class ThemeMode { system, light, dark };

// Value names as stored ("auto" for auto_).
QString toString(ContainerFormatPreference value);
QString toString(VideoCodecPreference value);
QString toString(AudioCodecPreference value);
QString toString(FpsPreference value);
QString toString(QualityPreference value);
QString toString(DownloadEngine value);
QString toString(ThemeMode value);

// The value of that exact name; the enum's reader default otherwise
// (mp4 for containers, auto for the others).
ContainerFormatPreference containerFormatFromDbString(const std::optional<QString>& text);
VideoCodecPreference videoCodecFromDbString(const std::optional<QString>& text);
AudioCodecPreference audioCodecFromDbString(const std::optional<QString>& text);
FpsPreference fpsFromDbString(const std::optional<QString>& text);
QualityPreference qualityFromDbString(const std::optional<QString>& text);
std::optional<DownloadEngine> downloadEngineFromString(const QString& text);
std::optional<ThemeMode> themeModeFromString(const QString& text);

// The container named by the text after the last "." (trimmed, lower-cased).
std::optional<ContainerFormatPreference> containerFormatFromExtension(const QString& fileNameOrExtension);

// Translation keys of the names shown.
QString translationKey(ContainerFormatPreference value);
QString translationKey(VideoCodecPreference value);
QString translationKey(AudioCodecPreference value);
QString translationKey(FpsPreference value);
QString translationKey(DownloadEngine value);

} // namespace korvel
