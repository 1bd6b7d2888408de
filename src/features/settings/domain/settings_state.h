/*
 * Defines the settings record, with starting values in its members so that a default-built one is
 * usable before storage is read. Qt's property system reaches it through the declared properties,
 * while C++ code uses the public members directly. SettingsStore holds one such record and relies
 * on its equality to decide whether listeners are told, so each member added here takes part in
 * that decision.
 */
#pragma once

#include "features/media_types/domain/download_targets.h"
#include "features/media_types/domain/media_preferences.h"

#include <QObject>
#include <QStringList>

namespace korvel {

// The tilde is plain text: Qt's file classes do not expand it, so this default has to be turned
// into a real folder before files are opened under it.
inline const QString unresolvedDownloadPath = QStringLiteral("~/Downloads");

// The one record of the user's settings. A plain value: changing a field is
// a copy and an assignment. Records compare by value, so publishing an
// unchanged record tells no listener.
struct SettingsState {
    // A gadget has no signals, so a property cannot announce a change; listeners hear of one from
    // the store. MEMBER properties read and write the field itself, and a write through a copy
    // changes just that copy. The enum properties are read-only names. A field without an entry
    // here, such as maxSegments, stays invisible to the meta-object system.
    Q_GADGET
    Q_PROPERTY(QString downloadPath MEMBER downloadPath)
    Q_PROPERTY(int maxConcurrentDownloads MEMBER maxConcurrentDownloads)
    Q_PROPERTY(QString themeMode READ themeModeName)
    Q_PROPERTY(bool autoStartDownloads MEMBER autoStartDownloads)
    Q_PROPERTY(bool autoClipboardDetection MEMBER autoClipboardDetection)
    Q_PROPERTY(bool usePlatformSubfolders MEMBER usePlatformSubfolders)
    Q_PROPERTY(bool notificationsEnabled MEMBER notificationsEnabled)
    Q_PROPERTY(bool minimizeToTray MEMBER minimizeToTray)
    Q_PROPERTY(QString videoCodecPreference READ videoCodecName)
    Q_PROPERTY(QString audioCodecPreference READ audioCodecName)
    Q_PROPERTY(QString containerFormatPreference READ containerName)
    Q_PROPERTY(QString fpsPreference READ fpsName)
    Q_PROPERTY(int maxResolution MEMBER maxResolution)
    Q_PROPERTY(bool subtitlesEnabled MEMBER subtitlesEnabled)
    Q_PROPERTY(QStringList subtitlesLanguages MEMBER subtitlesLanguages)
    Q_PROPERTY(QString subtitlesFormat MEMBER subtitlesFormat)
    Q_PROPERTY(bool embedSubtitles MEMBER embedSubtitles)
    Q_PROPERTY(bool includeAutoSubs MEMBER includeAutoSubs)
    Q_PROPERTY(bool writeThumbnail MEMBER writeThumbnail)
    Q_PROPERTY(bool embedThumbnail MEMBER embedThumbnail)
    Q_PROPERTY(bool embedMetadata MEMBER embedMetadata)
    Q_PROPERTY(bool embedChapters MEMBER embedChapters)
    Q_PROPERTY(bool sponsorBlockEnabled MEMBER sponsorBlockEnabled)
    Q_PROPERTY(QString sponsorBlockAction MEMBER sponsorBlockAction)
    Q_PROPERTY(QStringList sponsorBlockCategories MEMBER sponsorBlockCategories)
    Q_PROPERTY(bool forceRemux MEMBER forceRemux)
    Q_PROPERTY(bool tiktokRemoveWatermark MEMBER tiktokRemoveWatermark)
    Q_PROPERTY(bool hasProxy READ hasProxy)
    Q_PROPERTY(QStringList proxyList MEMBER proxyList)
    Q_PROPERTY(bool geoBypass MEMBER geoBypass)
    Q_PROPERTY(QString geoBypassCountry READ geoBypassCountryText)
    Q_PROPERTY(int socketTimeout MEMBER socketTimeout)
    Q_PROPERTY(int maxRetries MEMBER maxRetries)
    Q_PROPERTY(int httpChunkSizeMb MEMBER httpChunkSizeMb)
    Q_PROPERTY(QString downloadsViewMode MEMBER downloadsViewMode)
    Q_PROPERTY(QString postDownloadAction READ postDownloadActionName)
    Q_PROPERTY(bool backgroundAudioEnabled MEMBER backgroundAudioEnabled)
    Q_PROPERTY(int globalBandwidthLimit MEMBER globalBandwidthLimit)
    Q_PROPERTY(bool wifiOnlyMode MEMBER wifiOnlyMode)
    Q_PROPERTY(bool adaptiveSegments MEMBER adaptiveSegments)
    Q_PROPERTY(bool quietHoursEnabled MEMBER quietHoursEnabled)
    Q_PROPERTY(int quietHoursStart MEMBER quietHoursStart)
    Q_PROPERTY(int quietHoursEnd MEMBER quietHoursEnd)
    Q_PROPERTY(int quietHoursBandwidthKbps MEMBER quietHoursBandwidthKbps)

public:
    QString downloadPath = unresolvedDownloadPath;
    int maxConcurrentDownloads = 3;
    ThemeMode themeMode = ThemeMode::system;
    bool autoStartDownloads = true;
    bool autoClipboardDetection = true;
    bool usePlatformSubfolders = true;
    bool notificationsEnabled = true;
    bool minimizeToTray = true;
    // The trailing underscore is needed because auto is a C++ keyword.
    QualityPreference preferredQuality = QualityPreference::auto_;
    DownloadFileType defaultDownloadFileType = DownloadFileType::video;
    DownloadQualityIntent defaultDownloadQualityIntent = DownloadQualityIntent::recommended;
    std::optional<PortableQualityTarget> defaultDownloadQualityTarget;
    DownloadEngine downloadEngine = DownloadEngine::ytdlpOnly;
    bool enableApiFallback = false;
    bool autoUpdateYtdlp = true;
    int ytdlpTimeout = 30;
    bool showDownloadMethodBadge = true;
    VideoCodecPreference videoCodecPreference = VideoCodecPreference::h264;
    AudioCodecPreference audioCodecPreference = AudioCodecPreference::aac;
    ContainerFormatPreference containerFormatPreference = ContainerFormatPreference::mp4;
    FpsPreference fpsPreference = FpsPreference::auto_;
    int maxResolution = 0;
    bool subtitlesEnabled = false;
    QStringList subtitlesLanguages{QStringLiteral("en")};
    QString subtitlesFormat = QStringLiteral("srt");
    bool embedSubtitles = true;
    bool includeAutoSubs = false;
    bool writeThumbnail = false;
    bool embedThumbnail = true;
    bool embedMetadata = true;
    bool embedChapters = true;
    bool sponsorBlockEnabled = false;
    QString sponsorBlockAction = QStringLiteral("skip");
    QStringList sponsorBlockCategories{QStringLiteral("sponsor")};
    bool forceRemux = false;
    bool tiktokRemoveWatermark = true;
    // None means no address is set. An engaged but empty string still counts as set for hasProxy,
    // so clearing the proxy means resetting the optional.
    std::optional<QString> proxyUrl;
    QStringList proxyList;
    bool geoBypass = false;
    std::optional<QString> geoBypassCountry;
    bool archiveEnabled = false;
    bool autoRetryEnabled = true;
    // In these four optionals none is a value of its own: a duration of 0 and no duration compare
    // as different, so test for presence and not for zero.
    std::optional<QString> dateAfter;
    std::optional<QString> dateBefore;
    std::optional<int> minDuration;
    std::optional<int> maxDuration;
    int socketTimeout = 30;
    int maxRetries = 5;
    int httpChunkSizeMb = 10;
    int maxSegments = 4;
    QString filenameTemplate = QStringLiteral("%(title)s.%(ext)s");
    QString customPostprocessorArgs;
    QString downloadsViewMode = QStringLiteral("list");
    PostDownloadAction postDownloadAction = PostDownloadAction::none;
    QString postDownloadTargetFolder;
    bool backgroundAudioEnabled = true;
    bool systemPipEnabled = true;
    int globalBandwidthLimit = 0;
    bool wifiOnlyMode = false;
    bool autoThrottle = true;
    bool adaptiveSegments = true;
    bool networkAwareQueueReorder = false;
    bool quietHoursEnabled = false;
    // The default start, 1320, is larger than the default end, 420, so code using the pair cannot
    // assume that the start is the smaller number.
    int quietHoursStart = 1320;
    int quietHoursEnd = 420;
    int quietHoursBandwidthKbps = 1024;

    // Compares every member, also those with no property: records that differ only in maxSegments
    // are unequal and raise the store's change signal. A new member is included by itself, but its
    // type needs an equality operator, or this one is deleted.
    bool operator==(const SettingsState& other) const = default;

    // The name getters derive their text from the enum on each call, so there is no second copy to
    // keep in step.
    QString themeModeName() const { return toString(themeMode); }
    QString videoCodecName() const { return toString(videoCodecPreference); }
    QString audioCodecName() const { return toString(audioCodecPreference); }
    QString containerName() const { return toString(containerFormatPreference); }
    QString fpsName() const { return toString(fpsPreference); }
    QString postDownloadActionName() const { return toString(postDownloadAction); }
    // None and an engaged empty string both read as empty text here.
    QString geoBypassCountryText() const { return geoBypassCountry.value_or(QString()); }
    // Lets a property reader learn that a proxy is set without seeing its address.
    bool hasProxy() const { return proxyUrl.has_value(); }
};

} // namespace korvel

// Has to stand outside the namespace with the type's full name; it lets a QVariant carry the
// record.
Q_DECLARE_METATYPE(korvel::SettingsState)
