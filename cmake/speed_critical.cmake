# Areas (korvel_area) whose own instructions a benchmark under bench/ measures:
# they compile at -O2. The other areas compile at -O1, which takes about 28 % less
# CPU time per unit: that code spends its time waiting on Qt, SQLite, the
# network and child processes, not in its own loops. A library that gains a
# benchmark joins this list.
# The folder that `make test` and `make run` build turns KORVEL_OPTIMIZE_MEASURED
# off: its tests check behaviour, not speed, and `make bench` measures in a
# folder of its own. Everything there compiles at -Og, as the tests do, which
# takes about 28 % less CPU time per unit again than -O1.
option(KORVEL_OPTIMIZE_MEASURED "Compile the areas that benchmarks measure at -O2" ON)
if(NOT KORVEL_OPTIMIZE_MEASURED)
  foreach(language CXX C)
    string(REPLACE "-O2" "-Og" CMAKE_${language}_FLAGS_RELWITHDEBINFO "${CMAKE_${language}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()
set(KORVEL_SPEED_CRITICAL
  bridge
  command_bar_presentation
  core_database
  core_l10n
  core_logging
  crash_signals_domain
  download_list_domain
  download_list_presentation
  downloads_media_output_data
  downloads_orchestration_control
  downloads_orchestration_run
  downloads_presentation
  downloads_runtime
  downloads_state
  downloads_store
  downloads_usecases
  downloads_ytdlp
  downloads_ytdlp_extraction
  home_data
  home_domain
  incidents_data
  url_intake_domain
)
