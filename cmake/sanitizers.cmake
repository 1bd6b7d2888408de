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

if(KORVEL_SANITIZE)
  set(KORVEL_SANITIZE_FLAGS -fsanitize=${KORVEL_SANITIZE} -fno-omit-frame-pointer)
  add_compile_options(${KORVEL_SANITIZE_FLAGS})
  add_link_options(${KORVEL_SANITIZE_FLAGS})
endif()

# Builds the tests that CI's sanitized run takes: call after every test is declared.
function(korvel_add_sanitized_tests_target)
  get_property(tests GLOBAL PROPERTY KORVEL_SANITIZED_TESTS)
  add_custom_target(sanitized_tests DEPENDS ${tests})
endfunction()
