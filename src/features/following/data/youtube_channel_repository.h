#pragma once

#include "bridge/ytdlp_read_settings.h"
#include "core/errors/result.h"
#include "features/following/domain/followed_source.h"
#include "features/media_types/domain/playlist_video.h"

#include <QCoroTask>
#include <QList>
#include <chrono>
#include <memory>
#include <utility>

namespace korvel {

class TimerSource;

namespace bridge {
class EngineApiSource;
struct ChannelInfoDto;
struct PlaylistVideoDto;
} // namespace bridge

// One ranged listing of a channel.
struct ChannelRangeLoad {
    ChannelInfo channel;
    QList<PlaylistVideo> videos;
    bool hasMore = false;
};

using ChannelListing = std::pair<ChannelInfo, QList<PlaylistVideo>>;

// Lists a channel's uploads by index range and reads a channel's facts,
// each through one request of the engine's yt-dlp operations with a fixed
// time limit. It keeps nothing but its settings; a copy with other cookies
// is made per request.
class YouTubeChannelRepository final {
public:
    using Settings = bridge::YtDlpReadSettings;
    static constexpr std::chrono::seconds kTimeout{60};

    YouTubeChannelRepository(Settings settings, std::shared_ptr<const bridge::EngineApiSource> engine,
                             std::shared_ptr<TimerSource> timers);

    QCoro::Task<Result<ChannelRangeLoad>> getChannelRange(int endIndex, int startIndex, QString url,
                                                          std::optional<QString> proxyUrl = {}) const;
    QCoro::Task<Result<ChannelListing>> getChannelInfo(int endIndex, std::optional<QString> proxyUrl, int startIndex,
                                                       QString url) const;
    QCoro::Task<Result<ChannelInfo>> getChannelMetadata(QString url, std::optional<QString> proxyUrl = {}) const;

    // The channel's root page without a tab suffix.
    static QString channelRootUrl(const QString& url);
    static QString channelAboutUrl(const QString& url);
    // None keeps the current cookie file.
    YouTubeChannelRepository copyWith(std::optional<QString> cookiesPath) const;

    static ChannelInfo mapNativeChannelDto(const bridge::ChannelInfoDto& dto);
    static PlaylistVideo mapNativeVideoDto(const bridge::PlaylistVideoDto& dto);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    std::shared_ptr<const bridge::EngineApiSource> m_engine;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
