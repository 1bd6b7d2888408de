#pragma once

#include "bridge/engine_records.h"

#include <QCoroTask>
#include <QStringList>
#include <utility>

namespace korvel::bridge {

// Arguments of downloadStart, in wire order.
struct DownloadStartArgs {
    QString id;
    QString url;
    QString outputPath;
    std::optional<uint64_t> resumeOffset;
    std::optional<uint64_t> speedLimit;
    std::optional<uint32_t> segments;
    OptString userAgent;
    OptString proxyUrl;
};

// The four arguments downloadStartWithHeaders adds after those of downloadStart.
struct DownloadHeaderArgs {
    OptString headersJson;
    OptString cookieHeader;
    OptString requestMethod;
    OptString requestBodyBase64;
};

// What every yt-dlp operation is given about the tool and the session.
// `cookiesFromBrowser` is sent only by the operations that take it.
struct YtdlpToolArgs {
    QString binaryPath;
    OptString cookiesFile;
    OptString cookiesFromBrowser;
    OptString proxyUrl;
    OptString jsRuntimePath;
    // A private yt-dlp configuration file, for what must stay off the command
    // line (a proxy with credentials).
    OptString configFile;
};

struct YtdlpExtractArgs {
    YtdlpToolArgs tool;
    QString url;
    OptString extractorClient;
    std::optional<uint64_t> timeoutSecs;
    OptString infoJsonPath;
    bool forceIpv4 = false;
    // Added over the engine's own environment for yt-dlp (what its plug-ins read).
    QList<ContainedProcessEnvironmentDto> environment;
};

// One asynchronous method per engine operation. Each completes with the
// result, or fails with EngineException (error reply), EnginePanicException
// (panic reply) or BridgeReplyException (a reply it cannot read).
class EngineLibApi {
public:
    virtual ~EngineLibApi() = default;

    virtual QCoro::Task<bool> containedProcessCancel(QString attemptId) = 0;
    virtual QCoro::Task<bool> containedProcessCleanup(QString attemptId) = 0;
    virtual QCoro::Task<bool> containedProcessPause(QString attemptId) = 0;
    virtual QCoro::Task<ContainedProcessPollDto> containedProcessPoll(QString attemptId,
                                                                      uint32_t maxLines) = 0;
    virtual QCoro::Task<bool> containedProcessResume(QString attemptId) = 0;
    // Completes once the process's whole tree has ended and its output pipes
    // have closed (at once when that has happened); nothing polls meanwhile.
    virtual QCoro::Task<bool> containedProcessWatchEnd(QString attemptId) = 0;
    virtual QCoro::Task<ContainedProcessStartDto>
    containedProcessStart(QString attemptId, QString executable, QStringList arguments,
                          QList<ContainedProcessEnvironmentDto> environment) = 0;

    virtual QCoro::Task<> downloadCancel(QString id) = 0;
    virtual QCoro::Task<> downloadCleanup(QString id) = 0;
    virtual QCoro::Task<DownloadProgressDto> downloadGetProgress(QString id) = 0;
    virtual QCoro::Task<> downloadManagerInit(uint32_t maxConcurrent) = 0;
    virtual QCoro::Task<> downloadPause(QString id) = 0;
    virtual QCoro::Task<> downloadResume(QString id) = 0;
    virtual QCoro::Task<> downloadStart(DownloadStartArgs args) = 0;
    virtual QCoro::Task<> downloadStartWithHeaders(DownloadStartArgs args, DownloadHeaderArgs headers) = 0;
    // The progress as the transfer stops (completed, failed, paused or
    // cancelled), at once when it is not running; nothing polls meanwhile.
    virtual QCoro::Task<DownloadProgressDto> downloadWatchStop(QString id) = 0;

    virtual QCoro::Task<DownloadDaemonCommandDto> downloadDaemonCancelJob(QString commandId, QString jobId,
                                                                          int64_t expectedRevision) = 0;
    virtual QCoro::Task<DownloadDaemonCreateJobDto> downloadDaemonCreateJob(QString commandId,
                                                                            OptString browserIntentId,
                                                                            QString url,
                                                                            QString targetPath) = 0;
    virtual QCoro::Task<DownloadDaemonCommandDto> downloadDaemonPauseJob(QString commandId, QString jobId,
                                                                         int64_t expectedRevision) = 0;
    virtual QCoro::Task<DownloadDaemonCommandDto> downloadDaemonRemoveJob(QString commandId, QString jobId,
                                                                          int64_t expectedRevision) = 0;
    virtual QCoro::Task<DownloadDaemonCommandDto> downloadDaemonResumeJob(QString commandId, QString jobId,
                                                                          int64_t expectedRevision) = 0;
    virtual QCoro::Task<DownloadDaemonCommandDto> downloadDaemonRetryJob(QString commandId, QString jobId,
                                                                         int64_t expectedRevision) = 0;
    virtual QCoro::Task<DownloadDaemonCommandDto> downloadDaemonSetPriority(QString commandId, QString jobId,
                                                                            int64_t expectedRevision,
                                                                            uint32_t priority) = 0;
    virtual QCoro::Task<DownloadDaemonSnapshotDto> downloadDaemonWatchSnapshot(int64_t afterSequence,
                                                                               uint32_t waitMs) = 0;

    virtual QCoro::Task<OptString> fileIdentity(QString path) = 0;
    virtual QCoro::Task<QString> fileSha256(QString path) = 0;
    virtual QCoro::Task<> initTelemetry(OptString endpoint, QString release, QString panicDir) = 0;
    virtual QCoro::Task<QString> nativeBridgeAbi() = 0;
    virtual QCoro::Task<bool> nativeYoutubeCommandAttempt(QString attemptId, QString command) = 0;
    virtual QCoro::Task<AuthenticodeIdentityDto> windowsAuthenticodeIdentity(QString path) = 0;

    virtual QCoro::Task<YtDlpVideoInfoDto> ytdlpExtractInfo(YtdlpExtractArgs args) = 0;
    virtual QCoro::Task<std::pair<ChannelInfoDto, QList<PlaylistVideoDto>>>
    ytdlpGetChannelInfo(YtdlpToolArgs tool, QString url, uint32_t startIndex, uint32_t endIndex) = 0;
    virtual QCoro::Task<ChannelInfoDto> ytdlpGetChannelMetadata(YtdlpToolArgs tool, QString url) = 0;
    virtual QCoro::Task<std::pair<PlaylistInfoDto, QList<PlaylistVideoDto>>>
    ytdlpGetPlaylistInfo(YtdlpToolArgs tool, QString url, uint32_t startIndex, uint32_t endIndex) = 0;
    virtual QCoro::Task<std::optional<YtDlpProgressDto>> ytdlpParseProgress(QString line) = 0;
    virtual QCoro::Task<QList<YouTubeSearchResultDto>> ytdlpSearchYoutube(YtdlpToolArgs tool, QString query,
                                                                          uint32_t maxResults) = 0;
    virtual QCoro::Task<QList<YouTubeSearchResultDto>>
    ytdlpSearchYoutubePage(YtdlpToolArgs tool, QString sourceUrl, uint32_t startIndex, uint32_t endIndex) = 0;
};

} // namespace korvel::bridge
