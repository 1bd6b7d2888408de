#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/media_types/domain/media_preferences.h"

#include <QString>
#include <optional>

namespace korvel {

// What a download request asks for. Requests of one kind (audio or video,
// quality, container, audio format and bitrate, section) share one yt-dlp
// download-archive file, named after `archiveSuffix`.
struct DownloadIntentKey {
    QString url;
    DownloadFileType fileType = DownloadFileType::video;
    QString quality;
    QString container;
    QString audio;
    int bitrate = 0;
    QString section;

    static DownloadIntentKey fromRequest(const VideoInfo& info, const Quality& quality,
                                         const std::optional<DownloadConfig>& config,
                                         AudioCodecPreference audioCodecPreference,
                                         ContainerFormatPreference containerPreference);
    static QString archiveFileSuffix(int bitrate, const QString& audio, ContainerFormatPreference container,
                                     MediaType mediaKind, const QString& quality, const QString& section);

    QString archiveSuffix() const;
    QString toString() const;
    bool operator==(const DownloadIntentKey&) const = default;
};
size_t qHash(const DownloadIntentKey& key, size_t seed = 0);

} // namespace korvel
