/*
 * Fixes the numbers that name the engine's operations and reply outcomes, and reduces their
 * written definitions to one hash at compile time. The enum and the definition text are separate
 * lists that nothing here ties together, so a change to an operation has to be made in both. The
 * hash covers the text alone: editing only the enum leaves it unchanged, while even reordering the
 * text alters it.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel::wire {

// Operation ids of the engine library; both sides compile this one list.
enum class EngineOperation : int32_t {
    // Every id is written out and the list has gaps, such as 11 and 18. An entry without a number
    // would take the previous one plus one and could collide with the entry after it.
    containedProcessCancel = 1,
    containedProcessCleanup = 2,
    containedProcessPause = 3,
    containedProcessPoll = 4,
    containedProcessResume = 5,
    containedProcessStart = 6,
    downloadCancel = 7,
    downloadCleanup = 8,
    // Cancel, pause, remove, resume and retry share the argument layout (?s,s,s,i64) and answer
    // Cmd; downloadDaemonSetPriority adds a u32 at the end.
    downloadDaemonCancelJob = 9,
    downloadDaemonCreateJob = 10,
    downloadDaemonPauseJob = 12,
    downloadDaemonRemoveJob = 13,
    downloadDaemonResumeJob = 14,
    downloadDaemonRetryJob = 15,
    downloadDaemonSetPriority = 16,
    downloadDaemonWatchSnapshot = 17,
    downloadGetProgress = 19,
    downloadManagerInit = 20,
    downloadPause = 21,
    downloadResume = 22,
    downloadStart = 23,
    // Takes the arguments of downloadStart in the same order, followed by four more optional
    // texts.
    downloadStartWithHeaders = 24,
    fileIdentity = 25,
    fileSha256 = 26,
    initTelemetry = 29,
    nativeBridgeAbi = 34,
    nativeYoutubeCommandAttempt = 38,
    windowsAuthenticodeIdentity = 44,
    ytdlpExtractInfo = 45,
    ytdlpGetChannelInfo = 46,
    ytdlpGetChannelMetadata = 47,
    ytdlpGetPlaylistInfo = 48,
    ytdlpParseProgress = 51,
    ytdlpSearchYoutube = 52,
    ytdlpSearchYoutubePage = 53,
    containedProcessWatchEnd = 54,
    downloadWatchStop = 55,
};

// Reply status byte. An already-initialised reply is an error reply whose
// cause is a repeated initialisation.
enum class ReplyStatus : uint8_t { success = 0, error = 1, streamClosed = 2, panic = 3, alreadyInitialized = 4 };

// The definitions the content hash covers: every id with its argument and
// result layout. Changing any of them changes the hash, so an app and an
// engine built from different definitions refuse each other.
inline constexpr std::string_view kOperationDefinitions =
    "1 containedProcessCancel(s)b!;2 containedProcessCleanup(s)b;3 containedProcessPause(s)b!;"
    "4 containedProcessPoll(s,u32)Poll!;5 containedProcessResume(s)b!;"
    "6 containedProcessStart(s,s,[s],?s,[Env])Start!;7 downloadCancel(s)!;8 downloadCleanup(s)!;"
    "9 downloadDaemonCancelJob(?s,s,s,i64)Cmd!;10 downloadDaemonCreateJob(?s,s,?s,s,s)Create!;"
    "12 downloadDaemonPauseJob(?s,s,s,i64)Cmd!;13 downloadDaemonRemoveJob(?s,s,s,i64)Cmd!;"
    "14 downloadDaemonResumeJob(?s,s,s,i64)Cmd!;15 downloadDaemonRetryJob(?s,s,s,i64)Cmd!;"
    "16 downloadDaemonSetPriority(?s,s,s,i64,u32)Cmd!;17 downloadDaemonWatchSnapshot(?s,i64,u32)Snap!;"
    "19 downloadGetProgress(s)Progress!;20 downloadManagerInit(u32)!;21 downloadPause(s)!;"
    "22 downloadResume(s)!;23 downloadStart(s,s,s,?u64,?u64,?u32,?s,?s)!;"
    "24 downloadStartWithHeaders(s,s,s,?u64,?u64,?u32,?s,?s,?s,?s,?s,?s)!;25 fileIdentity(s)?s!;"
    "26 fileSha256(s)s!;29 initTelemetry(?s,s,s);34 nativeBridgeAbi()s;38 nativeYoutubeCommandAttempt(s,s)b!;"
    "44 windowsAuthenticodeIdentity(s)Authenticode!;"
    "45 ytdlpExtractInfo(s,s,?s,?s,?s,?s,?u64,?s,?s,b,?s,[Env])VideoInfo!;"
    "46 ytdlpGetChannelInfo(s,s,u32,u32,?s,?s,?s,?s,?s)(Channel,[PlaylistVideo])!;"
    "47 ytdlpGetChannelMetadata(s,s,?s,?s,?s,?s,?s)Channel!;"
    "48 ytdlpGetPlaylistInfo(s,s,u32,u32,?s,?s,?s,?s,?s)(Playlist,[PlaylistVideo])!;51 "
    "ytdlpParseProgress(s)?YtProgress;"
    "52 ytdlpSearchYoutube(s,s,u32,?s,?s,?s,?s,?s)[Search]!;53 "
    "ytdlpSearchYoutubePage(s,s,u32,u32,?s,?s,?s,?s,?s)[Search]!;"
    "54 containedProcessWatchEnd(s)b!;55 downloadWatchStop(s)Progress!;"
    "replies(success,error,streamClosed,panic,alreadyInitialized)";

// The 32-bit FNV-1a hash: XOR comes before the multiplication, and unsigned arithmetic wraps
// modulo 2^32. The cast to uint8_t keeps a char above 0x7F from being sign-extended into the upper
// bits.
constexpr int32_t contentHashOf(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    // Results from 2^31 up come out negative: "a" hashes to 0xE40C292C, returned as -468965076.
    return static_cast<int32_t>(h);
}

// Signed to match the int32_t that KorvelContentHashFn returns.
inline constexpr int32_t kContentHash = contentHashOf(kOperationDefinitions);

} // namespace korvel::wire
