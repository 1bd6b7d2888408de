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
# The corpus is tests/fuzz/corpus/<name>. The corpus driver, plain C++, is
# compiled once into a library of its own that every target links, rather
# than once more into each (about a second each); its main() comes from
# there, and its weak LLVMFuzzerInitialize finds the target's own when the
# target defines one. No fuzz target declares a Qt class, so none runs moc.
function(korvel_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(exe fuzz_${name})
  add_executable(${exe} ${ARG_SOURCES})
  if(KORVEL_FUZZ)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    if(NOT TARGET korvel_fuzz_corpus_driver)
      add_library(korvel_fuzz_corpus_driver STATIC ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus_driver.cpp)
      target_compile_options(korvel_fuzz_corpus_driver PRIVATE ${KORVEL_COMMON_OPTIONS})
      set_target_properties(korvel_fuzz_corpus_driver PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
    endif()
    target_link_libraries(${exe} PRIVATE korvel_fuzz_corpus_driver)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz AUTOMOC OFF)
  korvel_apply_defaults(${exe})
  # A target is one source: a unity unit would only wrap it.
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
