# Run at each build (cmake/build_info.cmake): writes the commit's stamp,
# touching the file only when its text changes.
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE KORVEL_SOURCE_SHA OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT KORVEL_SOURCE_SHA)
  set(KORVEL_SOURCE_SHA "unknown")
endif()
# The engine build identifier: a 64-hex text the app and the engine library
# must both carry; derived from the version and commit.
string(SHA256 KORVEL_BUILD_ID "korvel-engine:${VERSION}:${KORVEL_SOURCE_SHA}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
