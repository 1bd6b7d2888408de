/*
 * Holds a site's remembered choice as plain data in three groups: what was picked and when, an
 * optional finer description of it, and optional overrides of single format settings. The methods
 * tell whether overrides are set and carry the record to text, to JSON and back.
 */
#pragma once

#include "features/media_types/domain/download_targets.h"
#include "core/utils/url/video_platform.h"

#include <QDateTime>
#include <QStringList>

namespace korvel {

// The remembered format choice of one site.
struct PlatformQualityPreference {
    VideoPlatform platform = VideoPlatform::unknown;
    QString qualityText;
    MediaType mediaType = MediaType::video;
    // Invalid until set; fromJson refuses a record without a readable time.
    QDateTime savedAt;
    std::optional<DownloadFileType> fileType;
    std::optional<DownloadQualityIntent> qualityIntent;
    std::optional<PortableQualityTarget> qualityTarget;
    // From here down an unset member means no override, which differs from one set to false or to
    // an empty list.
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    std::optional<QString> containerFormat;
    std::optional<QString> fpsPreference;
    std::optional<int> maxResolution;
    std::optional<bool> subtitlesEnabled;
    std::optional<QStringList> subtitlesLanguages;
    std::optional<QString> subtitlesFormat;
    std::optional<bool> embedSubtitles;
    std::optional<bool> includeAutoSubs;
    std::optional<bool> writeThumbnail;
    std::optional<bool> sponsorBlockEnabled;
    std::optional<QString> sponsorBlockAction;
    std::optional<QStringList> sponsorBlockCategories;
    std::optional<bool> forceRemux;
    std::optional<bool> embedThumbnail;
    std::optional<bool> embedMetadata;
    std::optional<bool> embedChapters;

    bool hasFormatOverrides() const;
    QString toString() const;
    Json toJson() const;
    // Throws std::invalid_argument on a missing or mistyped required member.
    static PlatformQualityPreference fromJson(const Json& json);
};

} // namespace korvel
