/*
 * Declares the application's settings as typed constants, each holding its key and, where they
 * apply, its absent value, its SettingsState member, its write rules and its log wording.
 * forEachSetting is the one place that puts them in order: keyList() runs it once to turn the
 * typed constants into uniform rows, and all() takes the keys from those rows. The SettingText and
 * SettingRule functions are plugged into individual settings through describe and normalize. A
 * constant that forEachSetting does not visit can still be used by name but appears in neither
 * list.
 */
#pragma once

#include "core/binaries/ytdlp_auto_update_key.h"
#include "features/settings/domain/proxy_url.h"
#include "features/settings/domain/setting.h"
#include "features/settings/domain/settings_state.h"

#include <vector>

namespace korvel {

// How values read in the notifier's log lines where their plain form is not enough.
namespace SettingText {
QString themeName(const ThemeMode& mode);
// 0 stands for no limit and reads Unlimited; any other height gets a p behind it, so 1080 reads
// 1080p.
QString resolution(const int& height);
QString seconds(const int& value);
QString megabytes(const int& value);
// 0 reads unlimited and everything else is passed on to kilobytesPerSecond, so 500 reads 500 KB/s.
// Use it only where 0 means no limit.
QString bandwidthLimit(const int& kbps);
// Has no special case: 0 reads 0 KB/s. It suits quietHoursBandwidthKbps, whose bounds start at 64,
// while a limit that may be 0 needs bandwidthLimit.
QString kilobytesPerSecond(const int& kbps);
// Only a none reads auto. A text that is present is returned as it stands, even when it is empty.
QString countryOrAuto(const std::optional<QString>& country);
// Looks only at whether a proxy is present and not at its text, so the URL, with any user name or
// password in it, stays out of the result. A present but blank text would read configured;
// proxyOrNone maps blank input to none.
QString proxyConfigured(const std::optional<QString>& proxy);
QString entryCount(const QStringList& entries);
} // namespace SettingText

// The forms in which values are written where a setting takes more than any
// value of its type.
namespace SettingRule {
// No proxy for none or a blank text, else the normalised URL; none when invalid.
std::optional<std::optional<QString>> proxyOrNone(const std::optional<QString>& url);
} // namespace SettingRule

// Every setting of the application, in the order of the settings key list
// (the order a reset removes them in). A setting that no operation writes
// is not writable; one the settings state does not hold has no field.
namespace Settings {
using namespace Qt::Literals::StringLiterals;

// Designated initialisers must follow the order in which Setting declares its members, so a new
// line has to go in its proper position: key, storage, portable, absent, field, writable, then the
// write rules, the log text and describe. A member left out takes the default Setting gives it.
// This is the one setting that sets shownAfterWrite, and it has no savedLog.
inline const Setting<bool> minimizeToTray{.key = u"minimize_to_tray"_s,
                                          .absent = true,
                                          .field = &SettingsState::minimizeToTray,
                                          .writable = true,
                                          .shownAfterWrite = true};
inline const Setting<QString> downloadPath{.key = u"settings_download_path"_s,
                                           .portable = true,
                                           .absent = unresolvedDownloadPath,
                                           .field = &SettingsState::downloadPath,
                                           .writable = true,
                                           .savedLog = "💾 Saved download path: "};
// The absent value 3 lies within the bounds 1 to 10; keep it so when either is changed. The third
// part of bounds picks how a value outside the range is treated: ignore here, unlike the clamp of
// the quiet hours settings.
inline const Setting<int> maxConcurrentDownloads{.key = u"settings_max_concurrent_downloads"_s,
                                                 .portable = true,
                                                 .absent = 3,
                                                 .field = &SettingsState::maxConcurrentDownloads,
                                                 .writable = true,
                                                 .bounds = {1, 10, SettingBounds::Outside::ignore},
                                                 .savedLog = "💾 Saved max concurrent downloads: "};
inline const Setting<ThemeMode> themeMode{.key = u"settings_theme_mode"_s,
                                          .portable = true,
                                          .field = &SettingsState::themeMode,
                                          .writable = true,
                                          .savedLog = "💾 Saved theme mode: ",
                                          .describe = SettingText::themeName};
inline const Setting<bool> autoStartDownloads{.key = u"settings_auto_start_downloads"_s,
                                              .portable = true,
                                              .absent = true,
                                              .field = &SettingsState::autoStartDownloads,
                                              .writable = true,
                                              .savedLog = "💾 Saved auto start downloads: "};
// Alone in the catalogue in setting unchangedIgnored, so do not copy this entry as a pattern for
// an ordinary switch; autoStartDownloads is the plain form.
inline const Setting<bool> autoClipboardDetection{.key = u"settings_auto_clipboard_detection"_s,
                                                  .portable = true,
                                                  .absent = true,
                                                  .field = &SettingsState::autoClipboardDetection,
                                                  .writable = true,
                                                  .unchangedIgnored = true,
                                                  .savedLog = "💾 Saved auto clipboard detection: "};
inline const Setting<bool> usePlatformSubfolders{.key = u"settings_use_platform_subfolders"_s,
                                                 .portable = true,
                                                 .absent = true,
                                                 .field = &SettingsState::usePlatformSubfolders,
                                                 .writable = true,
                                                 .savedLog = "💾 Saved use platform subfolders: "};
inline const Setting<bool> notificationsEnabled{.key = u"settings_notifications_enabled"_s,
                                                .portable = true,
                                                .absent = true,
                                                .field = &SettingsState::notificationsEnabled,
                                                .writable = true,
                                                .savedLog = "💾 Saved notifications enabled: "};
// Held by the settings state but not marked writable, so the entry carries no savedLog either.
// Such entries are still in the key list, and a reset covers them like the rest.
inline const Setting<QualityPreference> preferredQuality{
    .key = u"settings_preferred_quality"_s, .portable = true, .field = &SettingsState::preferredQuality};
// The default download selection: its three keys are written together, one
// selection after the other, by the notifier's selection update alone.
inline const Setting<DownloadFileType> defaultDownloadFileType{
    .key = u"settings_default_download_file_type"_s,
    .portable = true,
    .field = &SettingsState::defaultDownloadFileType};
inline const Setting<DownloadQualityIntent> defaultDownloadQualityIntent{
    .key = u"settings_default_download_quality_intent"_s,
    .portable = true,
    .field = &SettingsState::defaultDownloadQualityIntent};
inline const Setting<std::optional<PortableQualityTarget>> defaultDownloadQualityTarget{
    .key = u"settings_default_download_quality_target"_s,
    .portable = true,
    .field = &SettingsState::defaultDownloadQualityTarget};
// Has no field, so the settings state does not carry it, yet it is visited like the others. The
// same goes for olderSystemPipEnabled and the two quiet hours settings counted in hours. Code that
// runs over the list must allow for a missing field.
inline const Setting<QString> platformPreferences{.key = u"settings_platform_preferences"_s,
                                                  .portable = true};
inline const Setting<DownloadEngine> downloadEngine{
    .key = u"settings_download_engine"_s, .portable = true, .field = &SettingsState::downloadEngine};
inline const Setting<bool> enableApiFallback{.key = u"settings_enable_api_fallback"_s,
                                             .portable = true,
                                             .absent = false,
                                             .field = &SettingsState::enableApiFallback};
// The key is the shared constant ytdlpAutoUpdatePreferenceKey, so this entry and other users of
// that constant name the same stored value. Writing the text out here would let the two drift
// apart.
inline const Setting<bool> autoUpdateYtdlp{.key = ytdlpAutoUpdatePreferenceKey,
                                           .portable = true,
                                           .absent = true,
                                           .field = &SettingsState::autoUpdateYtdlp};
// Separate from socketTimeout below, though both have 30 as absent value: changing one does not
// change the other, and only socketTimeout has bounds and is writable.
inline const Setting<int> ytdlpTimeout{.key = u"settings_ytdlp_timeout"_s,
                                       .portable = true,
                                       .absent = 30,
                                       .field = &SettingsState::ytdlpTimeout};
inline const Setting<bool> showDownloadMethodBadge{.key = u"settings_show_download_method_badge"_s,
                                                   .portable = true,
                                                   .absent = true,
                                                   .field = &SettingsState::showDownloadMethodBadge};
inline const Setting<VideoCodecPreference> videoCodecPreference{.key = u"settings_video_codec_preference"_s,
                                                                .portable = true,
                                                                .field = &SettingsState::videoCodecPreference,
                                                                .writable = true,
                                                                .savedLog =
                                                                    "💾 Saved video codec preference: "};
inline const Setting<AudioCodecPreference> audioCodecPreference{.key = u"settings_audio_codec_preference"_s,
                                                                .portable = true,
                                                                .field = &SettingsState::audioCodecPreference,
                                                                .writable = true,
                                                                .savedLog =
                                                                    "💾 Saved audio codec preference: "};
inline const Setting<ContainerFormatPreference> containerFormatPreference{
    .key = u"settings_container_format_preference"_s,
    .portable = true,
    .field = &SettingsState::containerFormatPreference,
    .writable = true,
    .savedLog = "💾 Saved container format preference: "};
inline const Setting<FpsPreference> fpsPreference{.key = u"settings_fps_preference"_s,
                                                  .portable = true,
                                                  .field = &SettingsState::fpsPreference,
                                                  .writable = true,
                                                  .savedLog = "💾 Saved FPS preference: "};
// 0 is a real value here and means no limit, which is why describe is SettingText::resolution: 0
// logs as Unlimited and 720 as 720p. A lower bound above 0 would shut out that value.
inline const Setting<int> maxResolution{.key = u"settings_max_resolution"_s,
                                        .portable = true,
                                        .absent = 0,
                                        .field = &SettingsState::maxResolution,
                                        .writable = true,
                                        .savedLog = "💾 Saved max resolution: ",
                                        .describe = SettingText::resolution};
inline const Setting<bool> subtitlesEnabled{.key = u"settings_subtitles_enabled"_s,
                                            .portable = true,
                                            .absent = false,
                                            .field = &SettingsState::subtitlesEnabled,
                                            .writable = true,
                                            .savedLog = "💾 Saved subtitles enabled: "};
inline const Setting<QStringList> subtitlesLanguages{.key = u"settings_subtitles_languages"_s,
                                                     .portable = true,
                                                     .field = &SettingsState::subtitlesLanguages,
                                                     .writable = true,
                                                     .savedLog = "💾 Saved subtitles languages: "};
inline const Setting<QString> subtitlesFormat{.key = u"settings_subtitles_format"_s,
                                              .portable = true,
                                              .absent = u"srt"_s,
                                              .field = &SettingsState::subtitlesFormat,
                                              .writable = true,
                                              .savedLog = "💾 Saved subtitles format: "};
// The absent value is on while that of subtitlesEnabled is off. The two are separate keys, so
// turning subtitles on leaves the embedding choice as it was.
inline const Setting<bool> embedSubtitles{.key = u"settings_embed_subtitles"_s,
                                          .portable = true,
                                          .absent = true,
                                          .field = &SettingsState::embedSubtitles,
                                          .writable = true,
                                          .savedLog = "💾 Saved embed subtitles: "};
inline const Setting<bool> includeAutoSubs{.key = u"settings_include_auto_subs"_s,
                                           .portable = true,
                                           .absent = false,
                                           .field = &SettingsState::includeAutoSubs,
                                           .writable = true,
                                           .savedLog = "💾 Saved include auto subs: "};
inline const Setting<bool> writeThumbnail{.key = u"settings_write_thumbnail"_s,
                                          .portable = true,
                                          .absent = false,
                                          .field = &SettingsState::writeThumbnail,
                                          .writable = true,
                                          .savedLog = "💾 Saved write thumbnail: "};
inline const Setting<bool> embedThumbnail{.key = u"settings_embed_thumbnail"_s,
                                          .portable = true,
                                          .absent = true,
                                          .field = &SettingsState::embedThumbnail,
                                          .writable = true,
                                          .savedLog = "💾 Saved embed thumbnail: "};
inline const Setting<bool> embedMetadata{.key = u"settings_embed_metadata"_s,
                                         .portable = true,
                                         .absent = true,
                                         .field = &SettingsState::embedMetadata,
                                         .writable = true,
                                         .savedLog = "💾 Saved embed metadata: "};
inline const Setting<bool> embedChapters{.key = u"settings_embed_chapters"_s,
                                         .portable = true,
                                         .absent = true,
                                         .field = &SettingsState::embedChapters,
                                         .writable = true,
                                         .savedLog = "💾 Saved embed chapters: "};
inline const Setting<bool> sponsorBlockEnabled{.key = u"settings_sponsorblock_enabled"_s,
                                               .portable = true,
                                               .absent = false,
                                               .field = &SettingsState::sponsorBlockEnabled,
                                               .writable = true,
                                               .savedLog = "💾 Saved SponsorBlock enabled: "};
// The switch above, this action and the categories below are three separate keys whose absent
// values are off, skip and the single category sponsor. Turning on the switch alone therefore
// combines with skip and sponsor until the others are written.
inline const Setting<QString> sponsorBlockAction{.key = u"settings_sponsorblock_action"_s,
                                                 .portable = true,
                                                 .absent = u"skip"_s,
                                                 .field = &SettingsState::sponsorBlockAction,
                                                 .writable = true,
                                                 .savedLog = "💾 Saved SponsorBlock action: "};
inline const Setting<QStringList> sponsorBlockCategories{.key = u"settings_sponsorblock_categories"_s,
                                                         .portable = true,
                                                         .absent = QStringList{u"sponsor"_s},
                                                         .field = &SettingsState::sponsorBlockCategories,
                                                         .writable = true,
                                                         .savedLog = "💾 Saved SponsorBlock categories: "};
inline const Setting<bool> forceRemux{.key = u"settings_force_remux"_s,
                                      .portable = true,
                                      .absent = false,
                                      .field = &SettingsState::forceRemux,
                                      .writable = true,
                                      .savedLog = "💾 Saved force remux: "};
inline const Setting<bool> tiktokRemoveWatermark{.key = u"settings_tiktok_remove_watermark"_s,
                                                 .portable = true,
                                                 .absent = true,
                                                 .field = &SettingsState::tiktokRemoveWatermark,
                                                 .writable = true,
                                                 .savedLog = "💾 Saved TikTok remove watermark: "};
// The value type is itself an optional, so normalize returns an optional around an optional. A
// blank text gives a filled outer one with an empty inner one, which means no proxy; refused text
// gives an empty outer one, which is no value to write at all. describe keeps the URL out of the
// log and gives configured or disabled.
inline const Setting<std::optional<QString>> proxyUrl{.key = u"settings_proxy_url"_s,
                                                      .portable = true,
                                                      .field = &SettingsState::proxyUrl,
                                                      .writable = true,
                                                      .normalize = SettingRule::proxyOrNone,
                                                      .savedLog = "💾 Saved proxy URL: ",
                                                      .describe = SettingText::proxyConfigured};
inline const Setting<bool> geoBypass{.key = u"settings_geo_bypass"_s,
                                     .portable = true,
                                     .absent = false,
                                     .field = &SettingsState::geoBypass,
                                     .writable = true,
                                     .savedLog = "💾 Saved geo-bypass: "};
// None is a valid choice here and logs as auto. There is no normalize, so unlike proxyUrl this
// entry does not itself turn a blank text into none.
inline const Setting<std::optional<QString>> geoBypassCountry{.key = u"settings_geo_bypass_country"_s,
                                                              .portable = true,
                                                              .field = &SettingsState::geoBypassCountry,
                                                              .writable = true,
                                                              .savedLog = "💾 Saved geo-bypass country: ",
                                                              .describe = SettingText::countryOrAuto};
inline const Setting<bool> archiveEnabled{.key = u"settings_archive_enabled"_s,
                                          .portable = true,
                                          .absent = false,
                                          .field = &SettingsState::archiveEnabled};
// The two date limits and the two duration limits below are optionals, so the lack of a limit is
// expressed as none and not by a special number: a duration of 0 remains a value of its own.
inline const Setting<std::optional<QString>> dateAfter{
    .key = u"settings_date_after"_s, .portable = true, .field = &SettingsState::dateAfter};
inline const Setting<std::optional<QString>> dateBefore{
    .key = u"settings_date_before"_s, .portable = true, .field = &SettingsState::dateBefore};
inline const Setting<std::optional<int>> minDuration{
    .key = u"settings_min_duration"_s, .portable = true, .field = &SettingsState::minDuration};
inline const Setting<std::optional<int>> maxDuration{
    .key = u"settings_max_duration"_s, .portable = true, .field = &SettingsState::maxDuration};
// Values outside 10 to 120 fall under the ignore policy, and the absent value 30 lies inside the
// range. describe adds the unit, so 45 logs as 45s.
inline const Setting<int> socketTimeout{.key = u"settings_socket_timeout"_s,
                                        .portable = true,
                                        .absent = 30,
                                        .field = &SettingsState::socketTimeout,
                                        .writable = true,
                                        .bounds = {10, 120, SettingBounds::Outside::ignore},
                                        .savedLog = "💾 Saved socket timeout: ",
                                        .describe = SettingText::seconds};
inline const Setting<int> maxRetries{.key = u"settings_max_retries"_s,
                                     .portable = true,
                                     .absent = 5,
                                     .field = &SettingsState::maxRetries,
                                     .writable = true,
                                     .bounds = {1, 10, SettingBounds::Outside::ignore},
                                     .savedLog = "💾 Saved max retries: "};
// The number counts megabytes, not bytes, as the key and the describe function both say: 10 logs
// as 10MB. Code that needs bytes has to convert it.
inline const Setting<int> httpChunkSizeMb{.key = u"settings_http_chunk_size_mb"_s,
                                          .portable = true,
                                          .absent = 10,
                                          .field = &SettingsState::httpChunkSizeMb,
                                          .writable = true,
                                          .bounds = {1, 50, SettingBounds::Outside::ignore},
                                          .savedLog = "💾 Saved HTTP chunk size: ",
                                          .describe = SettingText::megabytes};
// The text is a yt-dlp output template: %(title)s and %(ext)s are filled from the video's data, so
// a video titled Clip and saved as mp4 becomes Clip.mp4. Without the ext part the file would be
// named without its extension.
inline const Setting<QString> filenameTemplate{.key = u"settings_filename_template"_s,
                                               .portable = true,
                                               .absent = u"%(title)s.%(ext)s"_s,
                                               .field = &SettingsState::filenameTemplate};
inline const Setting<QString> customPostprocessorArgs{.key = u"settings_custom_postprocessor_args"_s,
                                                      .field = &SettingsState::customPostprocessorArgs};
// Writable without a savedLog, as are minimizeToTray and postDownloadAction, so this entry
// supplies no wording for a log line.
inline const Setting<QString> downloadsViewMode{.key = u"settings_downloads_view_mode"_s,
                                                .portable = true,
                                                .absent = u"list"_s,
                                                .field = &SettingsState::downloadsViewMode,
                                                .writable = true};
// The one entry that names its storage, as text, while subtitlesLanguages and
// sponsorBlockCategories take the default for their lists. Changing it would affect how values
// already stored have to be read. normalizeProxyList works on the list as a whole, and describe
// gives only the number of entries, so three proxies log as 3 entries.
inline const Setting<QStringList> proxyList{.key = u"settings_proxy_list"_s,
                                            .storage = SettingStorage::text,
                                            .portable = true,
                                            .field = &SettingsState::proxyList,
                                            .writable = true,
                                            .normalize = normalizeProxyList,
                                            .savedLog = "💾 Saved proxy list: ",
                                            .describe = SettingText::entryCount};
inline const Setting<bool> autoRetryEnabled{.key = u"settings_auto_retry_enabled"_s,
                                            .portable = true,
                                            .absent = true,
                                            .field = &SettingsState::autoRetryEnabled};
// From here to the end of the list no entry sets portable. The key also lacks the settings_
// prefix; it names the stored value, so tidying it up would cut the entry off from values stored
// before.
inline const Setting<int> maxSegments{
    .key = u"max_segments"_s, .absent = 4, .field = &SettingsState::maxSegments};
inline const Setting<bool> backgroundAudioEnabled{.key = u"settings_background_audio_enabled"_s,
                                                  .absent = true,
                                                  .field = &SettingsState::backgroundAudioEnabled,
                                                  .writable = true,
                                                  .savedLog = "💾 Saved background audio enabled: "};
inline const Setting<bool> systemPipEnabled{.key = u"settings_system_pip_enabled"_s,
                                            .field = &SettingsState::systemPipEnabled};
// Has no field and is not writable, and its key differs from that of systemPipEnabled above. It
// must stay in the list: a reset goes by the list and would leave this key's value behind if the
// entry were dropped.
inline const Setting<bool> olderSystemPipEnabled{.key = u"system_pip_enabled"_s, .absent = true};
// 0 means no limit and logs as unlimited, through bandwidthLimit; other values are in KB/s, so
// 2048 logs as 2048 KB/s. As with maxResolution, a lower bound above 0 would rule out the
// unlimited case.
inline const Setting<int> globalBandwidthLimit{.key = u"settings_global_bandwidth_limit"_s,
                                               .absent = 0,
                                               .field = &SettingsState::globalBandwidthLimit,
                                               .writable = true,
                                               .savedLog = "💾 Saved global bandwidth limit: ",
                                               .describe = SettingText::bandwidthLimit};
inline const Setting<bool> wifiOnlyMode{.key = u"settings_wifi_only_mode"_s,
                                        .absent = false,
                                        .field = &SettingsState::wifiOnlyMode,
                                        .writable = true,
                                        .savedLog = "💾 Saved WiFi-only mode: "};
inline const Setting<bool> autoThrottle{
    .key = u"settings_auto_throttle"_s, .absent = true, .field = &SettingsState::autoThrottle};
inline const Setting<bool> adaptiveSegments{.key = u"settings_adaptive_segments"_s,
                                            .absent = true,
                                            .field = &SettingsState::adaptiveSegments,
                                            .writable = true,
                                            .savedLog = "💾 Saved adaptive segments: "};
inline const Setting<bool> networkAwareQueueReorder{.key = u"settings_network_aware_queue_reorder"_s,
                                                    .absent = false,
                                                    .field = &SettingsState::networkAwareQueueReorder};
inline const Setting<bool> quietHoursEnabled{.key = u"settings_quiet_hours_enabled"_s,
                                             .absent = false,
                                             .field = &SettingsState::quietHoursEnabled,
                                             .writable = true,
                                             .savedLog = "💾 Saved quiet hours enabled: "};
// Hours of the day, under keys without the minutes suffix: 22 and 7 give a span that crosses
// midnight, so code must not expect the start to be the smaller number. Both hour settings are
// neither writable nor held in the settings state, which has the minute settings below instead.
inline const Setting<int> quietHoursStartHour{.key = u"settings_quiet_hours_start"_s, .absent = 22};
inline const Setting<int> quietHoursEndHour{.key = u"settings_quiet_hours_end"_s, .absent = 7};
// Counts minutes since midnight, so the range ends at 24 * 60 - 1 = 1439 and 22:00 is 22 * 60 =
// 1320. The separate key keeps an hour number from being read as minutes: 22 here would mean
// 00:22. A number outside the range falls under clamp, not ignore.
inline const Setting<int> quietHoursStart{.key = u"settings_quiet_hours_start_minutes"_s,
                                          .field = &SettingsState::quietHoursStart,
                                          .writable = true,
                                          .bounds = {0, 1439, SettingBounds::Outside::clamp},
                                          .savedLog = "💾 Saved quiet hours start minute: "};
// The same minute scale as the start, with 07:00 at 420. Each end has its own bounds and nothing
// in the two entries demands that the end lies after the start, so a span over midnight such as
// 1320 to 420 fits them.
inline const Setting<int> quietHoursEnd{.key = u"settings_quiet_hours_end_minutes"_s,
                                        .field = &SettingsState::quietHoursEnd,
                                        .writable = true,
                                        .bounds = {0, 1439, SettingBounds::Outside::clamp},
                                        .savedLog = "💾 Saved quiet hours end minute: "};
// The bounds start at 64, so 0 cannot serve as no limit here as it does in globalBandwidthLimit;
// describe is therefore kilobytesPerSecond and not bandwidthLimit. The upper end is 100 * 1024 =
// 102400, and the absent value 1024 logs as 1024 KB/s.
inline const Setting<int> quietHoursBandwidthKbps{.key = u"settings_quiet_hours_bandwidth_kbps"_s,
                                                  .absent = 1024,
                                                  .field = &SettingsState::quietHoursBandwidthKbps,
                                                  .writable = true,
                                                  .bounds = {64, 102400, SettingBounds::Outside::clamp},
                                                  .savedLog = "💾 Saved quiet hours bandwidth: ",
                                                  .describe = SettingText::kilobytesPerSecond};
inline const Setting<PostDownloadAction> postDownloadAction{
    .key = u"settings_post_download_action"_s, .field = &SettingsState::postDownloadAction, .writable = true};
inline const Setting<QString> postDownloadTargetFolder{.key = u"settings_post_download_target_folder"_s,
                                                       .absent = QString(),
                                                       .field = &SettingsState::postDownloadTargetFolder};

// Keys read or written beside the settings, outside the key list.
inline const QString locale = u"locale"_s;
// Like locale, these are bare key texts with no type, absent value or field, so they carry no
// fallback for a reader to use. Being outside forEachSetting they are in neither keyList() nor
// all(), and a reset that goes by the list leaves them alone.
inline const QString cookieImportBrowser = u"cookie_import_browser"_s;
inline const QString formatPresets = u"format_presets"_s;
inline const QString activePresetId = u"active_preset_id"_s;
inline const QString currentConfig = u"current_config"_s;
inline const QString useManualMode = u"use_manual_mode"_s;
// The quality fallback switch: its settings section writes and resets it on
// its own, and every reader reads it again after such a write.
inline const Setting<bool> qualityFallbackEnabled{.key = u"quality_fallback_enabled"_s, .absent = true};

// Calls `visit` with every setting of the key list, in order.
template <class Visit> void forEachSetting(Visit&& visit) {
    // A setting declared above joins the list only by a line here. Forgetting it gives no compile
    // error: the setting can be used by name but is missing from keyList() and all(), so a reset
    // passes it by. visit is called by name and not forwarded, because the same visitor is used
    // again for each following setting.
    visit(minimizeToTray);
    // The calls pass different Setting<T> types, so the visitor needs a generic call operator,
    // such as a lambda taking const auto&, and its body must compile for every T in the list:
    // bool, int, QString, QStringList, the enums and the optionals. Its result is dropped, so a
    // visitor cannot end the walk by returning a value.
    visit(downloadPath);
    visit(maxConcurrentDownloads);
    visit(themeMode);
    visit(autoStartDownloads);
    visit(autoClipboardDetection);
    visit(usePlatformSubfolders);
    visit(notificationsEnabled);
    visit(preferredQuality);
    visit(defaultDownloadFileType);
    visit(defaultDownloadQualityIntent);
    visit(defaultDownloadQualityTarget);
    visit(platformPreferences);
    visit(downloadEngine);
    visit(enableApiFallback);
    visit(autoUpdateYtdlp);
    visit(ytdlpTimeout);
    visit(showDownloadMethodBadge);
    visit(videoCodecPreference);
    visit(audioCodecPreference);
    visit(containerFormatPreference);
    visit(fpsPreference);
    visit(maxResolution);
    visit(subtitlesEnabled);
    visit(subtitlesLanguages);
    visit(subtitlesFormat);
    visit(embedSubtitles);
    visit(includeAutoSubs);
    visit(writeThumbnail);
    visit(embedThumbnail);
    visit(embedMetadata);
    visit(embedChapters);
    visit(sponsorBlockEnabled);
    visit(sponsorBlockAction);
    visit(sponsorBlockCategories);
    visit(forceRemux);
    visit(tiktokRemoveWatermark);
    visit(proxyUrl);
    visit(geoBypass);
    visit(geoBypassCountry);
    visit(archiveEnabled);
    visit(dateAfter);
    visit(dateBefore);
    visit(minDuration);
    visit(maxDuration);
    visit(socketTimeout);
    visit(maxRetries);
    visit(httpChunkSizeMb);
    visit(filenameTemplate);
    visit(customPostprocessorArgs);
    visit(downloadsViewMode);
    visit(proxyList);
    visit(autoRetryEnabled);
    visit(maxSegments);
    visit(backgroundAudioEnabled);
    visit(systemPipEnabled);
    visit(olderSystemPipEnabled);
    visit(globalBandwidthLimit);
    visit(wifiOnlyMode);
    visit(autoThrottle);
    visit(adaptiveSegments);
    visit(networkAwareQueueReorder);
    visit(quietHoursEnabled);
    // The hour keys and the minute keys are four separate stored values. Dropping the hour pair
    // from the list would leave those two behind after a reset.
    visit(quietHoursStartHour);
    visit(quietHoursEndHour);
    visit(quietHoursStart);
    visit(quietHoursEnd);
    visit(quietHoursBandwidthKbps);
    visit(postDownloadAction);
    // Last in the list. qualityFallbackEnabled is a Setting too but is not visited, since its own
    // section writes and resets it; adding it here would make a reset of the whole list remove it
    // as well.
    visit(postDownloadTargetFolder);
}

// The settings key list, in order.
inline const std::vector<SettingRow>& keyList() {
    // Built on the first call and kept for the rest of the run; if several threads arrive at once,
    // the language lets one build the rows while the others wait. The settings must be initialised
    // before that first call, because their contents are read while the rows are built.
    static const std::vector<SettingRow> rows = [] {
        std::vector<SettingRow> result;
        // const auto& lets the one lambda take every Setting<T>, and emplace_back builds a
        // SettingRow from it, so a new value type needs a SettingRow that can be built from that
        // Setting<T>. result has to be captured by reference: captured by value it would be a
        // const copy inside the lambda, and the call would not compile.
        forEachSetting([&result](const auto& setting) { result.emplace_back(setting); });
        return result;
    }();
    // The vector is const and does not grow after it is built, so references to its rows stay
    // valid while the program runs. all() copies the keys in this order.
    return rows;
}
// The keys of the list, in order.
const QStringList& all();
} // namespace Settings

} // namespace korvel
