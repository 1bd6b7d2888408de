#pragma once

#include <QStringList>

namespace korvel {

// Preference keys of the settings, in the order of the settings key list.
namespace SettingsKeys {
inline const QString minimizeToTray = QStringLiteral("minimize_to_tray");
inline const QString downloadPath = QStringLiteral("settings_download_path");
inline const QString maxConcurrentDownloads = QStringLiteral("settings_max_concurrent_downloads");
inline const QString themeMode = QStringLiteral("settings_theme_mode");
inline const QString autoStartDownloads = QStringLiteral("settings_auto_start_downloads");
inline const QString autoClipboardDetection = QStringLiteral("settings_auto_clipboard_detection");
inline const QString usePlatformSubfolders = QStringLiteral("settings_use_platform_subfolders");
inline const QString notificationsEnabled = QStringLiteral("settings_notifications_enabled");
inline const QString preferredQuality = QStringLiteral("settings_preferred_quality");
inline const QString defaultDownloadFileType = QStringLiteral("settings_default_download_file_type");
inline const QString defaultDownloadQualityIntent =
    QStringLiteral("settings_default_download_quality_intent");
inline const QString defaultDownloadQualityTarget =
    QStringLiteral("settings_default_download_quality_target");
inline const QString platformPreferences = QStringLiteral("settings_platform_preferences");
inline const QString downloadEngine = QStringLiteral("settings_download_engine");
inline const QString enableApiFallback = QStringLiteral("settings_enable_api_fallback");
inline const QString autoUpdateYtdlp = QStringLiteral("settings_auto_update_ytdlp");
inline const QString ytdlpTimeout = QStringLiteral("settings_ytdlp_timeout");
inline const QString showDownloadMethodBadge = QStringLiteral("settings_show_download_method_badge");
inline const QString videoCodecPreference = QStringLiteral("settings_video_codec_preference");
inline const QString audioCodecPreference = QStringLiteral("settings_audio_codec_preference");
inline const QString containerFormatPreference = QStringLiteral("settings_container_format_preference");
inline const QString fpsPreference = QStringLiteral("settings_fps_preference");
inline const QString maxResolution = QStringLiteral("settings_max_resolution");
inline const QString subtitlesEnabled = QStringLiteral("settings_subtitles_enabled");
inline const QString subtitlesLanguages = QStringLiteral("settings_subtitles_languages");
inline const QString subtitlesFormat = QStringLiteral("settings_subtitles_format");
inline const QString embedSubtitles = QStringLiteral("settings_embed_subtitles");
inline const QString includeAutoSubs = QStringLiteral("settings_include_auto_subs");
inline const QString writeThumbnail = QStringLiteral("settings_write_thumbnail");
inline const QString embedThumbnail = QStringLiteral("settings_embed_thumbnail");
inline const QString embedMetadata = QStringLiteral("settings_embed_metadata");
inline const QString embedChapters = QStringLiteral("settings_embed_chapters");
inline const QString sponsorBlockEnabled = QStringLiteral("settings_sponsorblock_enabled");
inline const QString sponsorBlockAction = QStringLiteral("settings_sponsorblock_action");
inline const QString sponsorBlockCategories = QStringLiteral("settings_sponsorblock_categories");
inline const QString forceRemux = QStringLiteral("settings_force_remux");
inline const QString tiktokRemoveWatermark = QStringLiteral("settings_tiktok_remove_watermark");
inline const QString proxyUrl = QStringLiteral("settings_proxy_url");
inline const QString geoBypass = QStringLiteral("settings_geo_bypass");
inline const QString geoBypassCountry = QStringLiteral("settings_geo_bypass_country");
inline const QString archiveEnabled = QStringLiteral("settings_archive_enabled");
inline const QString dateAfter = QStringLiteral("settings_date_after");
inline const QString dateBefore = QStringLiteral("settings_date_before");
inline const QString minDuration = QStringLiteral("settings_min_duration");
inline const QString maxDuration = QStringLiteral("settings_max_duration");
inline const QString socketTimeout = QStringLiteral("settings_socket_timeout");
inline const QString maxRetries = QStringLiteral("settings_max_retries");
inline const QString httpChunkSizeMb = QStringLiteral("settings_http_chunk_size_mb");
inline const QString filenameTemplate = QStringLiteral("settings_filename_template");
inline const QString customPostprocessorArgs = QStringLiteral("settings_custom_postprocessor_args");
inline const QString downloadsViewMode = QStringLiteral("settings_downloads_view_mode");
inline const QString proxyList = QStringLiteral("settings_proxy_list");
inline const QString autoRetryEnabled = QStringLiteral("settings_auto_retry_enabled");
inline const QString maxSegments = QStringLiteral("max_segments");
inline const QString backgroundAudioEnabled = QStringLiteral("settings_background_audio_enabled");
inline const QString systemPipEnabled = QStringLiteral("settings_system_pip_enabled");
inline const QString olderSystemPipEnabled = QStringLiteral("system_pip_enabled");
inline const QString globalBandwidthLimit = QStringLiteral("settings_global_bandwidth_limit");
inline const QString wifiOnlyMode = QStringLiteral("settings_wifi_only_mode");
inline const QString autoThrottle = QStringLiteral("settings_auto_throttle");
inline const QString adaptiveSegments = QStringLiteral("settings_adaptive_segments");
inline const QString networkAwareQueueReorder = QStringLiteral("settings_network_aware_queue_reorder");
inline const QString quietHoursEnabled = QStringLiteral("settings_quiet_hours_enabled");
inline const QString quietHoursStartHour = QStringLiteral("settings_quiet_hours_start");
inline const QString quietHoursEndHour = QStringLiteral("settings_quiet_hours_end");
inline const QString quietHoursStart = QStringLiteral("settings_quiet_hours_start_minutes");
inline const QString quietHoursEnd = QStringLiteral("settings_quiet_hours_end_minutes");
inline const QString quietHoursBandwidthKbps = QStringLiteral("settings_quiet_hours_bandwidth_kbps");
inline const QString postDownloadAction = QStringLiteral("settings_post_download_action");
inline const QString postDownloadTargetFolder = QStringLiteral("settings_post_download_target_folder");

inline const QString locale = QStringLiteral("locale");
inline const QString cookieImportBrowser = QStringLiteral("cookie_import_browser");
inline const QString formatPresets = QStringLiteral("format_presets");
inline const QString activePresetId = QStringLiteral("active_preset_id");
inline const QString currentConfig = QStringLiteral("current_config");
inline const QString useManualMode = QStringLiteral("use_manual_mode");

// The 70 keys that count as settings, in the order a reset removes them.
const QStringList& all();
} // namespace SettingsKeys

} // namespace korvel
