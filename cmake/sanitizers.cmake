# Sanitizer builds, in a build folder of their own (see `make test-asan` and
# `make test-tsan`). KORVEL_SANITIZE is a -fsanitize= list:
#   address,undefined  ASan and UBSan: `make test-asan` over the core and
#                      engine tests (the `sanitized_tests` target and label),
#                      `make test-asan-all` over every test the folder
#                      declares, so a new program joins as it is declared;
#   thread             TSan over the engine tests that use only plain C++
#                      threads (Debian's Qt is not instrumented, so TSan
#                      reports Qt's own queued calls as races).
# UBSan halts at the first report (UBSAN_OPTIONS in the Makefile); its
# suppressions file lists the reports that lie in system headers.
set(KORVEL_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize= list); empty for none")

#
# A sanitized test program links every library it reaches, and each of over a
# hundred programs carried some 400 MB: a tree of about 36 GB. What took the
# room, and what the folder does instead:
#   - UBSan's data for every checked site, which AddressSanitizer registers
#     as globals and so keeps whole; a position-independent program then
#     needs a run-time relocation for each pointer in it, a third of the file.
#     The programs link at fixed addresses instead (-no-pie); the libraries
#     they load stay position-independent.
#   - Code no program calls: each function and datum in a section of its own,
#     and the linker drops the unreferenced ones.
#   - Line tables, compressed in the linked file: the symbolizer reads them
#     as they are, and reports keep their files and lines.
#   - The static libraries' copies of their objects: thin archives name the
#     objects where the build left them.
# The programs come to about half their size; no check is left out.
if(KORVEL_SANITIZE)
  set(KORVEL_SANITIZE_FLAGS -fsanitize=${KORVEL_SANITIZE} -fno-omit-frame-pointer)
  add_compile_options(${KORVEL_SANITIZE_FLAGS} -ffunction-sections -fdata-sections)
  add_link_options(${KORVEL_SANITIZE_FLAGS} -Wl,--gc-sections -Wl,--compress-debug-sections=zlib)
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  foreach(language C CXX)
    set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()

# Builds the tests that CI's sanitized run takes: call after every test is declared.
function(korvel_add_sanitized_tests_target)
  get_property(tests GLOBAL PROPERTY KORVEL_SANITIZED_TESTS)
  add_custom_target(sanitized_tests DEPENDS ${tests})
endfunction()
