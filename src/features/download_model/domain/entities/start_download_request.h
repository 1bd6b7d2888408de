#pragma once

#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/download_options.h"
#include "features/download_model/domain/entities/download_source_identity_scope.h"
#include "features/download_model/domain/entities/library_filing.h"
#include "features/download_model/domain/entities/playlist_placement.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/media_types/domain/media_preferences.h"
#include "features/media_types/domain/playback_policies.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AdaptiveOneShotRequest;

// A span of the media, start and end.
using MediaTimeRange = std::pair<std::chrono::microseconds, std::chrono::microseconds>;

// Everything a start is asked with: the extracted media, the chosen format,
// the save folder and the per-request options gathered from the settings,
// the preset and the user's choices.
struct StartDownloadRequest {
    VideoInfo videoInfo;
    // The platform of `videoInfo.url` when the caller already knows it; the
    // start detects it from the URL otherwise, and carries it from there on.
    std::optional<VideoPlatform> platform;
    Quality quality;
    QString savePath;
    bool startQueued = false;

    std::shared_ptr<AdaptiveOneShotRequest> adaptiveOneShotRequest;
    std::optional<int> audioBitrateKbps;
    AudioCodecPreference audioCodecPreference = AudioCodecPreference::aac;
    std::optional<QString> audioLanguage;
    std::optional<QString> audioOutputFormat;
    bool autoSubsOnly = false;
    std::optional<QString> browserIntentId;
    ContainerFormatPreference containerFormatPreference = ContainerFormatPreference::mp4;
    std::optional<QString> cookiesFile;
    // Keeps a leased cookie file (`cookiesFile`) on disk while the run that
    // reads it holds the request; the file goes with the last holder.
    std::shared_ptr<const void> cookiesFileLease;
    std::optional<QString> cookiesFromBrowser;
    QStringList cookiesFromBrowserFallbackChain;
    std::optional<QString> cookiesNetscapeContent;
    // A trusted local setting: a browser handoff never supplies it.
    QString customPostprocessorArgs;
    // The proxy, archive, filters and pace the run fetches with, and the
    // thumbnail, metadata, chapters and remux it applies to the file.
    DownloadOptions downloadOptions;
    bool embedSubtitles = false;
    bool enforceUniversalPlaybackProfile = false;
    QString filenameTemplate = QStringLiteral("%(title)s.%(ext)s");
    bool forceKeyframesAtCuts = false;
    FpsPreference fpsPreference = FpsPreference::auto_;
    bool includeAutoSubs = false;
    std::function<void(const QString&)> onContainerChangeWarning;
    std::optional<PlaybackPlatformTarget> playbackTarget;
    bool preserveExplicitContainer = false;
    bool requireProcessTreeContainment = true;
    bool requireSubtitles = false;
    bool requireWebViewSnapshot = false;
    std::optional<QString> resolvedMediaInfoJson;
    // The source the row is filed under (a TikTok post's outputs share one),
    // carried with the request rather than read from an ambient scope.
    std::optional<DownloadSourceIdentityScope> sourceIdentity;
    // The library collection the row is filed into, carried the same way.
    std::optional<LibraryFiling> libraryFiling;
    // The playlist or batch group the row joins, carried the same way.
    std::optional<PlaylistPlacement> playlistPlacement;
    std::optional<std::chrono::microseconds> sectionEndTime;
    std::optional<std::chrono::microseconds> sectionStartTime;
    std::optional<QList<MediaTimeRange>> selectedChapterRanges;
    QString sponsorBlockAction = QStringLiteral("skip");
    QStringList sponsorBlockCategories{QStringLiteral("sponsor")};
    bool sponsorBlockEnabled = false;
    bool subtitlesEnabled = false;
    QString subtitlesFormat = QStringLiteral("srt");
    QStringList subtitlesLanguages{QStringLiteral("en")};
    bool tiktokRemoveWatermark = true;
    std::optional<QString> vaultReservationId;
    VideoCodecPreference videoCodecPreference = VideoCodecPreference::h264;
    std::optional<QString> youtubeGvsPoToken;
    std::optional<QString> youtubeRefreshFormat;

    bool isVaultDownload() const { return vaultReservationId.has_value(); }
    // The carried platform, else the media's own.
    VideoPlatform sitePlatform() const { return platform ? *platform : videoInfo.sitePlatform(); }
};

} // namespace korvel
