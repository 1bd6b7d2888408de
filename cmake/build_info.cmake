# The source commit of the build, fixed at configure time; only one generated
# file depends on it so a new commit recompiles almost nothing.
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  OUTPUT_VARIABLE KORVEL_SOURCE_SHA OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT KORVEL_SOURCE_SHA)
  set(KORVEL_SOURCE_SHA "unknown")
endif()
# The engine build identifier: a 64-hex text the app and the engine library
# must both carry; derived from the version and commit.
string(SHA256 KORVEL_BUILD_ID "korvel-engine:${PROJECT_VERSION}:${KORVEL_SOURCE_SHA}")
set(KORVEL_TIKWM_HOST "www.tikwm.com" CACHE STRING "Host of the TikTok resolver service")
# The AI denoise engine the app fetches on demand: its release folder, the
# Linux asset of that release and the asset's SHA-256. Without a digest the
# app downloads nothing and the Max method stays unavailable.
set(KORVEL_DEEP_FILTER_RELEASE_BASE "https://github.com/Rikorose/DeepFilterNet/releases/download/"
  CACHE STRING "Release download folder of the AI denoise engine")
set(KORVEL_DEEP_FILTER_ASSET "deep-filter-0.5.6-x86_64-unknown-linux-musl"
  CACHE STRING "Linux x86_64 asset of the AI denoise engine, version 0.5.6")
set(KORVEL_DEEP_FILTER_SHA256 "" CACHE STRING "SHA-256 of the AI denoise engine asset")
# The speech engine has no Linux release of its own: its archive (the program
# and its shared libraries) comes from a source the packager configures with
# its SHA-256; without one the app offers no transcription engine.
set(KORVEL_WHISPER_ENGINE_URL "" CACHE STRING "Archive of the speech engine for Linux x86_64")
set(KORVEL_WHISPER_ENGINE_SHA256 "" CACHE STRING "SHA-256 of the speech engine archive")
set(KORVEL_WHISPER_MODEL_BASE "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/"
  CACHE STRING "Folder the speech models are downloaded from")
# A test build's programs, started from its own bin folder, take the brand
# KORVEL_TEST_BRAND names, so one build drives every brand's roads. Off unless
# asked for (the Makefile's test folders ask): a packager's build, and any
# program installed or unpacked elsewhere, keeps the brand it was built with.
option(KORVEL_TEST_BRANDS "Let programs run from this build folder start as another brand" OFF)
if(KORVEL_TEST_BRANDS)
  set(KORVEL_BRAND_SWITCH_FOLDER ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
else()
  set(KORVEL_BRAND_SWITCH_FOLDER "")
endif()
set(KORVEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_constants.cpp.in ${KORVEL_GENERATED_DIR}/build_constants.cpp @ONLY)
