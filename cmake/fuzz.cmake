# Fuzz targets (tests/fuzz). With KORVEL_FUZZ on, in a clang build folder of
# their own (`make fuzz`), each target links libFuzzer and every library is
# built with its coverage hooks under ASan and UBSan. Off (every other build
# folder), the same target source links a small driver that feeds it each
# file of its corpus once: a CTest test under the label fuzz_corpus.
option(KORVEL_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

if(KORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVEL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  # libFuzzer's coverage hooks in every library the targets link, so the
  # fuzzer is guided by the product code and not only by the target's own.
  # ASan and UBSan come from KORVEL_SANITIZE (cmake/sanitizers.cmake).
  # Clang 14 cannot assemble UBSan's function-type check together with the
  # coverage tables in functions that sit in COMDAT sections (every
  # coroutine): "Cannot represent a difference across sections".
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
  add_link_options(-fno-sanitize=function)
  # gold prints a warning for each of ASan's local helper symbols (well over
  # a thousand lines a build); the default linker links these few programs
  # without a word.
  add_link_options(-fuse-ld=bfd)
endif()

# korvel_fuzz_target(<name> SOURCES ... DEPS ...)
# The corpus is tests/fuzz/corpus/<name>.
function(korvel_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(exe fuzz_${name})
  if(KORVEL_FUZZ)
    add_executable(${exe} ${ARG_SOURCES})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${exe} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus_driver.cpp)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  korvel_apply_defaults(${exe})
  # The driver checks whether the target defines LLVMFuzzerInitialize,
  # which it cannot once both share a unit.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD OFF)
  set_property(GLOBAL APPEND PROPERTY KORVEL_FUZZ_TARGETS ${exe})
  if(NOT KORVEL_FUZZ)
    add_test(NAME fuzz_corpus_${name} COMMAND ${exe} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    set_tests_properties(fuzz_corpus_${name} PROPERTIES LABELS fuzz_corpus TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# Builds every fuzz target: call after they are all declared.
function(korvel_add_fuzz_targets_target)
  get_property(targets GLOBAL PROPERTY KORVEL_FUZZ_TARGETS)
  add_custom_target(fuzz_targets DEPENDS ${targets})
endfunction()
