/*
 * Exposes the engine's operations as awaitable methods, all resting on one call handler. A public
 * method takes typed arguments and returns a task; the private invoke template stands between the
 * two, given an operation number, a function that writes the arguments and a decoder for the
 * reply. Arguments come in by value, so a coroutine body keeps its own copies while suspended,
 * where a reference could dangle.
 */
#pragma once

#include "bridge/engine_call_handler.h"
#include "bridge/engine_lib_api.h"

namespace korvel::bridge {

// Encodes each call in its operation's wire order, sends it through the call
// handler and decodes the reply.
class EngineLibApiImpl final : public EngineLibApi {
public:
    explicit EngineLibApiImpl(std::shared_ptr<EngineLibWire> wire);

    QCoro::Task<bool> containedProcessCancel(QString attemptId) override;
    QCoro::Task<bool> containedProcessCleanup(QString attemptId) override;
    QCoro::Task<bool> containedProcessPause(QString attemptId) override;
    // One reply carries both output and state: the lines, the finished flag, an optional exit code
    // and the count of dropped lines.
    QCoro::Task<ContainedProcessPollDto> containedProcessPoll(QString attemptId, uint32_t maxLines) override;
    QCoro::Task<bool> containedProcessResume(QString attemptId) override;
    QCoro::Task<bool> containedProcessWatchEnd(QString attemptId) override;
    // The caller chooses attemptId, and the other containedProcess methods are keyed by it; none
    // of them takes the process id returned here.
    QCoro::Task<ContainedProcessStartDto>
    containedProcessStart(QString attemptId, QString executable, QStringList arguments,
                          QList<ContainedProcessEnvironmentDto> environment) override;
    QCoro::Task<> downloadCancel(QString id) override;
    QCoro::Task<> downloadCleanup(QString id) override;
    QCoro::Task<DownloadProgressDto> downloadGetProgress(QString id) override;
    QCoro::Task<DownloadProgressDto> downloadWatchStop(QString id) override;
    QCoro::Task<> downloadManagerInit(uint32_t maxConcurrent) override;
    QCoro::Task<> downloadPause(QString id) override;
    QCoro::Task<> downloadResume(QString id) override;
    QCoro::Task<> downloadStart(DownloadStartArgs args) override;
    QCoro::Task<> downloadStartWithHeaders(DownloadStartArgs args, DownloadHeaderArgs headers) override;
    // expectedRevision has the same signed 64-bit type as DownloadDaemonJobDto::revision, so a
    // revision read from a job fits without conversion.
    QCoro::Task<DownloadDaemonCommandDto> downloadDaemonCancelJob(QString commandId, QString jobId,
                                                                  int64_t expectedRevision) override;
    // Takes no job id or revision, since the job record comes back in the reply. An absent
    // browserIntentId is distinct from an empty one.
    QCoro::Task<DownloadDaemonCreateJobDto> downloadDaemonCreateJob(QString commandId,
                                                                    OptString browserIntentId, QString url,
                                                                    QString targetPath) override;
    QCoro::Task<DownloadDaemonCommandDto> downloadDaemonPauseJob(QString commandId, QString jobId,
                                                                 int64_t expectedRevision) override;
    QCoro::Task<DownloadDaemonCommandDto> downloadDaemonRemoveJob(QString commandId, QString jobId,
                                                                  int64_t expectedRevision) override;
    QCoro::Task<DownloadDaemonCommandDto> downloadDaemonResumeJob(QString commandId, QString jobId,
                                                                  int64_t expectedRevision) override;
    QCoro::Task<DownloadDaemonCommandDto> downloadDaemonRetryJob(QString commandId, QString jobId,
                                                                 int64_t expectedRevision) override;
    QCoro::Task<DownloadDaemonCommandDto> downloadDaemonSetPriority(QString commandId, QString jobId,
                                                                    int64_t expectedRevision,
                                                                    uint32_t priority) override;
    // afterSequence shares its type with the snapshot's lastSequence, so a value from one reply
    // fits the next call without narrowing.
    QCoro::Task<DownloadDaemonSnapshotDto> downloadDaemonWatchSnapshot(int64_t afterSequence,
                                                                       uint32_t waitMs) override;
    // Absence is part of the result type and differs from an empty string, so test the optional
    // before reading it.
    QCoro::Task<OptString> fileIdentity(QString path) override;
    QCoro::Task<QString> fileSha256(QString path) override;
    QCoro::Task<> initTelemetry(OptString endpoint, QString release, QString panicDir) override;
    QCoro::Task<QString> nativeBridgeAbi() override;
    QCoro::Task<bool> nativeYoutubeCommandAttempt(QString attemptId, QString command) override;
    QCoro::Task<AuthenticodeIdentityDto> windowsAuthenticodeIdentity(QString path) override;
    QCoro::Task<YtDlpVideoInfoDto> ytdlpExtractInfo(YtdlpExtractArgs args) override;
    // Returns the channel's facts and a range of its videos together; ytdlpGetChannelMetadata
    // takes no range and returns the facts alone.
    QCoro::Task<std::pair<ChannelInfoDto, QList<PlaylistVideoDto>>>
    ytdlpGetChannelInfo(YtdlpToolArgs tool, QString url, uint32_t startIndex, uint32_t endIndex) override;
    QCoro::Task<ChannelInfoDto> ytdlpGetChannelMetadata(YtdlpToolArgs tool, QString url) override;
    QCoro::Task<std::pair<PlaylistInfoDto, QList<PlaylistVideoDto>>>
    ytdlpGetPlaylistInfo(YtdlpToolArgs tool, QString url, uint32_t startIndex, uint32_t endIndex) override;
    // The result is optional, so a line can yield no progress record without that being an error.
    QCoro::Task<std::optional<YtDlpProgressDto>> ytdlpParseProgress(QString line) override;
    QCoro::Task<QList<YouTubeSearchResultDto>> ytdlpSearchYoutube(YtdlpToolArgs tool, QString query,
                                                                  uint32_t maxResults) override;
    QCoro::Task<QList<YouTubeSearchResultDto>> ytdlpSearchYoutubePage(YtdlpToolArgs tool, QString sourceUrl,
                                                                      uint32_t startIndex,
                                                                      uint32_t endIndex) override;

private:
    // T appears in no parameter, so callers must name it, as in invoke<bool>(...), while Decode is
    // deduced from the argument.
    template <class T, class Decode>
    QCoro::Task<T> invoke(int32_t operation, std::function<void(wire::ByteWriter&)> encode, Decode decode,
                          bool declaresError = true);
    // A priority of std::nullopt means that there is none, which differs from 0, a value in its
    // own right.
    QCoro::Task<DownloadDaemonCommandDto> daemonCommand(int32_t operation, QString commandId, QString jobId,
                                                        int64_t expectedRevision,
                                                        std::optional<uint32_t> priority);

    // A suspended member coroutine holds just a pointer to this object, so the object, and this
    // handler with it, must outlive pending tasks.
    EngineCallHandler m_handler;
};

} // namespace korvel::bridge
