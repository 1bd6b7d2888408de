# Sanitizer builds, in a build folder of their own (see `make test-asan` and
# `make test-tsan`). KORVEL_SANITIZE is a -fsanitize= list:
#   address,undefined  ASan and UBSan over every test the folder declares,
#                      so a new program joins as it is declared: `make
#                      test-asan` runs all but the road programs, `make
#                      test-asan-all` the roads too;
#   thread             TSan over the engine tests that use only plain C++
#                      threads (Debian's Qt is not instrumented, so TSan
#                      reports Qt's own queued calls as races).
# UBSan halts at the first report (UBSAN_OPTIONS in the Makefile); its
# suppressions file lists the reports that lie in system headers.
set(KORVEL_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize= list); empty for none")

# A sanitized test program links every library it reaches, and each of over a
# hundred programs carried some 400 MB: a tree of about 36 GB. What took the
# room, and what the folder does instead:
#   - UBSan's data for every checked site, some 150 MB a program: GCC's
#     AddressSanitizer pads and registers each of them as a global, and its
#     table of globals keeps them all, those of the inline functions the
#     linker drops included. Under GCC the globals go unpadded
#     (asan-globals=0): UBSan's bounds check still catches an index past a
#     global array's end, and heap, stack and use-after-free reports stay.
#   - A run-time relocation for each pointer in that data in a
#     position-independent program. The programs link at fixed addresses
#     (-no-pie); the libraries they load stay position-independent.
#   - Code no program calls: each function and datum in a section of its own,
#     and the linker drops the unreferenced ones.
#   - Line tables, compressed in the linked file: the symbolizer reads them
#     as they are, and reports keep their files and lines.
#   - The static libraries' copies of their objects: thin archives name the
#     objects where the build left them.
if(KORVEL_SANITIZE)
  set(KORVEL_SANITIZE_FLAGS -fsanitize=${KORVEL_SANITIZE} -fno-omit-frame-pointer)
  add_compile_options(${KORVEL_SANITIZE_FLAGS} -ffunction-sections -fdata-sections)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND KORVEL_SANITIZE MATCHES "address")
    add_compile_options(--param=asan-globals=0)
  endif()
  add_link_options(${KORVEL_SANITIZE_FLAGS} -Wl,--gc-sections -Wl,--compress-debug-sections=zlib)
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  foreach(language C CXX)
    set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
  # A sanitized link holds the program's sanitizer data and line tables in
  # memory: the largest programs take about 5.5 GB of their own and 9 GB in
  # all, where a plain link takes 1 GB. The programs link last and all at
  # once, so a build of ten jobs ran a 24 GB machine out of memory there.
  # Links run in a pool of KORVEL_LINK_JOBS; by default one for each 8 GB of
  # the machine's memory.
  cmake_host_system_information(RESULT korvel_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
  math(EXPR korvel_default_links "${korvel_memory_mb} / 8192")
  if(korvel_default_links LESS 1)
    set(korvel_default_links 1)
  endif()
  set(KORVEL_LINK_JOBS ${korvel_default_links} CACHE STRING "Sanitized programs linked at once")
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS korvel_link=${KORVEL_LINK_JOBS})
  set(CMAKE_JOB_POOL_LINK korvel_link)
endif()
