#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The records the engine operations exchange, field by field in wire order.
// Fields named `unnamed...` are decoded in their place and not read.
namespace korvel::bridge {

using OptString = std::optional<QString>;

struct ContainedProcessEnvironmentDto {
    QString name;
    QString value;
    bool operator==(const ContainedProcessEnvironmentDto&) const = default;
};

struct ContainedProcessStartDto {
    uint32_t processId = 0;
    bool operator==(const ContainedProcessStartDto&) const = default;
};

struct ContainedProcessLineDto {
    QString stream;
    QString text;
    bool operator==(const ContainedProcessLineDto&) const = default;
};

struct ContainedProcessPollDto {
    QList<ContainedProcessLineDto> lines;
    bool finished = false;
    bool unnamedFlag = false;
    std::optional<int32_t> exitCode;
    uint64_t droppedLineCount = 0;
    bool operator==(const ContainedProcessPollDto&) const = default;
};

struct DownloadProgressDto {
    QString unnamedId;
    uint64_t downloadedBytes = 0;
    uint64_t totalBytes = 0;
    QString status;
    bool operator==(const DownloadProgressDto&) const = default;
};

struct DownloadDaemonJobDto {
    QString jobId;
    QString commandId;
    OptString browserIntentId;
    QString url;
    QString targetPath;
    QString state;
    int64_t revision = 0;
    int32_t unnamedPriority = 0;
    uint64_t transferredBytes = 0;
    uint64_t totalBytes = 0;
    OptString error;
    int64_t unnamedCreatedAtMs = 0;
    int64_t updatedAtMs = 0;
    bool operator==(const DownloadDaemonJobDto&) const = default;
};

struct DownloadDaemonEventDto {
    int64_t sequence = 0;
    QString unnamedJobId;
    QString unnamedKind;
    int64_t unnamedRevision = 0;
    uint64_t unnamedTransferred = 0;
    uint64_t unnamedTotal = 0;
    bool operator==(const DownloadDaemonEventDto&) const = default;
};

struct DownloadDaemonSnapshotDto {
    QList<DownloadDaemonJobDto> jobs;
    QList<DownloadDaemonEventDto> events;
    int64_t lastSequence = 0;
    bool unnamedTruncated = false;
    bool operator==(const DownloadDaemonSnapshotDto&) const = default;
};

struct DownloadDaemonCommandDto {
    QString unnamedCommandId;
    QString unnamedJobId;
    QString unnamedState;
    int64_t revision = 0;
    bool unnamedApplied = false;
    bool operator==(const DownloadDaemonCommandDto&) const = default;
};

struct DownloadDaemonCreateJobDto {
    DownloadDaemonJobDto job;
    bool unnamedCreated = false;
    bool operator==(const DownloadDaemonCreateJobDto&) const = default;
};

struct YtDlpFormatDto {
    QString formatId;
    QString ext;
    OptString resolution;
    std::optional<uint32_t> height;
    std::optional<uint32_t> width;
    std::optional<uint64_t> filesize;
    OptString vcodec;
    OptString acodec;
    std::optional<double> fps;
    std::optional<double> tbr;
    OptString formatNote;
    OptString language;
    bool operator==(const YtDlpFormatDto&) const = default;
};

struct SubtitleInfoDto {
    QString language;
    OptString name;
    QString unnamedUrl;
    OptString unnamedExt;
    bool operator==(const SubtitleInfoDto&) const = default;
};

struct ChapterInfoDto {
    QString title;
    double startTime = 0;
    double endTime = 0;
    bool operator==(const ChapterInfoDto&) const = default;
};

struct YtDlpVideoInfoDto {
    QString id;
    QString title;
    OptString description;
    OptString uploader;
    OptString uploaderId;
    std::optional<uint64_t> durationSeconds;
    std::optional<uint64_t> viewCount;
    std::optional<uint64_t> likeCount;
    OptString uploadDate;
    OptString thumbnail;
    OptString webpageUrl;
    OptString extractor;
    QList<YtDlpFormatDto> formats;
    QList<SubtitleInfoDto> subtitles;
    QList<SubtitleInfoDto> automaticCaptions;
    QList<ChapterInfoDto> chapters;
    bool isLive = false;
    OptString liveStatus;
    std::optional<int64_t> releaseTimestamp;
    OptString availability;
    bool operator==(const YtDlpVideoInfoDto&) const = default;
};

struct YtDlpProgressDto {
    double percent = 0;
    std::optional<uint64_t> downloadedBytes;
    std::optional<uint64_t> totalBytes;
    std::optional<double> speed;
    std::optional<uint64_t> etaSeconds;
    QString status;
    bool operator==(const YtDlpProgressDto&) const = default;
};

struct PlaylistInfoDto {
    QString id;
    QString title;
    OptString uploader;
    OptString uploaderId;
    OptString thumbnail;
    OptString description;
    std::optional<uint32_t> videoCount;
    QString webpageUrl;
    bool operator==(const PlaylistInfoDto&) const = default;
};

struct ChannelInfoDto {
    QString id;
    QString title;
    OptString uploader;
    OptString uploaderId;
    OptString thumbnail;
    OptString description;
    std::optional<uint64_t> subscriberCount;
    std::optional<uint32_t> videoCount;
    QString webpageUrl;
    bool operator==(const ChannelInfoDto&) const = default;
};

struct PlaylistVideoDto {
    QString id;
    QString title;
    QString url;
    OptString thumbnail;
    std::optional<uint64_t> durationSeconds;
    OptString channel;
    OptString channelId;
    std::optional<uint64_t> viewCount;
    OptString uploadDate;
    OptString liveStatus;
    std::optional<int64_t> releaseTimestamp;
    OptString availability;
    bool operator==(const PlaylistVideoDto&) const = default;
};

struct YouTubeSearchResultDto {
    QString id;
    QString title;
    OptString channel;
    OptString channelId;
    OptString thumbnail;
    std::optional<uint64_t> durationSeconds;
    std::optional<uint64_t> viewCount;
    OptString uploadDate;
    QString url;
    OptString description;
    OptString liveStatus;
    std::optional<int64_t> releaseTimestamp;
    OptString availability;
    bool operator==(const YouTubeSearchResultDto&) const = default;
};

struct AuthenticodeIdentityDto {
    int32_t status = 0;
    OptString commonName;
    OptString organization;
    OptString state;
    OptString country;
    OptString issuer;
    OptString publicKeyOid;
    bool operator==(const AuthenticodeIdentityDto&) const = default;
};

} // namespace korvel::bridge
