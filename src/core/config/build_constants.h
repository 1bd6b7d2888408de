#pragma once

// Values fixed by the build (cmake/build_info.cmake): the commit and the
// build identifier only in the programs that carry the commit's stamp.
namespace korvel::build {
extern const char* const kBrandConstant;
extern const char* const kSourceSha;
// 64 lower-case hex characters; the engine library must report the same text.
extern const char* const kBuildId;
extern const char* const kVersion;
extern const char* const kBuildNumber;
// The host of the TikTok resolver service.
extern const char* const kTikwmHost;
// The AI denoise engine's release folder, asset and pinned SHA-256 (empty
// when the build pins none).
extern const char* const kDeepFilterReleaseBase;
extern const char* const kDeepFilterAsset;
extern const char* const kDeepFilterSha256;
// The speech engine's archive and its SHA-256 (both empty unless the build
// configures a source), and the folder of its models.
extern const char* const kWhisperEngineUrl;
extern const char* const kWhisperEngineSha256;
extern const char* const kWhisperModelBase;
// Where the programs of a test build lie (its bin folder), whose start may
// pick another brand; empty in every other build.
extern const char* const kBrandSwitchFolder;
} // namespace korvel::build
