/*
 * Converts the engine's playlist records to the application's types field by field, keeping absent
 * counts absent.
 */
#include "features/media_types/domain/native_playlist_records.h"

#include "bridge/engine_records.h"

namespace korvel {

namespace {

template <class N>
std::optional<qint64> nativeListingCount(const std::optional<N>& value)
{
    return value ? std::optional<qint64>(qint64(*value)) : std::nullopt;
}

} // namespace

PlaylistInfo playlistInfoFromNative(const bridge::PlaylistInfoDto& dto)
{
    // Filled by position, so this order must follow the members of PlaylistInfo.
    return PlaylistInfo{dto.id,        dto.title,       dto.uploader,
                        dto.uploaderId, dto.thumbnail,   dto.description,
                        nativeListingCount(dto.videoCount), dto.webpageUrl};
}

PlaylistVideo playlistVideoFromNative(const bridge::PlaylistVideoDto& dto)
{
    PlaylistVideo video;
    video.id = dto.id;
    video.title = dto.title;
    video.url = dto.url;
    video.thumbnail = dto.thumbnail;
    video.durationSeconds = nativeListingCount(dto.durationSeconds);
    video.channel = dto.channel;
    video.channelId = dto.channelId;
    video.viewCount = nativeListingCount(dto.viewCount);
    video.uploadDate = dto.uploadDate;
    video.liveStatus = dto.liveStatus;
    // Without a timestamp the field keeps its default, instead of becoming the start of 1970.
    if (dto.releaseTimestamp)
        video.releaseTimestamp = QDateTime::fromSecsSinceEpoch(*dto.releaseTimestamp, Qt::UTC);
    video.availability = dto.availability;
    return video;
}

} // namespace korvel
