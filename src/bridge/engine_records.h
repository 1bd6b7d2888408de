/*
 * Plain value types that carry operation arguments and results, compared member by member. The
 * scalars declared here start at zero or false, strings and lists start empty and optionals start
 * absent, so a default record is well defined. Larger records nest smaller ones: a poll holds
 * lines, a snapshot holds jobs and events. The yt-dlp records take their fields from macros in the
 * wire header, which receive the string, optional and list types to use.
 */
#pragma once

#include "engine/wire/ytdlp_record_fields.h"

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
    // Holds its place between finished and exitCode; dropping it from the sequence would shift the
    // fields after it. It still counts in operator==, so two polls that differ only here are
    // unequal.
    bool unnamedFlag = false;
    // Absent differs from 0, which is an ordinary exit code, so check for a value first.
    std::optional<int32_t> exitCode;
    uint64_t droppedLineCount = 0;
    bool operator==(const ContainedProcessPollDto&) const = default;
};

struct DownloadProgressDto {
    QString unnamedId;
    uint64_t downloadedBytes = 0;
    // Zero in a default record, so check it before dividing to get a percentage.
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

// Only sequence is meant to be read; the other five fields keep the decoding in step. Job details
// come from the snapshot's jobs list.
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

// No semicolon follows the macro, so its expansion must end its own last member declaration.
struct YtDlpFormatDto {
    KORVEL_YTDLP_FORMAT_FIELDS(QString, OptString)
    bool operator==(const YtDlpFormatDto&) const = default;
};

struct SubtitleInfoDto {
    KORVEL_YTDLP_SUBTITLE_FIELDS(QString, OptString)
    bool operator==(const SubtitleInfoDto&) const = default;
};

struct ChapterInfoDto {
    KORVEL_YTDLP_CHAPTER_FIELDS(QString)
    bool operator==(const ChapterInfoDto&) const = default;
};

// The nested record types are passed to the macro by name, so they must be declared above this
// one.
struct YtDlpVideoInfoDto {
    KORVEL_YTDLP_VIDEO_INFO_FIELDS(QString, OptString, QList, YtDlpFormatDto, SubtitleInfoDto, ChapterInfoDto)
    bool operator==(const YtDlpVideoInfoDto&) const = default;
};

struct YtDlpProgressDto {
    KORVEL_YTDLP_PROGRESS_FIELDS(QString)
    bool operator==(const YtDlpProgressDto&) const = default;
};

struct PlaylistInfoDto {
    KORVEL_YTDLP_PLAYLIST_INFO_FIELDS(QString, OptString)
    bool operator==(const PlaylistInfoDto&) const = default;
};

struct ChannelInfoDto {
    KORVEL_YTDLP_CHANNEL_INFO_FIELDS(QString, OptString)
    bool operator==(const ChannelInfoDto&) const = default;
};

struct PlaylistVideoDto {
    KORVEL_YTDLP_PLAYLIST_VIDEO_FIELDS(QString, OptString)
    bool operator==(const PlaylistVideoDto&) const = default;
};

struct YouTubeSearchResultDto {
    KORVEL_YTDLP_SEARCH_RESULT_FIELDS(QString, OptString)
    bool operator==(const YouTubeSearchResultDto&) const = default;
};

// Each text can be absent independently of the others; status alone is a plain value.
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
