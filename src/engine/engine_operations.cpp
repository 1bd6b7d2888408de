/*
 * Turns an operation id and its encoded arguments into a call on the shared engine state, the
 * yt-dlp client or a small helper, and encodes what comes back. runOperation and runOnEvent switch
 * on the id, while the predicates beside them tell a caller how an id is answered and whether it
 * declares an error. Arguments carry no names on the wire, so the order of the reads is the
 * format: a reserved or unused field must still be read to keep the next one aligned. The helpers
 * in the unnamed namespace read groups of fields and leave the reader at the field that follows.
 */
#include "engine/engine_operations.h"

#include "core/config/build_constants.h"
#include "core/crypto/sha256.h"
#include "core/utils/json_bounds.h"
#include "engine/common/engine_error.h"
#include "engine/common/file_identity.h"
#include "engine/engine_state.h"
#include "engine/record_encoding.h"
#include "engine/wire/engine_operation.h"
#include "engine/ytdlp_progress/progress_line_parser.h"
#include "engine/ytdlp/ytdlp_client.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace korvel::engine {

namespace {
using wire::ByteReader;
using wire::ByteWriter;
using Op = wire::EngineOperation;

std::vector<std::pair<std::string, std::string>> readEnvironment(ByteReader& r) {
    std::vector<std::pair<std::string, std::string>> environment;
    const uint32_t count = r.count(8);
    for (uint32_t i = 0; i < count; ++i) {
        // Name and value are read in separate statements because C++ leaves the evaluation order
        // of function arguments open; two reads inside the emplace_back call could come out
        // swapped.
        auto name = r.text();
        auto value = r.text();
        environment.emplace_back(std::move(name), std::move(value));
    }
    return environment;
}

// The attempt id comes first on the wire but is no part of the request, so it goes back through
// the reference. The supervisor field stays empty here; the process table gets its supervisor path
// when EngineState builds it.
SpawnRequest readSpawn(ByteReader& r, std::string& attemptId) {
    attemptId = r.text();
    SpawnRequest request;
    request.executable = r.text();
    const uint32_t argc = r.count(4);
    for (uint32_t i = 0; i < argc; ++i) {
        request.arguments.push_back(r.text());
    }
    r.optionalText(); // reserved; always absent
    request.environment = readEnvironment(r);
    return request;
}

// Reads the fields both start operations have in common. Headers, cookies, method and body stay
// unset; readHeaders reads them from the same reader, directly after this.
TransferRequest readTransfer(ByteReader& r, std::string& id) {
    id = r.text();
    TransferRequest request;
    request.url = r.text();
    request.outputPath = r.text();
    // A missing offset means the same as 0, a start from the beginning, whereas a missing speed
    // limit stays absent.
    request.resumeOffset = r.optionalU64().value_or(0);
    request.speedLimit = r.optionalU64();
    r.optionalU32(); // segments: one connection per download here
    request.userAgent = r.optionalText();
    request.proxyUrl = r.optionalText();
    return request;
}

// Collects 6 bits per character and emits a byte whenever 8 or more are waiting. For "TWFu", T
// (19) and W (22) give 12 bits with the value 1238; shifting right by 4 yields 77, 'M', and 4 bits
// stay for the next round. Fewer than 8 bits left at the end are dropped, as with "TQ==", which
// gives just 'M'.
std::string decodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        // Padding and line breaks carry no data, so they are skipped without touching the bit
        // count; text without padding decodes as well.
        if (c == '=' || c == '\n' || c == '\r') {
            continue;
        }
        const auto at = alphabet.find(c);
        if (at == std::string::npos) {
            throw EngineError("Invalid request body: not Base64");
        }
        // Bits already emitted are not cleared but drift upwards and fall off the top, which is
        // well defined for an unsigned type. At most 12 bits are pending at once, and the 0xFF
        // mask below removes older ones.
        bits = (bits << 6) | static_cast<uint32_t>(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Continues where readTransfer stopped, so the two must run in that order on one reader.
void readHeaders(ByteReader& r, TransferRequest& request) {
    // An empty text counts as no headers, like an absent one; the parser would reject it as
    // invalid JSON.
    if (const auto headersJson = r.optionalText(); headersJson && !headersJson->empty()) {
        nlohmann::json parsed;
        // The bounds are checked on the raw text, so a document beyond the limits is refused
        // before the parser builds anything from it.
        if (const auto refusal = jsonBoundsRefusal(*headersJson, kUntrustedJsonLimits)) {
            throw EngineError("Invalid headers JSON", {jsonRefusalText(*refusal)});
        }
        try {
            parsed = nlohmann::json::parse(*headersJson);
        } catch (const nlohmann::json::exception& error) {
            throw EngineError("Invalid headers JSON", {error.what()});
        }
        if (!parsed.is_object()) {
            throw EngineError("Invalid headers JSON", {"not an object"});
        }
        for (const auto& [name, value] : parsed.items()) {
            // Members with a value of another type are skipped without an error: {"A":"1","B":2}
            // adds only A.
            if (value.is_string()) {
                request.headers.emplace_back(name, value.get<std::string>());
            }
        }
    }
    request.cookieHeader = r.optionalText();
    request.method = r.optionalText();
    // An absent body leaves the field unset, while a body that is present but empty still assigns
    // an empty string.
    if (const auto body = r.optionalText()) {
        request.body = decodeBase64(*body);
    }
}

// Reads the run of optional settings that ends the arguments of the channel, playlist and search
// operations. The binary path opens those arguments, with the operation's own fields in between,
// so the caller reads it first and passes it in. No environment is read here.
YtDlpOptions readToolOptions(ByteReader& r, std::string& binaryPath) {
    YtDlpOptions options;
    options.binaryPath = binaryPath;
    options.supervisor = supervisorPath();
    options.cookiesFile = r.optionalText();
    options.cookiesFromBrowser = r.optionalText();
    options.proxyUrl = r.optionalText();
    options.jsRuntimePath = r.optionalText();
    options.configFile = r.optionalText();
    return options;
}

void daemonCommand(DaemonVerb verb, ByteReader& r, ByteWriter& w) {
    r.optionalText(); // reserved; always absent
    const auto commandId = r.text();
    const auto jobId = r.text();
    const auto revision = r.i64();
    // The priority is on the wire for setPriority alone; reading it for another verb would ask for
    // a field that is not there.
    const uint32_t priority = verb == DaemonVerb::setPriority ? r.u32() : 0;
    writeCommand(w, engineState().daemon.command(verb, commandId, jobId, revision, priority));
}
} // namespace

// An id that is not listed counts as inline, so a new operation that blocks has to be added here.
// The two ids of answersOnEvent also give true, although runOperation has no case for them; a true
// result alone does not mean that runOperation accepts the id.
bool answersInline(int32_t operation) {
    switch (static_cast<Op>(operation)) {
    case Op::containedProcessStart:
    case Op::containedProcessCleanup:
    case Op::downloadDaemonWatchSnapshot:
    case Op::fileSha256:
    case Op::ytdlpExtractInfo:
    case Op::ytdlpGetChannelInfo:
    case Op::ytdlpGetChannelMetadata:
    case Op::ytdlpGetPlaylistInfo:
    case Op::ytdlpSearchYoutube:
    case Op::ytdlpSearchYoutubePage:
        return false;
    default:
        return true;
    }
}

// Must list the same ids as the cases of runOnEvent, which throws for others.
bool answersOnEvent(int32_t operation) {
    switch (static_cast<Op>(operation)) {
    case Op::containedProcessWatchEnd:
    case Op::downloadWatchStop:
        return true;
    default:
        return false;
    }
}

void runOnEvent(int32_t operation, ByteReader& r, EventAnswer answer) {
    auto& state = engineState();
    switch (static_cast<Op>(operation)) {
    case Op::containedProcessWatchEnd:
        // The id is decoded while the arguments of whenEnded are evaluated, so a decoding error is
        // thrown before anything is registered. The callback holds its own copy of answer because
        // it may run long after this call has returned.
        state.processes.whenEnded(r.text(), [answer] { answer([](ByteWriter& w) { w.boolean(true); }); });
        return;
    case Op::downloadWatchStop:
        state.downloads.whenStopped(r.text(), [answer](const DownloadStatus& status) {
            // The inner function refers to status, so it must be used before this callback returns
            // and not be kept for later.
            answer([&status](ByteWriter& w) { writeProgress(w, status); });
        });
        return;
    default:
        throw EngineError("Operation " + std::to_string(operation) + " is not answered on an event");
    }
}

bool declaresNoError(int32_t operation) {
    switch (static_cast<Op>(operation)) {
    case Op::containedProcessCleanup:
    case Op::initTelemetry:
    case Op::nativeBridgeAbi:
    case Op::ytdlpParseProgress:
        return true;
    default:
        return false;
    }
}

void runOperation(int32_t operation, ByteReader& r, ByteWriter& w) {
    auto& state = engineState();
    switch (static_cast<Op>(operation)) {
    case Op::containedProcessCancel:
        w.boolean(state.processes.cancel(r.text()));
        return;
    case Op::containedProcessCleanup:
        w.boolean(state.processes.cleanup(r.text()));
        return;
    case Op::containedProcessPause:
        w.boolean(state.processes.pause(r.text()));
        return;
    case Op::containedProcessPoll: {
        // The id gets a statement of its own so that it is surely read before the number that
        // follows it.
        const auto id = r.text();
        writePoll(w, state.processes.poll(id, r.u32()));
        return;
    }
    case Op::containedProcessResume:
        w.boolean(state.processes.resume(r.text()));
        return;
    case Op::containedProcessStart: {
        std::string attemptId;
        const auto request = readSpawn(r, attemptId);
        w.u32(state.processes.start(attemptId, request));
        return;
    }
    case Op::downloadCancel:
        state.downloads.cancel(r.text());
        return;
    case Op::downloadCleanup:
        state.downloads.cleanup(r.text());
        return;
    case Op::downloadDaemonCancelJob:
        return daemonCommand(DaemonVerb::cancel, r, w);
    case Op::downloadDaemonCreateJob: {
        r.optionalText(); // reserved; always absent
        const auto commandId = r.text();
        const auto intent = r.optionalText();
        const auto url = r.text();
        const auto target = r.text();
        const auto created = state.daemon.create(commandId, intent, url, target);
        writeJob(w, created.job);
        w.boolean(created.created);
        return;
    }
    case Op::downloadDaemonPauseJob:
        return daemonCommand(DaemonVerb::pause, r, w);
    case Op::downloadDaemonRemoveJob:
        return daemonCommand(DaemonVerb::remove, r, w);
    case Op::downloadDaemonResumeJob:
        return daemonCommand(DaemonVerb::resume, r, w);
    case Op::downloadDaemonRetryJob:
        return daemonCommand(DaemonVerb::retry, r, w);
    case Op::downloadDaemonSetPriority:
        return daemonCommand(DaemonVerb::setPriority, r, w);
    case Op::downloadDaemonWatchSnapshot: {
        r.optionalText(); // reserved; always absent
        const auto after = r.i64();
        writeSnapshot(w, state.daemon.watch(after, r.u32()));
        return;
    }
    case Op::downloadGetProgress:
        writeProgress(w, state.downloads.progress(r.text()));
        return;
    case Op::downloadManagerInit:
        state.downloads.init(r.u32());
        return;
    case Op::downloadPause:
        state.downloads.pause(r.text());
        return;
    case Op::downloadResume:
        state.downloads.resume(r.text());
        return;
    case Op::downloadStart:
    case Op::downloadStartWithHeaders: {
        std::string id;
        auto request = readTransfer(r, id);
        // Only this variant carries the further fields, which is why the id is tested again inside
        // the shared case.
        if (operation == static_cast<int32_t>(Op::downloadStartWithHeaders)) {
            readHeaders(r, request);
        }
        state.downloads.start(id, std::move(request));
        return;
    }
    case Op::fileIdentity: {
        const auto identity = fileIdentity(r.text());
        // A file without an identity is answered with an absent value, not with an error.
        w.optional(identity, [&w](const std::string& t) { w.text(t); });
        return;
    }
    case Op::fileSha256: {
        const auto path = r.text();
        try {
            // Rethrown as EngineError, the type that reports a failure to the caller, with the
            // cause kept as a detail.
            w.text(crypto::sha256FileHex(path));
        } catch (const crypto::Sha256Error& error) {
            throw EngineError("Failed to hash file", {error.what()});
        }
        return;
    }
    case Op::initTelemetry: {
        r.optionalText(); // no reporting endpoint in this build
        auto release = r.text();
        auto panicDir = r.text();
        // The operation declares no error, so a folder that cannot be created is ignored here;
        // later reports are then dropped inside writePanicReport.
        std::error_code ignored;
        std::filesystem::create_directories(panicDir, ignored);
        // Taken only after the folder has been created, so no disk work happens under the lock.
        // writePanicReport holds the same mutex while it uses both strings.
        std::lock_guard lock(state.telemetryMutex);
        state.release = std::move(release);
        state.panicDir = std::move(panicDir);
        return;
    }
    case Op::nativeBridgeAbi:
        w.text(build::kBuildId);
        return;
    case Op::nativeYoutubeCommandAttempt:
        // No native YouTube attempts exist in this engine.
        r.text();
        r.text();
        w.boolean(false);
        return;
    case Op::windowsAuthenticodeIdentity:
        r.text();
        throw EngineError("Authenticode signatures cannot be read on Linux");
    // Fields of the options and of the request alternate on the wire, so readToolOptions does not
    // fit and each field is read here in turn.
    case Op::ytdlpExtractInfo: {
        YtDlpOptions options;
        options.binaryPath = r.text();
        options.supervisor = supervisorPath();
        ExtractRequest request;
        request.url = r.text();
        options.cookiesFile = r.optionalText();
        options.cookiesFromBrowser = r.optionalText();
        options.proxyUrl = r.optionalText();
        request.extractorClient = r.optionalText();
        request.timeoutSecs = r.optionalU64();
        options.jsRuntimePath = r.optionalText();
        request.infoJsonPath = r.optionalText();
        request.forceIpv4 = r.boolean();
        options.configFile = r.optionalText();
        options.environment = readEnvironment(r);
        writeVideoInfo(w, YtDlpClient(options).extractInfo(request));
        return;
    }
    case Op::ytdlpGetChannelInfo:
    case Op::ytdlpGetPlaylistInfo: {
        // Not const because readToolOptions takes a plain reference, though it only copies the
        // path.
        auto binary = r.text();
        const auto url = r.text();
        const auto start = r.u32();
        const auto end = r.u32();
        const YtDlpClient client(readToolOptions(r, binary));
        // Both operations take the same arguments and send the videos last; they differ in the
        // client call and in the info record written first.
        if (operation == static_cast<int32_t>(Op::ytdlpGetPlaylistInfo)) {
            const auto [info, videos] = client.playlist(url, start, end);
            writePlaylistInfo(w, info);
            writePlaylistVideos(w, videos);
        } else {
            const auto [info, videos] = client.channel(url, start, end);
            writeChannelInfo(w, info);
            writePlaylistVideos(w, videos);
        }
        return;
    }
    case Op::ytdlpGetChannelMetadata: {
        auto binary = r.text();
        const auto url = r.text();
        writeChannelInfo(w, YtDlpClient(readToolOptions(r, binary)).channelMetadata(url));
        return;
    }
    case Op::ytdlpParseProgress: {
        const auto progress = parseProgressLine(r.text());
        // A line that yields no progress is answered with an absent value, since this operation
        // declares no error.
        w.optional(progress, [&w](const YtProgress& p) { writeYtProgress(w, p); });
        return;
    }
    case Op::ytdlpSearchYoutube: {
        auto binary = r.text();
        const auto query = r.text();
        const auto max = r.u32();
        writeSearchResults(w, YtDlpClient(readToolOptions(r, binary)).search(query, max));
        return;
    }
    case Op::ytdlpSearchYoutubePage: {
        auto binary = r.text();
        const auto url = r.text();
        const auto start = r.u32();
        const auto end = r.u32();
        writeSearchResults(w, YtDlpClient(readToolOptions(r, binary)).searchPage(url, start, end));
        return;
    }
    }
    // Every case above returns or throws, so this is reached only by ids without one, the two that
    // runOnEvent handles among them.
    throw EngineError("Unknown operation id " + std::to_string(operation));
}

} // namespace korvel::engine
