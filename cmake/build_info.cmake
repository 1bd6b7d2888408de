# What the build carries about itself. The values that only a configure can
# change (brand, version, hosts) sit in one generated file of core_config.
# The commit and the engine build identifier derived from it sit in a tiny
# object of their own, written at each build (cmake/write_build_stamp.cmake)
# and rewritten only when the commit differs, so a new commit shows at once
# and recompiles and relinks only the programs that carry it.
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
# A program that carries no stamp reads the values a build without a commit
# has: it neither shows the commit nor checks the engine library against it.
set(KORVEL_SOURCE_SHA "unknown")
string(SHA256 KORVEL_BUILD_ID "korvel-engine:${PROJECT_VERSION}:${KORVEL_SOURCE_SHA}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_constants.cpp.in ${KORVEL_GENERATED_DIR}/build_constants.cpp @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_stamp.cpp.in ${KORVEL_GENERATED_DIR}/build_stamp_unknown.cpp @ONLY)

# The stamp of the commit being built. git runs at every build, in a few
# milliseconds; the file's time changes only with its text, so an unchanged
# commit rebuilds nothing.
set(korvel_stamp ${KORVEL_GENERATED_DIR}/build_stamp.cpp)
add_custom_target(korvel_source_commit
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/cmake/build_stamp.cpp.in -DOUTPUT=${korvel_stamp}
    -P ${CMAKE_SOURCE_DIR}/cmake/write_build_stamp.cmake
  BYPRODUCTS ${korvel_stamp}
  VERBATIM)
# Hidden: the engine library carries its own copy, and the app's must never
# stand in for it.
add_library(korvel_build_stamp OBJECT ${korvel_stamp})
target_include_directories(korvel_build_stamp PRIVATE ${PROJECT_SOURCE_DIR}/src)
set_target_properties(korvel_build_stamp PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(korvel_build_stamp korvel_source_commit)
# Every other program takes the unknown stamp from a library of its own,
# which the linker reads only when no stamp was linked before it.
add_library(korvel_build_stamp_unknown STATIC ${KORVEL_GENERATED_DIR}/build_stamp_unknown.cpp)
target_include_directories(korvel_build_stamp_unknown PRIVATE ${PROJECT_SOURCE_DIR}/src)

# A program that starts the engine library checks the library's build
# identifier against its own, so it carries the commit's stamp: the app
# (it depends on korvel_native) and every program that links the tests'
# real engine, korvel_real_engine_fixture, directly or through another
# library, and the helper programs such a test starts (its other
# dependencies that are programs: the app as a peer, a child to kill). The
# roads and the other programs that drive the built app (they depend on
# korvel) read it from the app. Run once every target exists.
function(korvel_links_real_engine target result)
  korvel_link_closure(${target} linked)
  if(korvel_real_engine_fixture IN_LIST linked)
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

function(korvel_stamp_engine_users)
  korvel_targets_under(${CMAKE_SOURCE_DIR} targets)
  set(carriers "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(needs ${target} MANUALLY_ADDED_DEPENDENCIES)
    if(needs AND korvel IN_LIST needs)
      continue()
    endif()
    korvel_links_real_engine(${target} starts_engine)
    if(target STREQUAL "korvel" OR starts_engine OR (needs AND korvel_native IN_LIST needs))
      list(APPEND carriers ${target})
      foreach(helper ${needs})
        get_target_property(helper_type ${helper} TYPE)
        if(helper_type STREQUAL "EXECUTABLE")
          list(APPEND carriers ${helper})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES carriers)
  foreach(target ${carriers})
    target_link_libraries(${target} PRIVATE korvel_build_stamp)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korvel_stamp_engine_users)
