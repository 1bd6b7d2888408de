# Areas (korvel_area) whose own instructions a benchmark under bench/ measures:
# they compile at -O2. The other areas compile at -O1, which takes about 28 % less
# CPU time per unit: that code spends its time waiting on Qt, SQLite, the
# network and child processes, not in its own loops. A library that gains a
# benchmark joins this list. With KORVEL_OPTIMIZE_MEASURED off (see the
# top-level CMakeLists.txt) every area compiles at -Og instead.
set(KORVEL_SPEED_CRITICAL
  bridge
  command_bar_presentation
  conversion_data
  conversion_domain
  core_database
  core_l10n
  core_logging
  core_process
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
  home_data
  home_domain
  incidents_data
  library_data
  support_domain
  support_presentation
  url_intake_domain
  vault_data
  youtube_search_data
  youtube_search_presentation
)
