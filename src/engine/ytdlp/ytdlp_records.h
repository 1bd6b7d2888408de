#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::engine {

using OptText = std::optional<std::string>;

struct YtFormat {
    std::string formatId;
    std::string ext;
    OptText resolution;
    std::optional<uint32_t> height;
    std::optional<uint32_t> width;
    std::optional<uint64_t> filesize;
    OptText vcodec;
    OptText acodec;
    std::optional<double> fps;
    std::optional<double> tbr;
    OptText formatNote;
    OptText language;
};

struct YtSubtitle {
    std::string language;
    OptText name;
    std::string url;
    OptText ext;
};

struct YtChapter {
    std::string title;
    double startTime = 0;
    double endTime = 0;
};

struct YtVideoInfo {
    std::string id;
    std::string title;
    OptText description;
    OptText uploader;
    OptText uploaderId;
    std::optional<uint64_t> durationSeconds;
    std::optional<uint64_t> viewCount;
    std::optional<uint64_t> likeCount;
    OptText uploadDate;
    OptText thumbnail;
    OptText webpageUrl;
    OptText extractor;
    std::vector<YtFormat> formats;
    std::vector<YtSubtitle> subtitles;
    std::vector<YtSubtitle> automaticCaptions;
    std::vector<YtChapter> chapters;
    bool isLive = false;
    OptText liveStatus;
    std::optional<int64_t> releaseTimestamp;
    OptText availability;
};

struct YtPlaylistInfo {
    std::string id;
    std::string title;
    OptText uploader;
    OptText uploaderId;
    OptText thumbnail;
    OptText description;
    std::optional<uint32_t> videoCount;
    std::string webpageUrl;
};

struct YtChannelInfo {
    std::string id;
    std::string title;
    OptText uploader;
    OptText uploaderId;
    OptText thumbnail;
    OptText description;
    std::optional<uint64_t> subscriberCount;
    std::optional<uint32_t> videoCount;
    std::string webpageUrl;
};

struct YtPlaylistVideo {
    std::string id;
    std::string title;
    std::string url;
    OptText thumbnail;
    std::optional<uint64_t> durationSeconds;
    OptText channel;
    OptText channelId;
    std::optional<uint64_t> viewCount;
    OptText uploadDate;
    OptText liveStatus;
    std::optional<int64_t> releaseTimestamp;
    OptText availability;
};

struct YtSearchResult {
    std::string id;
    std::string title;
    OptText channel;
    OptText channelId;
    OptText thumbnail;
    std::optional<uint64_t> durationSeconds;
    std::optional<uint64_t> viewCount;
    OptText uploadDate;
    std::string url;
    OptText description;
    OptText liveStatus;
    std::optional<int64_t> releaseTimestamp;
    OptText availability;
};

struct YtProgress {
    double percent = 0;
    std::optional<uint64_t> downloadedBytes;
    std::optional<uint64_t> totalBytes;
    std::optional<double> speed;
    std::optional<uint64_t> etaSeconds;
    std::string status;
};

} // namespace korvel::engine
