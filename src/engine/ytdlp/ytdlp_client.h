#pragma once

#include "engine/ytdlp/ytdlp_records.h"

#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <utility>
#include <vector>

namespace korvel::engine {

struct YtDlpOptions {
    std::string binaryPath;
    OptText cookiesFile;
    OptText cookiesFromBrowser;
    OptText proxyUrl;
    OptText jsRuntimePath;
    // The supervisor program each run goes under; empty runs yt-dlp directly.
    std::string supervisor;
    // A private configuration file (a proxy with credentials) read after
    // the defaults are ignored; what it holds never reaches the command line.
    OptText configFile;
    // Added over the engine's own environment (what yt-dlp's plug-ins read).
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ExtractRequest {
    std::string url;
    OptText extractorClient;
    std::optional<uint64_t> timeoutSecs;
    OptText infoJsonPath;
    bool forceIpv4 = false;
};

// Runs yt-dlp for one JSON answer and maps it to records. Failures are
// EngineErrors whose text starts with "Failed to execute yt-dlp" (it could
// not start), "yt-dlp timeout while extracting info", "Failed to parse video
// info" or "yt-dlp error: " and one word for the kind of error yt-dlp gave.
class YtDlpClient final {
public:
    explicit YtDlpClient(YtDlpOptions options);

    YtVideoInfo extractInfo(const ExtractRequest& request) const;
    std::pair<YtPlaylistInfo, std::vector<YtPlaylistVideo>>
    playlist(const std::string& url, uint32_t startIndex, uint32_t endIndex) const;
    std::pair<YtChannelInfo, std::vector<YtPlaylistVideo>>
    channel(const std::string& url, uint32_t startIndex, uint32_t endIndex) const;
    YtChannelInfo channelMetadata(const std::string& url) const;
    std::vector<YtSearchResult> search(const std::string& query, uint32_t maxResults) const;
    std::vector<YtSearchResult> searchPage(const std::string& sourceUrl, uint32_t startIndex,
                                           uint32_t endIndex) const;

    // The arguments that go before the URL (exposed for tests).
    std::vector<std::string> commonArguments() const;

private:
    // The flat listing of a playlist or channel, entries in the given range.
    nlohmann::json listing(const std::string& url, uint32_t startIndex, uint32_t endIndex,
                           const char* what) const;
    std::string runJson(std::vector<std::string> arguments, std::chrono::seconds timeout,
                        const char* what) const;

    YtDlpOptions m_options;
};

// "Unsupported", "Unavailable", "Private", "CookieSource", "LoginRequired"...
// from yt-dlp's error output.
std::string ytdlpErrorKind(const std::string& stderrText);

} // namespace korvel::engine
