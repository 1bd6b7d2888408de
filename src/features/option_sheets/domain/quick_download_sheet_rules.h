#pragma once

#include "features/option_sheets/domain/preferences_overrides.h"
#include "features/option_sheets/domain/quick_download_sheet_state.h"

#include <QList>
#include <optional>

namespace korvel::QuickDownloadSheetRules {

// One quality per height, highest first; a quality with audio beats a
// video-only one, and between two of a kind the larger file.
QList<QuickVideoOption> buildVideoOptions(const QList<Quality>& qualities);
// The first video quality without a readable height; only without options.
std::optional<Quality> bestVideo(const QList<Quality>& qualities, const QList<QuickVideoOption>& options);
// The height preselected under the maximum; none for best available.
std::optional<int> initialSelectedHeight(const QList<QuickVideoOption>& options, const FormatPresetExtended& preset,
                                         const SettingsState& settings);

// The preset demands a subtitle language the media lacks and blocks without it.
bool isPreferredSubtitleBlocked(const SettingsState& settings, const FormatPresetExtended& preset,
                                const VideoInfo& info);
// From which track set the preset's preferred subtitle resolves.
std::optional<bool> resolvePresetSubtitleSource(const SettingsState& settings, const FormatPresetExtended& preset,
                                                const VideoInfo& info);
// The settings with the preset applied: the panel's starting point.
SettingsState materializePresetSettings(const SettingsState& settings, const FormatPresetExtended& preset,
                                        const VideoInfo& info);

// Trimmed, lower-cased, "aac" as "m4a".
QString normalizeAudioFormat(const QString& format);
bool isLosslessAudioFormat(const QString& format);
// The source's audio bitrate for m4a and opus outputs; none for a batch.
std::optional<double> nativeAudioKbps(const QuickDownloadSheetState& state);
AudioQualityChoice effectiveAudioQuality(const AudioQualityChoice& choice, std::optional<double> nativeKbps);
QList<AudioQualityChoice> audioChoices(const AudioQualityChoice& effective, std::optional<double> nativeKbps);

// The language of a subtitle quality: its locator's, else the last "(...)" of its label, else "en".
QString subtitleLanguageCode(const Quality& quality);
bool isAutoSubtitle(const Quality& quality);
// The subtitle quality the panel's languages ask for.
std::optional<Quality> resolveSubtitleTrack(const QList<Quality>& subtitleOptions,
                                            const std::optional<PreferencesOverrides>& overrides);

// The height the playback-device notice judges; none when it stays away.
std::optional<int> deviceNoticeHeight(const QuickDownloadSheetState& state);
bool keepsVp9Notice(const QuickDownloadSheetState& state);

// The playback-device notice as shown.
// Linux has no codec store, so the cases that would offer one read as
// the plain conversion and not-smooth notices.
struct DeviceNotice {
    QString textKey;
    // The H.264 toggle's text; empty when the notice has no button.
    QString buttonKey;
    bool operator==(const DeviceNotice&) const = default;
};
std::optional<DeviceNotice> deviceNotice(const QuickDownloadSheetState& state);

// kbps × whole milliseconds ÷ 8 for mp3; none for other formats.
std::optional<qint64> estimateMp3Bytes(int kbps, std::optional<std::chrono::milliseconds> duration,
                                       const QString& format);
std::optional<qint64> estimatedBytes(const QuickDownloadSheetState& state);
bool spaceIsShort(const QuickDownloadSheetState& state);
// "1.50 KB", "500.0 B": binary units up to TB.
QString formatBytes(qint64 bytes);
// The tag of a height row: "8K", "4K", "2K", the 1080p key, "HD" or empty.
QString heightTag(int height);
// A page's own text (a title, a link) as shown: without the two overrides
// (U+202D, U+202E), which would show its letters in the reverse order.
QString withoutDirectionOverrides(QString text);

} // namespace korvel::QuickDownloadSheetRules
