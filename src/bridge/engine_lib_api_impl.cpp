/*
 * Turns each typed engine operation into a request and its reply back into a typed result. The
 * public methods pick an operation number, an encoder and a decoder and hand them to invoke, which
 * awaits the call handler and passes the reply to decodeReply. There openReply deals with the
 * status before the decoder reads the payload. Fields carry no names in these encoders, so the
 * order of the write calls is the contract with the engine and must change on both sides together.
 */
#include "bridge/engine_lib_api_impl.h"

#include "bridge/engine_codec.h"
#include "bridge/engine_exceptions.h"
#include "core/errors/result.h"
#include "engine/wire/engine_operation.h"
#include "engine/wire/wire_error.h"

#include <type_traits>

namespace korvel::bridge {

namespace {
using wire::ByteReader;
using wire::ByteWriter;
using Op = wire::EngineOperation;

constexpr int32_t id(Op op) {
    return static_cast<int32_t>(op);
}

// Gives the reader's member function the free-function shape that invoke expects of a decoder,
// called as decode(reader).
bool readBool(ByteReader& r) {
    return r.boolean();
}
// Decoder for operations without a result: openReply has still checked the status, so errors
// surface although no payload is read.
void readNothing(ByteReader&) {}

// Encoder for the operations whose whole request is one string. The closure holds its own copy of
// the text, because it can outlive the caller's parameter.
std::function<void(ByteWriter&)> oneText(const QString& text) {
    return [text](ByteWriter& w) { codec::writeText(w, text); };
}

// The yt-dlp session arguments in their wire order; `withBrowser` false
// writes the browser as absent for the operations that never send it.
void writeToolTail(ByteWriter& w, const YtdlpToolArgs& tool, bool withBrowser) {
    codec::writeOptionalText(w, tool.cookiesFile);
    // The slot is written even when the browser is withheld; skipping it would make the proxy be
    // read as the browser and shift everything after it.
    codec::writeOptionalText(w, withBrowser ? tool.cookiesFromBrowser : std::nullopt);
    codec::writeOptionalText(w, tool.proxyUrl);
    codec::writeOptionalText(w, tool.jsRuntimePath);
    codec::writeOptionalText(w, tool.configFile);
}

// Shared by both start operations, so the eight common fields keep the same order in each. Absent
// optionals still go through the writer rather than being left out.
void writeStart(ByteWriter& w, const DownloadStartArgs& a) {
    codec::writeText(w, a.id);
    codec::writeText(w, a.url);
    codec::writeText(w, a.outputPath);
    codec::writeOptionalU64(w, a.resumeOffset);
    codec::writeOptionalU64(w, a.speedLimit);
    codec::writeOptionalU32(w, a.segments);
    codec::writeOptionalText(w, a.userAgent);
    codec::writeOptionalText(w, a.proxyUrl);
}
// Kept out of the coroutine: GCC 12 mishandles a throw from inside a catch
// block of a coroutine body.
template <class T, class Decode>
T decodeReply(int32_t operation, const QByteArray& reply, Decode& decode, bool declaresError) {
    ByteReader reader(reinterpret_cast<const uint8_t*>(reply.constData()), static_cast<size_t>(reply.size()));
    try {
        // Must run before decode, since it consumes the status and leaves the reader at the
        // payload. Its EngineException and EnginePanicException are no WireError, so they pass the
        // catch below unchanged; only malformed bytes are turned into BridgeReplyException, with
        // the operation number added.
        codec::openReply(reply, reader, declaresError);
        return decode(reader);
    } catch (const wire::WireError& error) {
        throw BridgeReplyException(QStringLiteral("Malformed reply to engine operation %1: %2")
                                       .arg(operation)
                                       .arg(QString::fromUtf8(error.what())));
    }
}
} // namespace

EngineLibApiImpl::EngineLibApiImpl(std::shared_ptr<EngineLibWire> wire)
    : m_handler(std::move(wire)) {}

// Common path of the operations: sends the encoded request, suspends until the reply arrives, then
// decodes it. Encoder and decoder are taken by value so that they live in the coroutine frame
// across the suspension. With declaresError false, an error reply counts as unreadable and fails
// with BridgeReplyException instead of EngineException.
template <class T, class Decode>
QCoro::Task<T> EngineLibApiImpl::invoke(int32_t operation, std::function<void(ByteWriter&)> encode,
                                        Decode decode, bool declaresError) {
    const QByteArray reply = co_await m_handler.call(operation, encode);
    // Decoded outside the co_return: GCC 12 corrupts an exception thrown
    // while a co_return operand is evaluated.
    if constexpr (std::is_void_v<T>) {
        // There is no value to return, but the outcome is still unpacked so that a failed reply
        // throws into the awaiting caller.
        const Caught<void> decoded = runCatchingSync([&] { decodeReply<T>(operation, reply, decode, declaresError); });
        decoded.dataOrThrow();
    } else {
        Caught<T> decoded = runCatchingSync([&] { return decodeReply<T>(operation, reply, decode, declaresError); });
        // The failure is rethrown in a statement of its own, so that dataOrThrow in the co_return
        // below only ever runs on a success and cannot throw the decoding error there.
        if (decoded.isFailure()) {
            std::rethrow_exception(decoded.exceptionOrNull());
        }
        co_return std::move(decoded).dataOrThrow();
    }
}

// Like the other methods here, this is a plain function that returns invoke's task. Its parameters
// are gone once it returns, which is why encoders capture by value and never by reference.
QCoro::Task<bool> EngineLibApiImpl::containedProcessCancel(QString attemptId) {
    return invoke<bool>(id(Op::containedProcessCancel), oneText(attemptId), readBool);
}

QCoro::Task<bool> EngineLibApiImpl::containedProcessCleanup(QString attemptId) {
    // Passes false for declaresError: this operation has no error type, so the outcome is the
    // boolean, and an error reply becomes a BridgeReplyException.
    return invoke<bool>(id(Op::containedProcessCleanup), oneText(attemptId), readBool, false);
}

QCoro::Task<bool> EngineLibApiImpl::containedProcessPause(QString attemptId) {
    return invoke<bool>(id(Op::containedProcessPause), oneText(attemptId), readBool);
}

QCoro::Task<ContainedProcessPollDto> EngineLibApiImpl::containedProcessPoll(QString attemptId,
                                                                            uint32_t maxLines) {
    return invoke<ContainedProcessPollDto>(
        id(Op::containedProcessPoll),
        [attemptId, maxLines](ByteWriter& w) {
            // The attempt comes first and the line limit second, as a plain u32 without a presence
            // marker; the limit is passed on unchanged, zero included.
            codec::writeText(w, attemptId);
            w.u32(maxLines);
        },
        codec::readPoll);
}

QCoro::Task<bool> EngineLibApiImpl::containedProcessResume(QString attemptId) {
    return invoke<bool>(id(Op::containedProcessResume), oneText(attemptId), readBool);
}

QCoro::Task<bool> EngineLibApiImpl::containedProcessWatchEnd(QString attemptId) {
    return invoke<bool>(id(Op::containedProcessWatchEnd), oneText(attemptId), readBool);
}

QCoro::Task<ContainedProcessStartDto>
EngineLibApiImpl::containedProcessStart(QString attemptId, QString executable, QStringList arguments,
                                        QList<ContainedProcessEnvironmentDto> environment) {
    return invoke<ContainedProcessStartDto>(
        id(Op::containedProcessStart),
        [=](ByteWriter& w) {
            codec::writeText(w, attemptId);
            codec::writeText(w, executable);
            codec::writeTextList(w, arguments);
            // Fills an optional slot between the arguments and the environment that this method
            // has no parameter for. Without it the environment would be read from the wrong
            // position.
            w.absent();
            codec::writeEnvironment(w, environment);
        },
        [](ByteReader& r) { return ContainedProcessStartDto{r.u32()}; });
}

// The parameter is id_ because a parameter called id would hide the id() helper needed in the
// body.
QCoro::Task<> EngineLibApiImpl::downloadCancel(QString id_) {
    return invoke<void>(id(Op::downloadCancel), oneText(id_), readNothing);
}

QCoro::Task<> EngineLibApiImpl::downloadCleanup(QString id_) {
    return invoke<void>(id(Op::downloadCleanup), oneText(id_), readNothing);
}

QCoro::Task<DownloadProgressDto> EngineLibApiImpl::downloadGetProgress(QString id_) {
    return invoke<DownloadProgressDto>(id(Op::downloadGetProgress), oneText(id_),
                                       codec::readDownloadProgress);
}

// Uses the same decoder as downloadGetProgress, so a change to the progress layout affects both.
// The difference is when the reply comes: this task stays suspended until the engine answers.
QCoro::Task<DownloadProgressDto> EngineLibApiImpl::downloadWatchStop(QString id_) {
    return invoke<DownloadProgressDto>(id(Op::downloadWatchStop), oneText(id_), codec::readDownloadProgress);
}

QCoro::Task<> EngineLibApiImpl::downloadManagerInit(uint32_t maxConcurrent) {
    return invoke<void>(
        id(Op::downloadManagerInit), [maxConcurrent](ByteWriter& w) { w.u32(maxConcurrent); }, readNothing);
}

QCoro::Task<> EngineLibApiImpl::downloadPause(QString id_) {
    return invoke<void>(id(Op::downloadPause), oneText(id_), readNothing);
}

QCoro::Task<> EngineLibApiImpl::downloadResume(QString id_) {
    return invoke<void>(id(Op::downloadResume), oneText(id_), readNothing);
}

QCoro::Task<> EngineLibApiImpl::downloadStart(DownloadStartArgs args) {
    return invoke<void>(
        id(Op::downloadStart), [args](ByteWriter& w) { writeStart(w, args); }, readNothing);
}

QCoro::Task<> EngineLibApiImpl::downloadStartWithHeaders(DownloadStartArgs args, DownloadHeaderArgs headers) {
    return invoke<void>(
        id(Op::downloadStartWithHeaders),
        [args, headers](ByteWriter& w) {
            // The common fields have to come first: the request is the eight of downloadStart
            // followed by the four below, twelve in all.
            writeStart(w, args);
            codec::writeOptionalText(w, headers.headersJson);
            codec::writeOptionalText(w, headers.cookieHeader);
            codec::writeOptionalText(w, headers.requestMethod);
            codec::writeOptionalText(w, headers.requestBodyBase64);
        },
        readNothing);
}

// Shared request of the job commands: an absent slot, command, job, expected revision and, for one
// of them, a priority. The operation number alone tells cancel, pause, remove, resume and retry
// apart, since their payloads are identical in form.
QCoro::Task<DownloadDaemonCommandDto> EngineLibApiImpl::daemonCommand(int32_t operation, QString commandId,
                                                                      QString jobId, int64_t expectedRevision,
                                                                      std::optional<uint32_t> priority) {
    return invoke<DownloadDaemonCommandDto>(
        operation,
        [=](ByteWriter& w) {
            w.absent();
            codec::writeText(w, commandId);
            codec::writeText(w, jobId);
            w.i64(expectedRevision);
            // The priority is a bare trailing u32, not an optional field. With revision 7 and
            // priority 3 the request ends in 7, 3; a pause at revision 7 ends in 7, with nothing
            // to mark the priority as missing.
            if (priority) {
                w.u32(*priority);
            }
        },
        codec::readCommand);
}

QCoro::Task<DownloadDaemonCommandDto>
EngineLibApiImpl::downloadDaemonCancelJob(QString commandId, QString jobId, int64_t expectedRevision) {
    return daemonCommand(id(Op::downloadDaemonCancelJob), commandId, jobId, expectedRevision, std::nullopt);
}

QCoro::Task<DownloadDaemonCreateJobDto> EngineLibApiImpl::downloadDaemonCreateJob(QString commandId,
                                                                                  OptString browserIntentId,
                                                                                  QString url,
                                                                                  QString targetPath) {
    return invoke<DownloadDaemonCreateJobDto>(
        id(Op::downloadDaemonCreateJob),
        [=](ByteWriter& w) {
            // Same leading absent slot as in daemonCommand and the snapshot request; the command
            // follows it, so it cannot be dropped for one operation alone.
            w.absent();
            codec::writeText(w, commandId);
            codec::writeOptionalText(w, browserIntentId);
            codec::writeText(w, url);
            codec::writeText(w, targetPath);
        },
        codec::readCreateJob);
}

QCoro::Task<DownloadDaemonCommandDto>
EngineLibApiImpl::downloadDaemonPauseJob(QString commandId, QString jobId, int64_t expectedRevision) {
    return daemonCommand(id(Op::downloadDaemonPauseJob), commandId, jobId, expectedRevision, std::nullopt);
}

QCoro::Task<DownloadDaemonCommandDto>
EngineLibApiImpl::downloadDaemonRemoveJob(QString commandId, QString jobId, int64_t expectedRevision) {
    return daemonCommand(id(Op::downloadDaemonRemoveJob), commandId, jobId, expectedRevision, std::nullopt);
}

QCoro::Task<DownloadDaemonCommandDto>
EngineLibApiImpl::downloadDaemonResumeJob(QString commandId, QString jobId, int64_t expectedRevision) {
    return daemonCommand(id(Op::downloadDaemonResumeJob), commandId, jobId, expectedRevision, std::nullopt);
}

QCoro::Task<DownloadDaemonCommandDto>
EngineLibApiImpl::downloadDaemonRetryJob(QString commandId, QString jobId, int64_t expectedRevision) {
    return daemonCommand(id(Op::downloadDaemonRetryJob), commandId, jobId, expectedRevision, std::nullopt);
}

QCoro::Task<DownloadDaemonCommandDto> EngineLibApiImpl::downloadDaemonSetPriority(QString commandId,
                                                                                  QString jobId,
                                                                                  int64_t expectedRevision,
                                                                                  uint32_t priority) {
    // The plain number becomes an engaged optional, so a priority of 0 is also written;
    // daemonCommand tests for presence, not for a non-zero value.
    return daemonCommand(id(Op::downloadDaemonSetPriority), commandId, jobId, expectedRevision, priority);
}

QCoro::Task<DownloadDaemonSnapshotDto> EngineLibApiImpl::downloadDaemonWatchSnapshot(int64_t afterSequence,
                                                                                     uint32_t waitMs) {
    return invoke<DownloadDaemonSnapshotDto>(
        id(Op::downloadDaemonWatchSnapshot),
        [=](ByteWriter& w) {
            // After the absent slot come a signed 64-bit sequence and an unsigned 32-bit wait. For
            // example, a sequence of 41 and a wait of 1000 are sent as absent, 41, 1000; the
            // widths matter as much as the order.
            w.absent();
            w.i64(afterSequence);
            w.u32(waitMs);
        },
        codec::readSnapshot);
}

QCoro::Task<OptString> EngineLibApiImpl::fileIdentity(QString path) {
    // An empty optional is a successful answer here; failures arrive as exceptions, so callers
    // have to handle the two separately.
    return invoke<OptString>(id(Op::fileIdentity), oneText(path), codec::readOptionalText);
}

QCoro::Task<QString> EngineLibApiImpl::fileSha256(QString path) {
    return invoke<QString>(id(Op::fileSha256), oneText(path), codec::readText);
}

QCoro::Task<> EngineLibApiImpl::initTelemetry(OptString endpoint, QString release, QString panicDir) {
    return invoke<void>(
        id(Op::initTelemetry),
        [=](ByteWriter& w) {
            // Only the endpoint may be missing; release and panicDir are written as plain texts,
            // so an empty string is sent as an empty string and not as absent.
            codec::writeOptionalText(w, endpoint);
            codec::writeText(w, release);
            codec::writeText(w, panicDir);
        },
        readNothing, false);
}

QCoro::Task<QString> EngineLibApiImpl::nativeBridgeAbi() {
    // There are no arguments, so the encoder is an empty std::function. Invoking one throws
    // std::bad_function_call, so the call handler has to test it before use.
    return invoke<QString>(id(Op::nativeBridgeAbi), {}, codec::readText, false);
}

QCoro::Task<bool> EngineLibApiImpl::nativeYoutubeCommandAttempt(QString attemptId, QString command) {
    return invoke<bool>(
        id(Op::nativeYoutubeCommandAttempt),
        [=](ByteWriter& w) {
            codec::writeText(w, attemptId);
            codec::writeText(w, command);
        },
        readBool);
}

QCoro::Task<AuthenticodeIdentityDto> EngineLibApiImpl::windowsAuthenticodeIdentity(QString path) {
    return invoke<AuthenticodeIdentityDto>(id(Op::windowsAuthenticodeIdentity), oneText(path),
                                           codec::readAuthenticode);
}

QCoro::Task<YtDlpVideoInfoDto> EngineLibApiImpl::ytdlpExtractInfo(YtdlpExtractArgs args) {
    return invoke<YtDlpVideoInfoDto>(
        id(Op::ytdlpExtractInfo),
        [args](ByteWriter& w) {
            // The tool fields are written one by one because writeToolTail does not fit:
            // extractorClient and timeoutSecs sit between the proxy and the JavaScript runtime,
            // and infoJsonPath and forceIpv4 come before the configuration file.
            codec::writeText(w, args.tool.binaryPath);
            codec::writeText(w, args.url);
            codec::writeOptionalText(w, args.tool.cookiesFile);
            codec::writeOptionalText(w, args.tool.cookiesFromBrowser);
            codec::writeOptionalText(w, args.tool.proxyUrl);
            codec::writeOptionalText(w, args.extractorClient);
            codec::writeOptionalU64(w, args.timeoutSecs);
            codec::writeOptionalText(w, args.tool.jsRuntimePath);
            codec::writeOptionalText(w, args.infoJsonPath);
            w.boolean(args.forceIpv4);
            codec::writeOptionalText(w, args.tool.configFile);
            codec::writeEnvironment(w, args.environment);
        },
        codec::readVideoInfo);
}

QCoro::Task<std::pair<ChannelInfoDto, QList<PlaylistVideoDto>>>
EngineLibApiImpl::ytdlpGetChannelInfo(YtdlpToolArgs tool, QString url, uint32_t startIndex,
                                      uint32_t endIndex) {
    return invoke<std::pair<ChannelInfoDto, QList<PlaylistVideoDto>>>(
        id(Op::ytdlpGetChannelInfo),
        [=](ByteWriter& w) {
            codec::writeText(w, tool.binaryPath);
            codec::writeText(w, url);
            w.u32(startIndex);
            w.u32(endIndex);
            // False drops a browser the caller has set in tool, without an error; the cookies file
            // is still sent.
            writeToolTail(w, tool, false);
        },
        codec::readChannel);
}

QCoro::Task<ChannelInfoDto> EngineLibApiImpl::ytdlpGetChannelMetadata(YtdlpToolArgs tool, QString url) {
    return invoke<ChannelInfoDto>(
        id(Op::ytdlpGetChannelMetadata),
        [=](ByteWriter& w) {
            // The same request as ytdlpGetChannelInfo without the index pair, and the reply holds
            // the channel alone, so it needs readChannelInfo rather than readChannel.
            codec::writeText(w, tool.binaryPath);
            codec::writeText(w, url);
            writeToolTail(w, tool, false);
        },
        codec::readChannelInfo);
}

QCoro::Task<std::pair<PlaylistInfoDto, QList<PlaylistVideoDto>>>
EngineLibApiImpl::ytdlpGetPlaylistInfo(YtdlpToolArgs tool, QString url, uint32_t startIndex,
                                       uint32_t endIndex) {
    return invoke<std::pair<PlaylistInfoDto, QList<PlaylistVideoDto>>>(
        id(Op::ytdlpGetPlaylistInfo),
        [=](ByteWriter& w) {
            codec::writeText(w, tool.binaryPath);
            codec::writeText(w, url);
            w.u32(startIndex);
            w.u32(endIndex);
            // Unlike the channel and search requests, this one passes the caller's browser on. The
            // index range is forwarded as given, with no check that startIndex is not above
            // endIndex.
            writeToolTail(w, tool, true);
        },
        codec::readPlaylist);
}

QCoro::Task<std::optional<YtDlpProgressDto>> EngineLibApiImpl::ytdlpParseProgress(QString line) {
    // An empty optional is a normal result for a line, not a failure. The operation declares no
    // error type, hence the false.
    return invoke<std::optional<YtDlpProgressDto>>(id(Op::ytdlpParseProgress), oneText(line),
                                                   codec::readOptionalProgress, false);
}

QCoro::Task<QList<YouTubeSearchResultDto>>
EngineLibApiImpl::ytdlpSearchYoutube(YtdlpToolArgs tool, QString query, uint32_t maxResults) {
    return invoke<QList<YouTubeSearchResultDto>>(
        id(Op::ytdlpSearchYoutube),
        [=](ByteWriter& w) {
            codec::writeText(w, tool.binaryPath);
            codec::writeText(w, query);
            // One count here, where ytdlpSearchYoutubePage writes a start and an end index. The
            // two requests therefore differ in length before the shared tail and cannot swap
            // operation numbers, although both replies use readSearchResults.
            w.u32(maxResults);
            writeToolTail(w, tool, false);
        },
        codec::readSearchResults);
}

QCoro::Task<QList<YouTubeSearchResultDto>> EngineLibApiImpl::ytdlpSearchYoutubePage(YtdlpToolArgs tool,
                                                                                    QString sourceUrl,
                                                                                    uint32_t startIndex,
                                                                                    uint32_t endIndex) {
    return invoke<QList<YouTubeSearchResultDto>>(
        id(Op::ytdlpSearchYoutubePage),
        [=](ByteWriter& w) {
            // Same layout as the channel listing: binary, address, start, end, then the tail
            // without the browser.
            codec::writeText(w, tool.binaryPath);
            codec::writeText(w, sourceUrl);
            w.u32(startIndex);
            w.u32(endIndex);
            writeToolTail(w, tool, false);
        },
        codec::readSearchResults);
}

} // namespace korvel::bridge
