# One helper for every area: a static library from the folder's sources and,
# under tests/, one Qt Test executable per area.

# Before any target: a fuzz build's flags reach every one of them.
include(${CMAKE_CURRENT_LIST_DIR}/fuzz.cmake)

# GCC 12 reports its own coroutine frames as having fields of no linkage
# whenever a coroutine takes a lambda from a file-local function: hundreds of
# lines that say nothing about our code.
set(KORVEL_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KORVEL_WARNINGS -Wno-subobject-linkage)
endif()
# Some libraries bring -pthread; every target takes it so the shared header fits all.
# GCC collects garbage from its heap as it compiles; letting the heap grow to
# 512 MiB before the first collection takes about a tenth off a large unit's
# compile time for a little more memory. The output does not change.
set(KORVEL_GCC_MEMORY "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(KORVEL_GCC_MEMORY --param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
endif()
set(KORVEL_COMMON_OPTIONS ${KORVEL_WARNINGS} -pthread ${KORVEL_GCC_MEMORY})

# nlohmann/json defines its `_json` string literal as an inline function that
# parses its text: every unit that reads the header instantiates the whole
# parser at its end for that body alone, used or not, about 0.3 s of CPU time
# in each of some 600 units (half of what loading the shared header costs).
# Nothing here uses the literal, so the shared headers read a copy of
# json.hpp in the build folder that declares it without that body; a use
# would fail to link. The copy keeps the header's include guard, so a later
# #include <nlohmann/json.hpp> reads nothing more. A version whose literal
# reads otherwise is taken as it is.
function(korvel_json_header out)
  get_target_property(dirs nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  find_file(KORVEL_JSON_HPP nlohmann/json.hpp PATHS ${dirs} NO_DEFAULT_PATH)
  if(NOT KORVEL_JSON_HPP)
    set(${out} <nlohmann/json.hpp> PARENT_SCOPE)
    return()
  endif()
  file(READ ${KORVEL_JSON_HPP} text)
  set(literal "inline nlohmann::json operator \"\" _json(const char* s, std::size_t n)\n{\n    return nlohmann::json::parse(s, s + n);\n}")
  string(FIND "${text}" "${literal}" at)
  if(at EQUAL -1)
    set(${out} <nlohmann/json.hpp> PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "${literal}" "nlohmann::json operator \"\" _json(const char* s, std::size_t n);" text "${text}")
  set(copy ${CMAKE_BINARY_DIR}/shared_headers/nlohmann/json.hpp)
  file(WRITE ${copy}.new "${text}")
  file(COPY_FILE ${copy}.new ${copy} ONLY_IF_DIFFERENT)
  file(REMOVE ${copy}.new)
  set(${out} "${copy}" PARENT_SCOPE)
endfunction()
korvel_json_header(KORVEL_JSON_HEADER)

# Headers that nearly every translation unit pulls in. They are compiled once,
# in korvel_pch, and every target reuses that header: the flags that matter to
# it (warnings, optimisation, position-independent code, threads,
# QT_NO_KEYWORDS) are the same everywhere, and the definitions that differ
# between targets are not read by these headers.
set(KORVEL_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QObject> <QtCore/QList> <QtCore/QHash>
  <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QDebug> <QtCore/QFile> <QtCore/QStringList>
  <QtCore/QSet> <QtCore/QPointer> <QtCore/QUrl> <QtCore/QDateTime> <QtCore/QRegularExpression>
  <QtCore/QTemporaryDir> <QCoro/QCoroTask>
  <chrono> <functional> <map> <memory> <optional> <string> <vector>
  ${KORVEL_JSON_HEADER})

# korvel_shared_pch(<target> [LIBS ...] HEADERS ...) compiles HEADERS once
# into a precompiled header that targets reuse (KORVEL_PCH_TARGET names the
# one a folder's targets take).
function(korvel_shared_pch target)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  file(WRITE ${source} "// Carries a shared precompiled header.\n")
  add_library(${target} STATIC ${source})
  target_link_libraries(${target} PUBLIC Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  target_compile_options(${target} PRIVATE ${KORVEL_COMMON_OPTIONS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

korvel_shared_pch(korvel_pch HEADERS ${KORVEL_PCH_HEADERS})
set(KORVEL_PCH_TARGET korvel_pch)

# Unity builds: each library and test program compiles as a few large units,
# so the headers and templates they share are read and instantiated once per
# unit rather than once per file. A file that cannot share a unit (names that
# clash with a neighbour's) sets SKIP_UNITY_BUILD_INCLUSION. Off by default so
# a file's compile errors point at the file; `make` turns it on, and checks
# the units with tools/unity_clashes.py before it builds. Batches of 48 keep
# most targets whole: the largest compile in a fifth less CPU time as one unit
# than as four of 12, and two cores have no use for more, smaller units.
option(KORVEL_UNITY_BUILD "Compile every target in batches of its sources" OFF)
set(KORVEL_UNITY_BATCH 48 CACHE STRING "Sources per unity unit")

include(${CMAKE_CURRENT_LIST_DIR}/unity_exclusions.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/speed_critical.cmake)

function(korvel_apply_unity target)
  if(NOT KORVEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVEL_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
    if(relative IN_LIST KORVEL_UNITY_EXCLUDED)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# AUTOMOC compiles the moc output of a target's headers in one extra unit,
# which loads the shared precompiled header again and parses again the
# headers that the target's own units have just parsed. A unity build folds
# that output into the target's units: a one-line source includes it, and the
# extra unit is not compiled.
function(korvel_fold_mocs_into_unity target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc OR NOT KORVEL_UNITY_BUILD)
    return()
  endif()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(mocs ${binary_dir}/${target}_autogen/mocs_compilation.cpp)
  set(unit ${binary_dir}/${target}_mocs_unit.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${mocs}\"\n")
  set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${unit})
endfunction()

# AUTOMOC compiles the moc output of a target's headers in one extra unit.
# Most targets have no header that needs moc, and their unit is empty, but
# loading the shared precompiled header into it still costs about a second:
# hundreds of seconds over a cold build. Such a unit goes without the header.
# A header that gains a moc macro later only makes its unit slower until the
# next configure, never wrong. (Unity builds fold that unit into the others:
# see korvel_fold_mocs_into_unity.)
function(korvel_skip_pch_for_empty_mocs target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc OR KORVEL_UNITY_BUILD)
    return()
  endif()
  # The headers moc reads: those listed, and those beside a listed source.
  get_target_property(sources ${target} SOURCES)
  set(headers "")
  foreach(source ${sources})
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(absolute MATCHES "\\.h$")
      list(APPEND headers ${absolute})
    elseif(absolute MATCHES "^(.*)\\.cpp$")
      list(APPEND headers ${CMAKE_MATCH_1}.h ${CMAKE_MATCH_1}_p.h)
    endif()
  endforeach()
  foreach(header ${headers})
    if(EXISTS ${header})
      file(STRINGS ${header} macros REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(macros)
        return()
      endif()
    endif()
  endforeach()
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(korvel_apply_defaults target)
  target_compile_options(${target} PRIVATE ${KORVEL_COMMON_OPTIONS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(${target} REUSE_FROM ${KORVEL_PCH_TARGET})
  korvel_skip_pch_for_empty_mocs(${target})
  korvel_apply_unity(${target})
  korvel_fold_mocs_into_unity(${target})
endfunction()

# korvel_area(<target> [DEPS ...] [EXTRA_SOURCES ...])
# Builds a static library from every .cpp and .h directly in the calling folder.
function(korvel_area target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(KORVEL_OPTIMIZE_MEASURED AND NOT target IN_LIST KORVEL_SPEED_CRITICAL)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  endif()
  korvel_apply_defaults(${target})
endfunction()

# korvel_link_closure(<target> <out> [COMPILE]): every name the target
# reaches through its links, the target first: through each library's
# LINK_LIBRARIES (an interface library's INTERFACE_LINK_LIBRARIES), or with
# COMPILE through what each of the target's links passes on to a compile,
# their INTERFACE_LINK_LIBRARIES. A name that is no target here (a Qt module
# found in another folder, say) is listed and not followed.
function(korvel_link_closure target out)
  cmake_parse_arguments(ARG "COMPILE" "" "" ${ARGN})
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(ARG_COMPILE)
      string(REGEX REPLACE "::@\\(.*\\)$" "" current "${current}")
    endif()
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR (ARG_COMPILE AND NOT current STREQUAL target))
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# korvel_targets_under(<folder> <out>): every target of the folder and of
# the folders beneath it.
function(korvel_targets_under folder out)
  set(folders ${folder})
  set(found "")
  while(folders)
    list(POP_FRONT folders current)
    get_property(children DIRECTORY ${current} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${current} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND found ${targets})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The tests' Gui header (korvel_test_gui_pch) holds QTest's Gui half for
# programs that compile against Qt Gui and not Qt Widgets; the other targets
# of the tests' folders take the header without it, and those that do not
# compile against Qt Test (the helper programs a test starts) take the
# sources' header, korvel_pch: a tests' header names QT_TESTLIB_LIB, and
# without it the compiler would read all its headers again as text. Run once
# they all exist.
function(korvel_test_pch_by_modules)
  korvel_targets_under(${CMAKE_CURRENT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT reused STREQUAL "korvel_test_gui_pch")
      continue()
    endif()
    # Qt's own <X>Widgets modules all bring Qt Widgets with them.
    korvel_link_closure(${target} linked COMPILE)
    set(test OFF)
    set(gui OFF)
    set(widgets OFF)
    foreach(name ${linked})
      if(name MATCHES "^Qt6?::Test$")
        set(test ON)
      elseif(name MATCHES "^Qt6?::Gui$")
        set(gui ON)
      elseif(name MATCHES "^Qt6?::[A-Za-z]*Widgets$")
        set(widgets ON)
      endif()
    endforeach()
    if(NOT test)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM korvel_pch)
    elseif(NOT gui OR widgets)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM korvel_test_pch)
    endif()
  endforeach()
endfunction()

# korvel_test(<name> [DEPS ...] [TIMEOUT s] [COST s] [PARTS "ClassA,ClassB" ...])
# Builds tests/<area>/tst_*.cpp into one executable run by CTest; every test
# class registers itself with KORVEL_TEST_CLASS and runs in turn.
# COST is roughly how long the program runs: a fresh build folder has no
# timings of its own, and CTest starts the costliest programs first, so the
# longest one does not run alone at the end while the other cores wait.
# Each of PARTS is a list of the program's classes that runs as a CTest entry
# of its own, <name>_2, <name>_3 and so on, the entry <name> running the
# classes no part names: on two cores the longest entry bounds the run's end.
# The program's COST is shared out evenly between its entries.
function(korvel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST" "DEPS;EXTRA_SOURCES;PARTS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(KORVEL_FIXTURE_SOURCES)
    list(REMOVE_ITEM sources ${KORVEL_FIXTURE_SOURCES})
  endif()
  set(exe tst_${name})
  add_executable(${exe} ${sources} ${ARG_EXTRA_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/program/test_main.cpp)
  target_link_libraries(${exe} PRIVATE korvel_test_support Qt6::Test ${ARG_DEPS})
  set_target_properties(${exe} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  korvel_apply_defaults(${exe})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  # A crash or an exception that leaves a test function ends the program with
  # its message: Qt Test's stack dump would attach a debugger, which on a
  # busy machine can take minutes and outlive the test's own time limit.
  set(environment "QT_QPA_PLATFORM=offscreen;QTEST_DISABLE_STACK_DUMP=1;KORVEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin;KORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set(entries ${name})
  set(selections "")
  if(ARG_PARTS)
    string(REPLACE ";" "," named "${ARG_PARTS}")
    set(selections "KORVEL_TEST_OTHER_CLASSES=${named}")
    set(number 1)
    foreach(part IN LISTS ARG_PARTS)
      math(EXPR number "${number} + 1")
      list(APPEND entries ${name}_${number})
      list(APPEND selections "KORVEL_TEST_CLASSES=${part}")
    endforeach()
  endif()
  list(LENGTH entries count)
  foreach(entry selection IN ZIP_LISTS entries selections)
    add_test(NAME ${entry} COMMAND ${exe})
    if(name MATCHES "^engine_(process|download|daemon)$")
      set_property(TEST ${entry} APPEND PROPERTY LABELS plain_threads)
    endif()
    if(ARG_COST)
      math(EXPR cost "${ARG_COST} / ${count}")
      set_tests_properties(${entry} PROPERTIES COST ${cost})
    endif()
    set_tests_properties(${entry} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment};${selection}")
  endforeach()
endfunction()

# korvel_test_fixture(<target> SOURCES ... [DEPS ...])
# Test helpers that several test programs share, compiled once into a library
# that each of them links, rather than once more into every program. Call it
# before the folder's korvel_test: the folder's own test program then leaves
# these sources out of its glob and links the library like any other.
function(korvel_test_fixture target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC korvel_test_support Qt6::Test ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  korvel_apply_defaults(${target})
  set(KORVEL_FIXTURE_SOURCES ${KORVEL_FIXTURE_SOURCES} ${ARG_SOURCES} PARENT_SCOPE)
endfunction()

# korvel_benchmark(<name> SOURCES ... [DEPS ...] [QT | QT_GUI])
# QT runs the benchmarks inside a QCoreApplication, QT_GUI inside a
# QGuiApplication; without either the source brings its own main.
function(korvel_benchmark name)
  cmake_parse_arguments(ARG "QT;QT_GUI" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  if(ARG_QT OR ARG_QT_GUI)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/bench/support/qt_benchmark_main.cpp)
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  if(ARG_QT_GUI)
    target_compile_definitions(bench_${name} PRIVATE KORVEL_BENCH_GUI)
    target_link_libraries(bench_${name} PRIVATE Qt6::Gui)
  endif()
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  korvel_apply_defaults(bench_${name})
endfunction()

# korvel_qml_module(<target> URI <uri> [FOLDER_QML] ...) is qt_add_qml_module
# over a korvel_area target, at version 1.0, under the /qt/qml resource prefix
# and in the build folder's qml/ at the URI's path (Korvel.Ui.Core in
# qml/Korvel/Ui/Core), where the programs and qmllint find every module.
# FOLDER_QML takes every .qml file directly in the calling folder; the other
# arguments go to qt_add_qml_module as they are. The targets it generates beside that one (the plugin, its
# initialiser and the compiled QML's loader) take the same flags, the shared
# precompiled header and unity units like every other target: on their own,
# each of their units parses the QtQml headers again, about 4 s of CPU time.
#
# qmlcachegen declares the registers of its compiled QML in an order that
# follows the addresses of its own objects, which move with the address
# randomisation, the locale and the length of every path it is given: each
# fresh clone wrote other files, and every unit that compiles one (the
# presentation areas' largest) missed the compiler cache there, as in CI's.
# The QML module folders' tools run through tools/qml_tool.sh, which puts
# those declarations in one order (tools/qml_tool.py).
#
# rcc writes each file's modification time into its output; a fresh clone's
# sources and a fresh folder's generated qmldir files are newer each time, so
# every resource unit missed the cache there too. Every custom command runs
# with rcc's own override of that time. The QML those resources carry is
# compiled into the programs, so no cache of QML compiled at run time is
# ever checked against that time.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "env QT_RCC_SOURCE_DATE_OVERRIDE=1")
# The system's interpreter first: a version manager's shim in front of it
# costs tens of milliseconds at each of hundreds of starts.
find_program(KORVEL_TOOL_PYTHON python3 HINTS /usr/bin REQUIRED)
set(KORVEL_QML_TOOL_LAUNCHER "${PROJECT_SOURCE_DIR}/tools/qml_tool.sh ${KORVEL_TOOL_PYTHON}")
function(korvel_qml_module target)
  cmake_parse_arguments(ARG "FOLDER_QML" "URI" "" ${ARGN})
  string(REPLACE "." "/" uri_path ${ARG_URI})
  set(folder_qml)
  if(ARG_FOLDER_QML)
    file(GLOB folder_qml RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS *.qml)
    list(PREPEND folder_qml QML_FILES)
  endif()
  qt_add_qml_module(${target} URI ${ARG_URI} VERSION 1.0 RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path} ${folder_qml} ${ARG_UNPARSED_ARGUMENTS})
  set_property(DIRECTORY PROPERTY RULE_LAUNCH_CUSTOM ${KORVEL_QML_TOOL_LAUNCHER})
  # Of the generated targets only the plugin declares a Qt class: the
  # plugin's initialiser and the compiled QML's loader run no moc.
  foreach(generated ${target}plugin ${target}plugin_init ${target}_qmlcache)
    if(TARGET ${generated})
      if(NOT generated STREQUAL "${target}plugin")
        set_target_properties(${generated} PROPERTIES AUTOMOC OFF)
      endif()
      korvel_apply_defaults(${generated})
    endif()
  endforeach()
endfunction()

# The libraries of objects that Qt compiles a static target's resources in
# (<target>_resources_<n>) hold rcc's output alone, which moc has nothing
# to do with, though qt_standard_project_setup turns AUTOMOC on for every
# target. Run once every target exists.
function(korvel_resources_without_moc)
  korvel_targets_under(${CMAKE_CURRENT_SOURCE_DIR} targets)
  foreach(target ${targets})
    if(target MATCHES "_resources_[0-9]+$")
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()

# Adds every direct sub-folder of the calling folder that has a CMakeLists.txt,
# recursively through korvel_add_subfolders in those files.
function(korvel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(korvel_add_subfolders_except skip)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    get_filename_component(leaf ${child} NAME)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT leaf STREQUAL skip)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# korvel_kill_switch_preload(<var>): what a program preloads for the kill
# switch (LD_PRELOAD). A sanitized program stops at once when a preloaded
# library comes before the AddressSanitizer runtime, so that runtime goes first.
function(korvel_kill_switch_preload out)
  set(preload $<TARGET_FILE:korvel_kill_switch>)
  if(KORVEL_SANITIZE MATCHES "address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(preload "${asan_runtime}:${preload}")
  endif()
  set(${out} ${preload} PARENT_SCOPE)
endfunction()
