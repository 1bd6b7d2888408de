#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <functional>
#include <optional>

namespace korvel {

// Turns a parsed yt-dlp answer into the VideoInfo the application offers:
// the short ordered choice list with its "ytdlp:" locators.
class YtDlpVideoInfoBuilder final {
public:
    // `tr` looks up the audio conversion labels (may be empty: English texts
    // stand in); `isHlsManifest` tells manifests known from page context.
    YtDlpVideoInfoBuilder(TextLookup tr, std::function<bool(const QString&)> isHlsManifest);

    // A success, a failure carrying a YtDlpException, or none when nothing
    // usable was found.
    std::optional<Result<VideoInfo>> build(const QString& url, const YtDlpVideoInfo& info) const;
    // The same for a URL whose site the caller knows already.
    std::optional<Result<VideoInfo>> build(const QString& url, VideoPlatform site,
                                           const YtDlpVideoInfo& info) const;

    QList<Quality> convertFormatsToQualities(const QList<YtDlpFormat>& formats,
                                             const QList<SubtitleTrackInfo>& autoCaptions, bool hasChapters,
                                             bool isYouTube, const QList<SubtitleTrackInfo>& subtitles) const;

    static QList<AudioTrack> collectAudioTracks(const YtDlpVideoInfo& info);
    static QString formatCodecName(const std::optional<QString>& codec);
    static QString untieredMuxedLabel(const YtDlpFormat& format);
    static bool isYouTubeBotWallLimitedFormatSet(const QList<YtDlpFormat>& formats);

private:
    QString text(const QString& key, const QString& fallback) const;

    TextLookup m_tr;
    std::function<bool(const QString&)> m_isHlsManifest;
};

} // namespace korvel
