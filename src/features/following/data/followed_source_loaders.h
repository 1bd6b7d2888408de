#pragma once

#include "core/errors/result.h"
#include "features/extraction/domain/extraction/instagram_profile_page.h"
#include "features/following/data/youtube_channel_repository.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The uploads of a followed channel or creator, newest first, from
// `startIndex` to `endIndex`.
class ChannelRangeLoader {
public:
    virtual ~ChannelRangeLoader() = default;
    virtual QCoro::Task<Result<ChannelListing>> listRange(QString url, int startIndex, int endIndex,
                                                          std::optional<QString> proxyUrl) = 0;
};

// The facts of a YouTube channel: its owner, avatar, description and audience.
class ChannelMetadataLoader {
public:
    virtual ~ChannelMetadataLoader() = default;
    virtual QCoro::Task<Result<ChannelInfo>> channelMetadata(QString url,
                                                             std::optional<QString> proxyUrl) = 0;
};

// A page of an Instagram profile's posts, from `startIndex` to `endIndex`.
class InstagramPageLoader {
public:
    virtual ~InstagramPageLoader() = default;
    virtual QCoro::Task<Result<InstagramProfilePage>> instagramPage(QString url, int startIndex, int endIndex,
                                                                    std::optional<QString> proxyUrl) = 0;
};

} // namespace korvel
