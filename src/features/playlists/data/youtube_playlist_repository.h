#pragma once

#include "core/errors/result.h"
#include "features/playlists/domain/playlist_listing.h"

#include <QCoroTask>
#include <QList>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class TimerSource;

namespace bridge {
class EngineApiSource;
struct PlaylistInfoDto;
struct PlaylistVideoDto;
} // namespace bridge

// Lists a YouTube playlist (its head and a range of its entries) through the
// engine's yt-dlp listing. It keeps nothing but the tool settings.
class YouTubePlaylistRepository final {
public:
    // The engine's own limit plus a margin, so its answer wins when both are near.
    static constexpr std::chrono::seconds kGuardTimeout{62};

    // `privateFolder`: a private folder of this user; a proxy's credentials
    // reach yt-dlp through a file in it, never its command line.
    YouTubePlaylistRepository(QString ytdlpPath, std::optional<QString> cookiesFromBrowser,
                              std::optional<QString> jsRuntimePath,
                              std::shared_ptr<const bridge::EngineApiSource> engine,
                              std::shared_ptr<TimerSource> timers, QString privateFolder);

    // Never throws: every failure, the time limit included, is a failed
    // result whose message begins "Playlist fetch failed: ".
    QCoro::Task<Result<PlaylistListing>> getPlaylistInfo(QString url, int startIndex = 0, int endIndex = 0,
                                                         std::optional<PlaylistListingAuthentication> authentication = {},
                                                         std::optional<QString> proxyUrl = {}) const;

    static PlaylistInfo mapNativePlaylistDto(const bridge::PlaylistInfoDto& dto);
    static PlaylistVideo mapNativeVideoDto(const bridge::PlaylistVideoDto& dto);

    const QString& ytdlpPath() const { return m_ytdlpPath; }
    const std::optional<QString>& cookiesFromBrowser() const { return m_cookiesFromBrowser; }
    const std::optional<QString>& jsRuntimePath() const { return m_jsRuntimePath; }

private:
    QString m_ytdlpPath;
    std::optional<QString> m_cookiesFromBrowser;
    std::optional<QString> m_jsRuntimePath;
    std::shared_ptr<const bridge::EngineApiSource> m_engine;
    std::shared_ptr<TimerSource> m_timers;
    QString m_privateFolder;
};

} // namespace korvel
